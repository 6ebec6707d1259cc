// A scroll view: content size, offset (its bounds origin) and insets, paging, bouncing, dragging by
// its own pan recogniser with the delegate callbacks of the phone, zooming of one content view.
// Deceleration is not animated: the offset reaches its target at once and the end is reported on
// the main queue's clock. Main queue only.
#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/View.h"

namespace portico::ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // velocity in points per millisecond, as on the phone; target may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset) {
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual ViewPtr viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

class ScrollView : public View, public RefreshHost {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;
    std::string typeName() const override { return "ScrollView"; }

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    void setContentOffset(Point p, Animated animated);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets e);
    // The smallest and largest offsets the content allows.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls the least so that the rectangle (content coordinates) is visible.
    void scrollRectToVisible(const Rect& rect, Animated animated);
    // The status-bar tap: to the top when the delegate agrees.
    void scrollToTop();

    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool scrollsToTop = true;
    bool directionalLockEnabled = false;
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool e);
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isTracking() const { return m_dragging; }

    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale, Animated animated = Animated::No);

    std::weak_ptr<ScrollViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& d) { m_delegate = d; }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

    // The pull-to-refresh header above the content (none removes it). It lies at the content's top,
    // as wide as the scroll view, and hears of offset, size and drag changes.
    const RefreshHeaderPtr& refreshHeader() const { return m_refreshHeader; }
    void setRefreshHeader(RefreshHeaderPtr header);
    // The load-more footer below the content's end (none removes it); the bottom inset keeps room
    // for it.
    const RefreshFooterPtr& refreshFooter() const { return m_refreshFooter; }
    void setRefreshFooter(RefreshFooterPtr footer);

    // RefreshHost
    Point refreshContentOffset() const override { return contentOffset(); }
    void setRefreshContentOffset(Point offset) override { setContentOffset(offset); }
    EdgeInsets refreshContentInset() const override { return m_contentInset; }
    void setRefreshContentInset(EdgeInsets insets) override { setContentInset(insets); }
    bool refreshIsDragging() const override { return m_dragging; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void describeExtra(std::string& out) const override;

protected:
    // Tells the delegate and lets subclasses (tables) follow the new offset.
    virtual void didScroll();
    void setDelegateInternal(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> lockedDelegate() const { return m_delegate.lock(); }

private:
    void handlePan(PanGestureRecognizer& pan);
    Point clamp(Point p) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    double m_zoomScale = 1;
    Point m_dragStart;
    std::uint64_t m_endTimer = 0;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    RefreshHeaderPtr m_refreshHeader;
    RefreshFooterPtr m_refreshFooter;
    friend class ScrollPanGestureRecognizer;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

} // namespace portico::ui
