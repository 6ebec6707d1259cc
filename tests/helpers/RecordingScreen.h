// A screen that shows a web page container and records every bar operation it receives, as text
// ("jsHiddenTabbar 1"). By default it carries out all of them; the secondary page's subset carries
// out only the navigation-bar hiding (the others answer "not implemented" and are not recorded).
// RecordingTabBar is a tab bar controller with the drawn tab bar's properties that the bridge reads.
// Main queue only.
#pragma once

#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "web/CustomTabBar.h"
#include "web/PWKJSDelegate.h"
#include "web/PWKWebView.h"
#include "web/PWKWebViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace portico::testing {

// Each override writes its operation as text and hands it to record, with a flag telling whether
// the secondary page carries that operation out too. What record returns is the answer to the
// bridge: true for carried out, false for not implemented. Use it through a shared_ptr, as showing
// does, because the container's delegates are set from one.
class RecordingScreen : public ui::ViewController, public PWKWebViewDelegate, public PWKJSDelegate {
public:
    // SecondaryPage accepts just the overrides that pass true to record, which are jsHiddenNavBar
    // and jsHiddenNavBarNonParametric.
    enum class Serves { All, SecondaryPage };
    explicit RecordingScreen(Serves serves = Serves::All) : m_serves(serves) {}

    // Makes the screen the container's delegate and bar receiver, and its view the container's home.
    static std::shared_ptr<RecordingScreen> showing(PWKWebView& container, Serves serves = Serves::All);

    // Holds accepted operations in order of arrival, duplicates included. Nothing in the class
    // clears it, so a test that checks in stages must clear it or count from the last size.
    std::vector<std::string> calls;

    bool jsHiddenTabbar(bool hidden) override { return record(false, "jsHiddenTabbar", hidden); }
    // The line is the bare name with no value after it, so a test can tell this call from
    // jsHiddenTabbar with either argument.
    bool jsHiddenTabbarNonParametric() override { return record(false, "jsHiddenTabbarNonParametric"); }
    bool jsHiddenNavBar(bool hidden) override { return record(true, "jsHiddenNavBar", hidden); }
    bool jsHiddenNavBarNonParametric() override { return record(true, "jsHiddenNavBarNonParametric"); }
    bool jsShowLeftView(bool show) override { return record(false, "jsShowLeftView", show); }
    // Single spaces separate the parts, and an empty part keeps its space: fun "f", image "" and
    // forever false give "jsCtrlNavLeftBtnFun f  0", with two spaces before the 0.
    bool jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& image, bool forever) override {
        return record(false, "jsCtrlNavLeftBtnFun " + fun + " " + image + " " + (forever ? "1" : "0"));
    }
    bool jsCtrlNavRightBtnFun(const std::string& fun, const std::string& image, bool forever) override {
        return record(false, "jsCtrlNavRightBtnFun " + fun + " " + image + " " + (forever ? "1" : "0"));
    }
    bool jsChangeNabbarColor(const ui::Color& color, bool forever) override;
    bool jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                const std::string& defaultColor, const std::string& selectedColor,
                                std::int64_t num, const std::string& imageDefault,
                                const std::string& imageSelect, const std::string& url,
                                const std::string& function, const std::string& refreshMode,
                                const std::string& navTitle, std::int64_t selectId,
                                const std::string& style) override;
    bool jscontrolTabbarForeverHidden() override { return record(false, "jscontrolTabbarForeverHidden"); }
    bool jscontrolNavbarForeverHidden() override { return record(false, "jscontrolNavbarForeverHidden"); }
    bool jsChangeNavbarAlpha(const ui::Color& color, double alpha) override;
    bool jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) override;
    bool jsSlideHideTab(bool hide) override { return record(false, "jsSlideHideTab", hide); }
    bool jsSlideHideNav(bool hide) override { return record(false, "jsSlideHideNav", hide); }

    // "r,g,b,a" with two decimals.
    static std::string describe(const ui::Color& color);

private:
    // The only place that appends to calls. A new override should go through it, so that the
    // Serves choice applies to that override as well.
    bool record(bool secondaryServes, const std::string& call);
    // Adds the flag as " 1" or " 0" and leaves the decision to the overload above.
    bool record(bool secondaryServes, const std::string& name, bool value) {
        return record(secondaryServes, name + (value ? " 1" : " 0"));
    }
    // Set by the constructor and not changed afterwards, so a screen answers by the same rule for
    // its whole life.
    Serves m_serves;
};

// Keeps just a bar view and an alpha value. The other setters drop what they are given and their
// getters return fixed answers: after setTabForeverColor the color still reads as nullopt, and
// after setChangeTabbarColor(true) the flag still reads false. A test that needs those values to
// be remembered must extend this class.
class RecordingTabBar : public ui::TabBarController, public CustomTabBar {
public:
    RecordingTabBar();
    ui::ViewPtr tabBarView() const override { return m_barView; }
    void tabBarHidden(bool) override {}
    void selectedIndex(std::int64_t) override {}
    void jsChangeTabbarWithIndex(std::int64_t, const std::string&) override {}
    void changeCopyrightBtnFrame() override {}
    // Returns exactly the last value set, with no clamping to the range 0 to 1.
    float tabAlpha() const override { return m_tabAlpha; }
    void setTabAlpha(float alpha) override { m_tabAlpha = alpha; }
    std::optional<ui::Color> tabForeverColor() const override { return std::nullopt; }
    void setTabForeverColor(std::optional<ui::Color>) override {}
    bool changeTabbarColor() const override { return false; }
    void setChangeTabbarColor(bool) override {}
    bool changeTabbarAlpha() const override { return false; }
    void setChangeTabbarAlpha(bool) override {}
    // Ignores the alpha and hands back the same image pointer, so a null image comes back null.
    ui::ImagePtr imageChangeAlpha(double, const ui::ImagePtr& image) const override { return image; }
    // Reports no buttons, in keeping with changeTabButton, which ignores its index.
    std::size_t tabCount() const override { return 0; }
    void changeTabButton(std::size_t, const ButtonChange&) override {}

private:
    // Created once in the constructor, so every tabBarView call returns the same view.
    ui::ViewPtr m_barView;
    // Starts at 0, so a test that expects an opaque bar has to set the alpha first.
    float m_tabAlpha = 0;
};

} // namespace portico::testing
