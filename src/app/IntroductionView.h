// The guide pages: full-screen images named in the settings that the user swipes through page by
// page. On the last page a tap (or, by "enterType", pulling more than 30 points past the end) fades
// the view out in 1 second and removes it; `onEnter` then runs (the root container goes on with the
// launch).
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class IntroductionView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr long kPageTag = 1988;
    static constexpr double kPullToEnter = 30;

    // A view the size of the main screen with the pages of the bundle images; no button gives the
    // transparent full-screen enter button.
    static std::shared_ptr<IntroductionView> initWithImage(std::vector<std::string> images,
                                                           ui::ButtonPtr button = nullptr);
    IntroductionView();
    std::string typeName() const override { return "IntroductionView"; }

    std::vector<std::string> imageArray;
    ui::ButtonPtr enterButton;
    std::shared_ptr<ui::PageControl> pageControl;
    std::shared_ptr<ui::ScrollView> pagingScrollView;
    // Runs once the guide view has left.
    std::function<void()> onEnter;

    void reloadPages();
    void layoutSubviews() override;
    ui::Size contentSizeOfScrollView() const;
    ui::Rect frameOfEnterButton() const;
    ui::Rect frameOfPageControl() const;
    bool isLast(const ui::PageControl& control) const;
    void pagingScrollViewDidChangePages(ui::ScrollView& scrollView);
    void enterApp();

    // --- ScrollViewDelegate ---
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // Whether a tap ("1") or a pull ("2") may enter for an "enterType"; anything else allows both.
    static bool tapEnters(const std::string& enterType) { return enterType != "2"; }
    static bool pullEnters(const std::string& enterType) { return enterType != "1"; }

private:
    void build();
    bool m_entering = false;
};

} // namespace portico
