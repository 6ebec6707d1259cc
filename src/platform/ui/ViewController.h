// View controllers: lazy view loading (loadView, viewDidLoad), the appear/disappear callbacks, child
// controllers, modal presentation with completions, and the status-bar and orientation answers the
// window asks. Main queue only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico::ui {

class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;

enum class StatusBarStyle { Default, LightContent, DarkContent };

// Interface orientations and their masks, with the phone's numbers.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};
using OrientationMask = unsigned;
constexpr OrientationMask kOrientationMaskPortrait = 1u << 1;
constexpr OrientationMask kOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr OrientationMask kOrientationMaskLandscapeRight = 1u << 3;
constexpr OrientationMask kOrientationMaskLandscapeLeft = 1u << 4;
constexpr OrientationMask kOrientationMaskLandscape =
    kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight;
constexpr OrientationMask kOrientationMaskAll =
    kOrientationMaskPortrait | kOrientationMaskPortraitUpsideDown | kOrientationMaskLandscape;
constexpr OrientationMask kOrientationMaskAllButUpsideDown =
    kOrientationMaskPortrait | kOrientationMaskLandscape;
inline OrientationMask maskOf(InterfaceOrientation o) {
    return 1u << static_cast<unsigned>(o);
}
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

enum class ModalPresentationStyle { FullScreen, OverFullScreen, OverCurrentContext, PageSheet, Custom };

using Completion = std::function<void()>;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string typeName() const { return "ViewController"; }

    // --- The view ---
    // Loads the view on first use (loadView, then viewDidLoad).
    ViewPtr view();
    void setView(const ViewPtr& view);
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { view(); }
    // Creates the view; the default is a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The view turns to a new size (rotation); the default lays the view out again.
    virtual void viewWillTransitionToSize(Size size) { (void)size; }
    // True between viewWillAppear and viewWillDisappear's partner viewDidDisappear.
    bool isVisible() const {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }

    // --- Title and bar items ---
    const std::string& title() const { return m_title; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem();
    TabBarItem& tabBarItem();
    bool hidesBottomBarWhenPushed = false;

    // --- Containment ---
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {
        (void)parent;
    }
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) {
        (void)parent;
    }
    // The nearest navigation / tab bar controller among this controller and its ancestors (a
    // presented controller looks through its presenter as the phone does not; it has its own).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- Presentation ---
    // Shows vc over this controller (or over the controller this one is presented from, when it
    // already presents something, the new one goes on top of the chain). The model changes at once;
    // the completion runs on the main queue after the transition.
    void presentViewController(const std::shared_ptr<ViewController>& vc, Animated animated,
                               Completion completion = {});
    // Dismisses the controller this one presents, or this one when it presents nothing.
    void dismissViewController(Animated animated, Completion completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    bool isBeingPresented() const { return m_beingPresented; }

    // --- Status bar and orientation answers ---
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    // Without answers of its own a controller follows the default rules (below).
    virtual bool shouldAutorotate() const;
    virtual OrientationMask supportedInterfaceOrientations() const;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    // The rotation answers of every controller that has none of its own; the application installs
    // its Info.plist's rules at start-up. Unset parts answer: autorotate, all but upside down,
    // portrait.
    struct RotationRules {
        std::function<bool()> shouldAutorotate;
        std::function<OrientationMask()> supportedInterfaceOrientations;
        std::function<InterfaceOrientation()> preferredInterfaceOrientationForPresentation;
    };
    static void setDefaultRotationRules(RotationRules rules);
    // The controller whose status-bar answers count (a container passes the question on).
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    // Asks the window to read the answers again.
    void setNeedsStatusBarAppearanceUpdate();

    // --- Driven by containers and windows (internal to the toolkit) ---
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void setParentInternal(const std::shared_ptr<ViewController>& parent) { m_parent = parent; }
    // Told of every presentation and dismissal (the testing registry of alerts listens here).
    static std::function<void(const std::shared_ptr<ViewController>&, bool presented)>&
    presentationObserver();

protected:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // Containers forward appearance to the children that are on screen.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

private:
    void presentOnTop(const std::shared_ptr<ViewController>& vc, bool animated, Completion completion);
    void dismissPresented(bool animated, Completion completion);

    ViewPtr m_view;
    bool m_loading = false;
    std::string m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    std::unique_ptr<TabBarItem> m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    bool m_beingPresented = false;
    Appearance m_appearance = Appearance::Disappeared;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

// Runs a task on the main queue now-ish (seconds <= 0: the next turn) or after seconds.
void runOnMainAfter(double seconds, std::function<void()> task);

// The duration of the toolkit's pushes, pops and presentations when animated.
constexpr double kTransitionDuration = 0.35;

} // namespace portico::ui
