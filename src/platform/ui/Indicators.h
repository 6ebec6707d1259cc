// Small indicator views: a progress bar, a spinning activity indicator and a page control. Main
// queue only.
#pragma once

#include "platform/ui/Control.h"

#include <cstdint>

namespace portico::ui {

class ProgressView : public View {
public:
    ProgressView() : View(Rect{0, 0, 150, 2}) { setUserInteractionEnabled(false); }
    explicit ProgressView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
    std::string typeName() const override { return "ProgressView"; }

    float progress() const { return m_progress; }
    // Clamped to 0...1; a NaN counts as 0.
    void setProgress(float p, Animated animated = Animated::No);
    std::optional<Color> progressTintColor; // none: the tint colour
    std::optional<Color> trackTintColor;    // none: a light grey
    void setProgressTintColor(std::optional<Color> c);
    void setTrackTintColor(std::optional<Color> c);
    Size intrinsicContentSize() const override { return {-1, 2}; }
    void describeExtra(std::string& out) const override;

private:
    float m_progress = 0;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;
    std::string typeName() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle s);
    std::optional<Color> color;
    void setColor(std::optional<Color> c);
    bool hidesWhenStopped = true;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // Which of the twelve spokes is brightest now (advances on the main queue while animating).
    int phase() const { return m_phase; }
    Color effectiveColor() const;
    Size intrinsicContentSize() const override;

private:
    void tick();
    ActivityIndicatorStyle m_style;
    bool m_animating = false;
    int m_phase = 0;
    std::uint64_t m_timer = 0;
};

class PageControl : public Control {
public:
    using Control::Control;
    std::string typeName() const override { return "PageControl"; }

    long numberOfPages() const { return m_pages; }
    void setNumberOfPages(long n);
    long currentPage() const { return m_current; }
    void setCurrentPage(long p); // clamped
    bool hidesForSinglePage = false;
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;
    void setPageIndicatorTintColor(std::optional<Color> c);
    void setCurrentPageIndicatorTintColor(std::optional<Color> c);
    Size sizeForNumberOfPages(long n) const;
    // A tap on the left or right half moves one page and sends ValueChanged.
    void touchesEnded(const Touches& touches) override;
    void describeExtra(std::string& out) const override;

private:
    long m_pages = 0;
    long m_current = 0;
};

} // namespace portico::ui
