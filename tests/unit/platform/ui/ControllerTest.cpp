/*
 * Tests view controllers on the virtual clock: animation timing, navigation, presentation,
 * interface rotation, tabs, application events and the status bar. Most tests put a root
 * controller into a Window, make it visible, act on it and compare the resulting state. State such
 * as the top controller changes inside the call, while completions and the did-callbacks wait for
 * the clock, so a test has to advance it or run pending work before checking them. Recorder turns
 * the callbacks into a log whose exact order is compared.
 */
#include "UiTestBase.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

using ControllerTest = UiTest;

// Appends its name and the callback to a log shared by several controllers, which makes the order
// between them visible. The log is not owned: tests declare it before the window and controllers
// so that it outlives them.
class Recorder : public ViewController {
public:
    explicit Recorder(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log->push_back(m_name + ".load"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + ".didDisappear"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

TEST_F(ControllerTest, AnimateAppliesAtOnceAndCompletesOnTheVirtualClock) {
    auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
    bool finished = false;
    animate(
        0.3, [&] { v->setAlpha(0); }, [&](bool f) { finished = f; });
    // The model value is the final one at once; nothing in between can be observed, and only the
    // completion waits for the 0.3 s.
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_FALSE(finished);
    clock->advance(0.29);
    EXPECT_FALSE(finished);
    clock->advance(0.01);
    EXPECT_TRUE(finished);
    // A zero duration still completes later, never inside the call.
    bool done = false;
    animate(
        0, [] {}, [&](bool) { done = true; });
    EXPECT_FALSE(done);
    clock->runPending();
    EXPECT_TRUE(done);
    // A delayed animation applies its changes when it starts.
    AnimationOptions o;
    o.delay = 1;
    // The alpha is still 0 from the first animation, so reading 0 after this call and 1 after the
    // delay shows that the block itself was put off, not just its completion.
    animate(0.5, o, [&] { v->setAlpha(1); });
    EXPECT_EQ(v->alpha(), 0);
    clock->advance(1);
    EXPECT_EQ(v->alpha(), 1);
}

TEST_F(ControllerTest, NavigationPushPopDrivesAppearanceAndParents) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Recorder>("root", &log);
    auto nav = NavigationController::create(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Even a first appearance needs the pending work to run before the whole load, willAppear,
    // didAppear sequence can be checked.
    clock->runPending();
    EXPECT_EQ(log, (std::vector<std::string>{"root.load", "root.willAppear", "root.didAppear"}));
    EXPECT_EQ(root->navigationController(), nav);

    log.clear();
    auto second = std::make_shared<Recorder>("second", &log);
    second->setTitle("第二页");
    nav->pushViewController(second, Animated::Yes);
    // The stack and the bar already show the new controller while the transition is still running.
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "第二页");
    EXPECT_NE(nav->navigationBar()->backButton(), nullptr);
    clock->advance(kTransitionDuration);
    // The view loads first, then the old controller is told it will leave before the new one is
    // told it will appear. The did-callbacks keep that order once the transition time is over.
    EXPECT_EQ(log, (std::vector<std::string>{"second.load", "root.willDisappear", "second.willAppear",
                                             "root.didDisappear", "second.didAppear"}));
    // Pushing it again changes nothing.
    nav->pushViewController(second, Animated::No);
    // A controller already on top is not added twice, so root and second remain.
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    log.clear();
    EXPECT_EQ(nav->popViewController(Animated::No), second);
    // Without animation the end of the transition is still queued, so didDisappear and didAppear
    // need this run.
    clock->runPending();
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"second.willDisappear", "root.willAppear", "second.didDisappear",
                                             "root.didAppear"}));
    EXPECT_EQ(nav->popViewController(Animated::No), nullptr); // never pops the root
    // With only the root left there is nothing to pop, and the returned list of popped controllers
    // is empty.
    EXPECT_TRUE(nav->popToRootViewController(Animated::No).empty());
}

TEST_F(ControllerTest, NavigationLaysOutBarBelowTheStatusBar) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    auto nav = NavigationController::create(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutTree();
    // The bar starts under the 20-point status bar and is 44 points high, which gives the 64 used
    // for the safe area and the opaque layout below.
    EXPECT_EQ(nav->navigationBar()->frame(), (Rect{0, 20, 375, 44}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 375, 667})); // under a translucent bar
    EXPECT_EQ(root->view()->safeAreaInsets().top, 64);
    nav->navigationBar()->setTranslucent(false);
    window->layoutTree();
    // An opaque bar pushes the content down instead of covering it: 667 - 64 = 603 points remain.
    EXPECT_EQ(root->view()->frame(), (Rect{0, 64, 375, 603}));
    nav->setNavigationBarHidden(true);
    window->layoutTree();
    // The bar is still opaque here, so the full height shows that a hidden bar takes no room
    // whatever its translucency.
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 375, 667}));
}

TEST_F(ControllerTest, PresentDismissAndTheOrientationRoundTrip) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Recorder>("root", &log);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    clock->runPending();
    log.clear();

    auto modal = std::make_shared<Recorder>("modal", &log);
    bool presented = false;
    root->presentViewController(modal, Animated::No, [&] { presented = true; });
    // Both links between the controllers are set inside the call; only the completion waits.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(window->topViewController(), modal);
    EXPECT_FALSE(presented);
    // A second presentation while one is up is refused.
    auto other = std::make_shared<ViewController>();
    root->presentViewController(other, Animated::No);
    // The refusal leaves the second controller without a presenter and the first presentation
    // untouched.
    EXPECT_EQ(other->presentingViewController(), nullptr);
    clock->runPending();
    EXPECT_TRUE(presented);

    bool dismissed = false;
    // Called on the presented controller itself, which has its presenter drop it.
    modal->dismissViewController(Animated::Yes, [&] { dismissed = true; });
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The view is gone at once even though the dismissal is animated; the clock only delays the
    // completion and the did-callbacks.
    EXPECT_EQ(modal->view()->superview(), nullptr);
    clock->advance(kTransitionDuration);
    EXPECT_TRUE(dismissed);
    // Presenting announces the incoming controller first, modal.willAppear before
    // root.willDisappear, the reverse of a navigation push. Dismissing announces the outgoing one
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"modal.load", "modal.willAppear", "root.willDisappear",
                                             "modal.didAppear", "root.didDisappear", "modal.willDisappear",
                                             "root.willAppear", "modal.didDisappear", "root.didAppear"}));
}

// Shares no orientation with the portrait interface the test starts from, so presenting it forces
// a turn.
class LandscapeOnly : public ViewController {
public:
    OrientationMask supportedInterfaceOrientations() const override { return kOrientationMaskLandscape; }
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return InterfaceOrientation::LandscapeRight;
    }
};

TEST_F(ControllerTest, PresentingAControllerOfOtherOrientationsTurnsTheInterface) {
    auto window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<ViewController>());
    window->makeKeyAndVisible();
    int notices = 0;
    auto obs = fnd::NotificationCenter::defaultCenter().addObserver(
        kApplicationDidChangeStatusBarOrientationNotification, [&](const fnd::Notification&) { ++notices; });
    auto video = std::make_shared<LandscapeOnly>();
    window->rootViewController()->presentViewController(video, Animated::No);
    // No clock step comes before these checks: the turn happens inside the present call. Width and
    // height swap, 375 × 667 becoming 667 × 375, and one notification is posted per turn.
    EXPECT_EQ(Application::sharedApplication().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->bounds().size, (Size{667, 375}));
    EXPECT_EQ(notices, 1);
    video->dismissViewController(Animated::No);
    EXPECT_EQ(Application::sharedApplication().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (Size{375, 667}));
    EXPECT_EQ(notices, 2);
}

TEST_F(ControllerTest, TabBarSelectionAsksTheDelegateOnlyForTaps) {
    struct Delegate : TabBarControllerDelegate {
        bool allow = true;
        int did = 0;
        bool shouldSelectViewController(TabBarController&, const ViewControllerPtr&) override {
            return allow;
        }
        void didSelectViewController(TabBarController&, const ViewControllerPtr&) override { ++did; }
    };
    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>();
    a->tabBarItem().title = "首页";
    b->tabBarItem().title = "我的";
    tabs->setViewControllers({a, b});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    window->layoutTree();
    // The delegate is attached after the first tab is already selected, so did counts only what
    // follows.
    auto d = std::make_shared<Delegate>();
    tabs->delegate = d;
    EXPECT_EQ(tabs->tabBar()->frame(), (Rect{0, 618, 375, 49}));
    ASSERT_EQ(tabs->tabBar()->itemButtons().size(), 2u);
    EXPECT_EQ(b->tabBarController(), tabs);

    d->allow = false;
    // The bar covers y 618 to 667, and two tabs share 375 points, so x = 280 lies in the second
    // one, which starts at 187.5.
    window->tap({280, 640});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    d->allow = true;
    window->tap({280, 640});
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(d->did, 1);
    EXPECT_EQ(b->view()->superview(), tabs->view());
    // Only the selected controller's view stays in the hierarchy.
    EXPECT_EQ(a->view()->superview(), nullptr);
    tabs->setSelectedIndex(5); // out of range: ignored
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    tabs->setSelectedIndex(0);
    // A selection made from code changes the tab without reporting it; the count is still the one
    // from the tap.
    EXPECT_EQ(d->did, 1);
}

TEST_F(ControllerTest, ApplicationOpensThroughTheOpenerAndPostsLifecycle) {
    auto& app = Application::sharedApplication();
    // Optional, so a completion that never ran differs from one that reported failure.
    std::optional<bool> result;
    app.openURL("https://example.com/a", [&](bool ok) { result = ok; });
    clock->runPending();
    EXPECT_EQ(testing::urlOpener()->opened, (std::vector<std::string>{"https://example.com/a"}));
    EXPECT_EQ(result, true);
    EXPECT_TRUE(app.canOpenURL("tel:10086"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));

    std::vector<std::string> names;
    auto obs = fnd::NotificationCenter::defaultCenter().addObserver(
        "", [&](const fnd::Notification& n) { names.push_back(n.name); });
    // Three calls give five notifications: going to the background first resigns active, and
    // coming back both enters the foreground and becomes active again.
    app.becomeActive();
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(names, (std::vector<std::string>{kApplicationDidBecomeActiveNotification,
                                               kApplicationWillResignActiveNotification,
                                               kApplicationDidEnterBackgroundNotification,
                                               kApplicationWillEnterForegroundNotification,
                                               kApplicationDidBecomeActiveNotification}));
    // Under test the exit code is recorded and the process goes on, which lets the check below
    // run.
    app.terminate(3);
    EXPECT_EQ(testing::exitCodes(), (std::vector<int>{3}));
}

} // namespace
} // namespace portico::ui

namespace portico::ui {
namespace {

TEST_F(ControllerTest, HidingTheStatusBarMovesTheNavigationBarUp) {
    Screen::setMainScreen(std::make_shared<Screen>(Screen::iphone8()));
    auto window = std::make_shared<Window>();
    auto nav = NavigationController::create(std::make_shared<ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    window->layoutTree();
    EXPECT_EQ(nav->navigationBar()->y(), 20);
    Application::sharedApplication().setStatusBarHidden(true);
    window->layoutTree();
    EXPECT_EQ(nav->navigationBar()->y(), 0);

    // A screen with a notch keeps its safe area whatever the status bar does.
    Screen::setMainScreen(std::make_shared<Screen>(Screen::iphonex()));
    // Replacing the main screen is followed by this call, which makes the window take the new
    // size.
    window->screenDidChange();
    EXPECT_EQ(window->bounds().size, (Size{375, 812}));
    // The status bar is still hidden from above, so these 44 points come from the screen's own
    // safe area.
    EXPECT_EQ(nav->navigationBar()->y(), 44);
    // Three pixels a point: 375 × 3 = 1125 and 812 × 3 = 2436.
    EXPECT_EQ(Screen::mainScreen().currentModeSize(), (Size{1125, 2436}));
}

} // namespace
} // namespace portico::ui
