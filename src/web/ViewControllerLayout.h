// The layout tables of the web page screen ("myView"): the space kept under the web content, the bar
// height and button offsets by orientation, and the bar when a page hides or shows the status bar.
//
// Values only; any thread (isNotchScreen: main queue).
#pragma once

#include <optional>

namespace portico {

// A notch screen is told by the exact pixel size of the main screen's current mode.
bool isNotchScreenMode(double pixelWidth, double pixelHeight);
// The test on the main screen's current mode (no mode: no notch).
bool isNotchScreen();

struct BottomInputs {
    bool isBottomMenu = false;      // "is_bottom_menu"
    long long bottomMenuHeight = 0; // "bottom_menu_height" (0: 49)
    bool isCopyrightBtn = false;    // "is_copyrightBtn"
    double tabbarAlpha = 0;         // "TabbarAlpha"
    bool notchInset = false;        // a notch screen, with the inset kept ("iphonexBottom" or a tab bar)
    bool tall = true;               // the view is taller than wide
    bool tabBarViewHidden = false;  // the tab bar's own view is hidden (orientation change only)
};

struct BottomHeights {
    int tabBarNotHiddenHeight = 0;
    int tabBarHiddenHeight = 0;
    double webViewBottom = 0;
    bool operator==(const BottomHeights&) const = default;
};

// The heights when the view loads (`tabBarNotHiddenHeight` is left at 0 without a tab bar).
BottomHeights bottomHeightsAtSetUp(const BottomInputs& in);
// The heights computed again after an orientation change.
BottomHeights bottomHeightsAfterRotation(const BottomInputs& in);

enum class StatusBarOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct RotationInputs {
    StatusBarOrientation orientation = StatusBarOrientation::Portrait;
    bool notch = false;             // size test only
    bool navBarHideen = false;      // the navigation bar is not in use
    bool currentSBarHidden = false; // the current page hid the status bar
    double statusBarHeight = 20;
    double navBarHeight = 64;
};

struct BarLayout {
    bool skipRest = false;             // nothing more is done (portrait upside down)
    std::optional<double> leftBtnTop;  // unset: unchanged
    std::optional<double> navHight;    // unset: unchanged
    std::optional<double> buttonInset; // `leftBtnL` and `rightBtnR`; unset: unchanged
    bool operator==(const BarLayout&) const = default;
};

// Steps 3 of the orientation change: the bar height H and the button offsets.
BarLayout barLayoutForOrientation(const RotationInputs& in);

// The bar after the status bar was shown or hidden by a page.
BarLayout barLayoutForStatusBar(bool wide, bool hidden, bool notch, bool barInUse);

// A page hides or shows the navigation bar.
struct NavBarHideInputs {
    bool hide = false;
    bool landscape = false; // the status-bar orientation is landscape
    bool notch = false;     // size test only
    bool systemStatusBarHidden = false;
    bool isStatusBarHidden = false; // the page hid the status bar ("StatusBarHidden")
    double navBarHeight = 64;
    double navHight = 64; // the bar's height now
    double barAlpha = 1;  // the bar's lasting alpha: below 1 the bar is see-through
};

struct NavBarHideLayout {
    double navHight = 0;
    std::optional<double> webViewTop; // unset: unchanged
    std::optional<double> leftBtnTop; // unset: unchanged
    double duration = 0;              // seconds
    bool operator==(const NavBarHideLayout&) const = default;
};

NavBarHideLayout navBarLayoutForHide(const NavBarHideInputs& in);

} // namespace portico
