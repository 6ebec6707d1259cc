/*
 * Turns settings and screen state into bar heights, button offsets and the space under the web
 * content. Apart from the notch test on the main screen, results depend only on the arguments. The
 * layout functions fill a fresh result struct, where an optional left unset tells the caller to
 * keep its present value. Bottom heights are worked out at load and again after a rotation, which
 * also looks at whether the tab bar is showing. The bar functions answer separate events and do
 * not call one another.
 */
#include "web/ViewControllerLayout.h"

#include "platform/ui/Screen.h"

#include <algorithm>

namespace portico {

bool isNotchScreenMode(double w, double h) {
    static constexpr double kModes[][2] = {{1242, 2688}, {1125, 2436}, {828, 1792},
                                           {1080, 2340}, {1170, 2532}, {1284, 2778}};
    // Both sides must match exactly and in this order: 1125 x 2436 is a notch mode, 2436 x 1125 is
    // not.
    for (const auto& mode : kModes)
        if (mode[0] == w && mode[1] == h) return true;
    return false;
}

bool isNotchScreen() {
    const ui::Size mode = ui::Screen::mainScreen().currentModeSize();
    return isNotchScreenMode(mode.width, mode.height);
}

namespace {

// Only 0 falls back to 49; a negative setting passes through unchanged.
int tabBarHeight(long long configured) {
    return configured == 0 ? 49 : static_cast<int>(configured);
}

} // namespace

BottomHeights bottomHeightsAtSetUp(const BottomInputs& in) {
    BottomHeights out;
    if (in.isBottomMenu) {
        out.tabBarNotHiddenHeight = tabBarHeight(in.bottomMenuHeight);
        if (in.isCopyrightBtn && in.tabbarAlpha >= 1) {
            out.tabBarNotHiddenHeight += 20;
            out.tabBarHiddenHeight = 20;
        }
        if (in.notchInset) {
            const int grow = in.tall ? 34 : 20;
            out.tabBarNotHiddenHeight += grow;
            out.tabBarHiddenHeight += grow;
        }
        out.webViewBottom = out.tabBarNotHiddenHeight;
        return out;
    }
    if (in.isCopyrightBtn)
        out.tabBarHiddenHeight = in.notchInset ? 54 : 20;
    else
        out.tabBarHiddenHeight = in.notchInset ? 34 : 0;
    out.webViewBottom = out.tabBarHiddenHeight;
    return out;
}

// Unlike the set-up version, this one lets the bar's present state choose the web bottom, and
// splits the notch inset by view shape without a tab bar too.
BottomHeights bottomHeightsAfterRotation(const BottomInputs& in) {
    BottomHeights out;
    if (in.isBottomMenu) {
        out.tabBarNotHiddenHeight = tabBarHeight(in.bottomMenuHeight);
        if (in.isCopyrightBtn && in.tabbarAlpha >= 1) {
            out.tabBarHiddenHeight = 20;
            out.tabBarNotHiddenHeight += 20;
        }
        if (in.notchInset) {
            const int grow = in.tall ? 34 : 20;
            out.tabBarNotHiddenHeight += grow;
            out.tabBarHiddenHeight += grow;
        }
        out.webViewBottom = (in.tabbarAlpha >= 1 && !in.tabBarViewHidden) ? out.tabBarNotHiddenHeight
                                                                          : out.tabBarHiddenHeight;
        return out;
    }
    if (in.isCopyrightBtn)
        out.tabBarHiddenHeight = in.notchInset ? (in.tall ? 54 : 40) : 20;
    else
        out.tabBarHiddenHeight = in.notchInset ? (in.tall ? 34 : 20) : 0;
    out.webViewBottom = out.tabBarHiddenHeight;
    return out;
}

BarLayout barLayoutForOrientation(const RotationInputs& in) {
    BarLayout out;
    switch (in.orientation) {
    case StatusBarOrientation::PortraitUpsideDown:
        out.skipRest = true;
        return out;
    case StatusBarOrientation::LandscapeLeft:
    case StatusBarOrientation::LandscapeRight:
        out.leftBtnTop = 0;
        // Landscape drops the status bar's share: 64 - 20 = 44.
        out.navHight = in.navBarHideen ? 0 : in.navBarHeight - in.statusBarHeight;
        if (in.notch) out.buttonInset = 25;
        return out;
    case StatusBarOrientation::Portrait:
        break;
    }
    if (in.notch) {
        out.leftBtnTop = 44;
        if (in.navBarHideen) {
            out.navHight = in.currentSBarHidden ? 0 : 44;
        } else {
            out.navHight = 88;
            // Puts back the 25 point inset that landscape gives on a notch screen.
            out.buttonInset = 0;
        }
        return out;
    }
    out.leftBtnTop = 20;
    if (in.navBarHideen)
        out.navHight = in.currentSBarHidden ? 0 : in.navBarHeight - 44;
    else
        out.navHight = in.currentSBarHidden ? in.navBarHeight - 20 : in.navBarHeight;
    return out;
}

BarLayout barLayoutForStatusBar(bool wide, bool hidden, bool notch, bool barInUse) {
    BarLayout out;
    if (hidden) {
        // No bar is drawn here, so the button offset is left unset.
        if (wide || !barInUse) {
            out.navHight = 0;
        } else if (notch) {
            out.leftBtnTop = 24;
            out.navHight = 68;
        } else {
            out.leftBtnTop = 0;
            out.navHight = 44;
        }
        return out;
    }
    // Shown. Wide screens take the status bar's height as the offset, as tall ones do.
    const double top = notch ? 44 : 20;
    if (notch || barInUse || wide) out.leftBtnTop = top;
    if (!notch && !barInUse && !wide) {
        out.navHight = 20;
        return out;
    }
    // The bar's own 44 points sit below the status bar: 88 with a notch, 64 without.
    out.navHight = barInUse ? top + 44 : top;
    return out;
}

NavBarHideLayout navBarLayoutForHide(const NavBarHideInputs& in) {
    constexpr double kSpan = 44;
    constexpr double kFullSlide = 0.5;
    NavBarHideLayout out;
    double c = in.navBarHeight;
    if (in.landscape) {
        out.leftBtnTop = 0;
        c = kSpan;
    } else if (!in.notch) {
        if (in.systemStatusBarHidden) {
            c = in.navBarHeight - 20;
            out.leftBtnTop = in.isStatusBarHidden ? 0 : 20;
        }
    } else {
        out.leftBtnTop = 44;
        if (in.isStatusBarHidden) {
            out.leftBtnTop = 24;
            c = in.navBarHeight - 20;
        }
        if (in.hide) c = in.navBarHeight - kSpan;
    }
    const bool seeThrough = in.barAlpha < 1;
    if (in.hide) {
        // The time follows the distance still to go, so a half-slid bar takes half as long: with
        // navBarHeight 64, navHight 64 gives 0.5 s, 42 gives 0.25 s and 20 gives 0. The max stops
        // a bar already past its end from giving a negative time.
        out.duration = std::max(0.0, (in.navHight - in.navBarHeight + kSpan) / kSpan * kFullSlide);
        out.navHight = c - kSpan;
        // For a see-through bar the web top is minus the new bar height, here and in the show
        // branch; hiding an opaque bar leaves it unset.
        if (seeThrough) out.webViewTop = kSpan - c;
    } else {
        out.duration = std::max(0.0, (in.navBarHeight - in.navHight) / kSpan * kFullSlide);
        out.navHight = c;
        out.webViewTop = seeThrough ? -c : 0;
    }
    return out;
}

} // namespace portico
