/*
 * Turns bar operations into lines of text that a test can compare. Overrides with several
 * arguments build their line here and pass it to the two-argument record, which either appends it
 * to calls or refuses it; that result is also the answer the caller gets. A screen is normally
 * wired up through showing, which makes one object both delegates of the container.
 */
#include "helpers/RecordingScreen.h"

#include <cstdio>

namespace portico::testing {

// The container must already be owned by a shared_ptr, since shared_from_this throws otherwise.
std::shared_ptr<RecordingScreen> RecordingScreen::showing(PWKWebView& container, Serves serves) {
    auto screen = std::make_shared<RecordingScreen>(serves);
    screen->view()->addSubview(std::static_pointer_cast<ui::View>(container.shared_from_this()));
    container.setDelegate(std::static_pointer_cast<PWKWebViewDelegate>(screen));
    container.setJsDelegate(std::static_pointer_cast<PWKJSDelegate>(screen));
    return screen;
}

// On a SecondaryPage screen, jsSlideHideTab(true) passes false here, so the answer is false and
// calls stays as it was; jsHiddenNavBar(true) passes true and adds "jsHiddenNavBar 1".
bool RecordingScreen::record(bool secondaryServes, const std::string& call) {
    if (m_serves == Serves::SecondaryPage && !secondaryServes) return false;
    calls.push_back(call);
    return true;
}

// Rounding to two decimals hides small floating-point differences: red 1, green 0.5, blue 0, alpha
// 1 gives "1.00,0.50,0.00,1.00".
std::string RecordingScreen::describe(const ui::Color& color) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", color.red, color.green, color.blue, color.alpha);
    return text;
}

bool RecordingScreen::jsChangeNabbarColor(const ui::Color& color, bool forever) {
    return record(false, "jsChangeNabbarColor " + describe(color) + (forever ? " 1" : " 0"));
}

bool RecordingScreen::jsChangeNavbarAlpha(const ui::Color& color, double alpha) {
    char text[32];
    std::snprintf(text, sizeof text, " %.2f", alpha);
    return record(false, "jsChangeNavbarAlpha " + describe(color) + text);
}

// A missing color is written "none", which keeps it distinct from a fully transparent black,
// "0.00,0.00,0.00,0.00".
bool RecordingScreen::jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) {
    return record(false, "jsChangeNavbarString " + title + " " + (color ? describe(*color) : "none"));
}

bool RecordingScreen::jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                             const std::string& defaultColor,
                                             const std::string& selectedColor, std::int64_t num,
                                             const std::string& imageDefault, const std::string& imageSelect,
                                             const std::string& url, const std::string& function,
                                             const std::string& refreshMode, const std::string& navTitle,
                                             std::int64_t selectId, const std::string& style) {
    std::string call = "jsChangeTabbarBtnTitle";
    // The parts follow the parameter order. An empty one still adds its bar, so later parts keep
    // their positions.
    for (const auto& part :
         {title, font, defaultColor, selectedColor, std::to_string(num), imageDefault, imageSelect, url,
          function, refreshMode, navTitle, std::to_string(selectId), style})
        call += "|" + part;
    return record(false, call);
}

RecordingTabBar::RecordingTabBar() : m_barView(std::make_shared<ui::View>(ui::Rect{0, 0, 375, 49})) {}

} // namespace portico::testing
