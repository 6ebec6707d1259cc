// What the web page screens and containers may ask of the root container (the window's root view
// controller, SliderViewController), without knowing it: the root container installs itself here
// when it is made, and the web layer reaches it only through this interface.
//
// To give the web layer another operation of the root container: add a pure virtual function here
// and its body in SliderViewController.
//
// Threads: main queue only, except shared() and setShared() (any thread).
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

class RootContainer {
public:
    virtual ~RootContainer() = default;

    // The root container of the run; nullptr while none has been made (a screen tested alone).
    static std::shared_ptr<RootContainer> shared();
    // Installs the root container (held weakly: it lives as long as its owner keeps it).
    static void setShared(std::weak_ptr<RootContainer> container);

    // --- Side menu ---
    // Opens the side menu (closes it when it is open).
    virtual void showLeftViewController() = 0;
    // Closes the side menu and brings the main page back (the argument is not used).
    virtual void showContentControllerWithModel(const std::string& className) = 0;
    // The main page: the tab bar controller or the web page screen.
    virtual ui::ViewControllerPtr mainViewController() const = 0;
    virtual void closeSideBar() = 0;
    // Whether a pan on the main page may open the side menu.
    virtual void setCanPanShowLeft(bool can) = 0;

    // --- Bars and status bar shared by all pages ---
    // The shared "the tab bar shows" state of the screens.
    virtual void setShowsTabBar(bool shows) = 0;
    // The lasting choices of the pages: the navigation bar and the tab bar shown.
    virtual bool lastingNavBarShown() const = 0;
    virtual bool lastingTabBarShown() const = 0;
    // Whether the status bar is hidden now, and the lasting choice.
    virtual bool statusBarHiddenNow() const = 0;
    virtual void setStatusBarHiddenNow(bool hidden) = 0;
    virtual bool lastingStatusBarHidden() const = 0;

    // --- Orientation ---
    // Applies an orientation code ("0" any, "1" portrait, "2" landscape right, "3" landscape left).
    virtual void setScreenOrientation(int code) = 0;
    // The orientation code a page made lasting; "" for none.
    virtual std::string foreverOrientation() const = 0;

    // --- Per-page settings, swipes, the launch display ---
    // The per-page settings list of the bundle (a list, or null).
    virtual fnd::Value preloadArray() const = 0;
    // The configured swipe function ("is_swipe"): 1 lets a swipe close an extra web window.
    virtual int swipeFunction() const = 0;
    // The main page is ready: end the start page or launch advertisement; the block hears whether it
    // was ended.
    virtual void hiddenLunchImageWithResult(std::function<void(bool)> result) = 0;

    // --- The shared display state pages change through the bridge ---
    // The lasting "the navigation bar shows" state of the screens.
    virtual void setShowNavBar(bool shows) = 0;
    // The lasting status-bar hidden state.
    virtual void setSBarHidden(bool hidden) = 0;
    // The page's orientation value, kept unchanged for later pages.
    virtual void setForeverOrientation(const std::string& orientation) = 0;
    // The swipe-navigation mode of the web views.
    virtual void setSwipeFun(int mode) = 0;
    // The connection type text last reported to a page.
    virtual std::string networkType() const = 0;
    virtual void setNetworkType(const std::string& type) = 0;
};

} // namespace portico
