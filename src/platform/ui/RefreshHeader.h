// The pull-to-refresh control: a header that sits above the top of a scrolling view's content. The
// user pulls the content down past the header's height and lets go: the header keeps itself in view
// (the content's top inset grows by its height), turns to "refreshing" and runs its action; the
// owner calls endRefreshing() when the work is done, and the header slides away again.
//
// A header is attached to a RefreshHost: a ScrollView (setRefreshHeader), or the web view's scroll
// stand-in, which is pulled by wheel and touchpad scrolling at the top of the page. The host places
// the header and tells it of offset, size and drag changes.
//
// Subclasses fill the hooks: prepare() (once, when made), placeSubviews() (each layout) and
// setState() (each change of state; call the base first).
//
// Main queue only.
#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace portico::ui {

enum class RefreshState { Idle = 1, Pulling, Refreshing, WillRefresh, NoMoreData };

class RefreshHeader;

// What a header needs of the view it is attached to.
class RefreshHost {
public:
    virtual ~RefreshHost() = default;
    // The content's offset; its y is below the top inset's negative when the content is pulled.
    virtual Point refreshContentOffset() const = 0;
    virtual void setRefreshContentOffset(Point offset) = 0;
    virtual EdgeInsets refreshContentInset() const = 0;
    virtual void setRefreshContentInset(EdgeInsets insets) = 0;
    // The user is pulling now (finger down, or a wheel gesture going on).
    virtual bool refreshIsDragging() const = 0;
};

class RefreshHeader : public View {
public:
    using Action = std::function<void()>;

    // A header of class T (a RefreshHeader) that runs `action` when it starts refreshing, prepared.
    template <class T = RefreshHeader> static std::shared_ptr<T> headerWithRefreshingBlock(Action action) {
        auto header = std::make_shared<T>();
        header->m_action = std::move(action);
        header->prepare();
        return header;
    }

    RefreshHeader();
    ~RefreshHeader() override;
    std::string typeName() const override { return "RefreshHeader"; }

    static constexpr double kDefaultHeight = 54;

    RefreshState state() const { return m_state; }
    // The control's own handling of a new state (insets, the action); subclasses call it first.
    virtual void setState(RefreshState state);
    bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    // Starts refreshing as if the user had pulled far enough.
    void beginRefreshing();
    // Back to idle, on the next turn of the main queue (so an action may call it at once).
    void endRefreshing();
    // How far the content is pulled, as a part of the header's height (0 when not pulled).
    double pullingPercent() const { return m_pullingPercent; }
    virtual void setPullingPercent(double percent) { m_pullingPercent = percent; }

    // --- Hooks ---
    virtual void prepare();
    virtual void placeSubviews() {}
    virtual void scrollViewContentOffsetDidChange();
    virtual void scrollViewContentSizeDidChange() {}
    virtual void scrollViewPanStateDidChange();

    void layoutSubviews() override;

    // --- For hosts ---
    void setHost(RefreshHost* host) { m_host = host; }
    RefreshHost* host() const { return m_host; }
    // Puts `next` in the host's slot, detaching the header that was there. False when `next` is
    // empty or already in place: nothing more for the host to do.
    static bool replaceInHost(std::shared_ptr<RefreshHeader>& slot, std::shared_ptr<RefreshHeader> next,
                              RefreshHost* host);

private:
    Action m_action;
    RefreshHost* m_host = nullptr;
    RefreshState m_state = RefreshState::Idle;
    double m_pullingPercent = 0;
    double m_insetTopBefore = 0; // the host's top inset before refreshing grew it
    std::uint64_t m_endTimer = 0;
};

using RefreshHeaderPtr = std::shared_ptr<RefreshHeader>;

} // namespace portico::ui
