/*
 * Holds the one application object, which ties together windows, URLs, the status bar, the
 * orientation and the lifecycle. Windows are kept by weak reference, so listing them does not
 * prolong their lives beyond the returned vector. A lifecycle change sets the state first, then
 * tells the delegate, then posts the notification, so listeners of either kind see the new state.
 * Status bar and rotation questions go to the key window's top controller.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdlib>

namespace portico::ui {

namespace {
// A function-local static is built at first use, so the pointer is ready even if another static
// initialiser asks for it.
std::unique_ptr<Application>& instance() {
    static std::unique_ptr<Application> app;
    return app;
}
} // namespace

Application::Application() {
    m_terminator = [](int code) { std::exit(code); };
}

Application& Application::sharedApplication() {
    auto& app = instance();
    if (!app) app.reset(new Application());
    return *app;
}

// The next sharedApplication call makes a fresh object; references obtained before the reset are
// no longer valid.
void Application::resetForTesting() {
    instance().reset();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : m_windows)
        if (auto s = w.lock()) out.push_back(s);
    // Lowest level first. The sort is stable, so equal levels stay in the order they were added: A
    // at 0, B at 1000 and C at 0 come out as A, C, B.
    std::stable_sort(out.begin(), out.end(),
                     [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

void Application::setKeyWindowInternal(const std::shared_ptr<Window>& window) {
    m_keyWindow = window;
}

void Application::addWindowInternal(const std::shared_ptr<Window>& window) {
    // Entries of destroyed windows are cleared here; windows() merely passes over them. A window
    // that is already listed keeps its place.
    std::erase_if(m_windows, [](auto& w) { return w.expired(); });
    for (auto& w : m_windows)
        if (w.lock() == window) return;
    m_windows.push_back(window);
}

bool Application::canOpenURL(const std::string& url) {
    return m_opener && m_opener->canOpenURL(url);
}

void Application::openURL(const std::string& url, std::function<void(bool)> completion) {
    if (!m_opener) {
        log::warn("ui", "openURL: no opener installed");
        // Queued, so that the caller does not get the failure while still inside openURL.
        if (completion) fnd::Scheduler::main().async([completion] { completion(false); });
        return;
    }
    m_opener->openURL(url, [completion](bool ok) {
        if (completion) completion(ok);
    });
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
    return m_delegate && m_delegate->openURL(url, sourceApplication);
}

void Application::setApplicationIconBadgeNumber(long n) {
    m_badge = n < 0 ? 0 : n;
}

void Application::setStatusBarHidden(bool hidden, Animated) {
    if (hidden == m_statusBarHidden) return;
    m_statusBarHidden = hidden;
    // statusBarFrame becomes empty or regains its height with this flag, so layouts that depend on
    // it have to run again.
    for (auto& w : windows())
        w->setNeedsLayoutEverywhere();
}

void Application::setStatusBarStyle(StatusBarStyle style, Animated) {
    m_statusBarStyle = style;
    if (auto w = keyWindow()) w->scheduleDisplay();
}

void Application::setStatusBarOrientation(InterfaceOrientation o) {
    if (o == InterfaceOrientation::Unknown || o == m_orientation) return;
    m_orientation = o;
    // The order matters: the screen turns first, then each window is told, and only then are its
    // bounds read for the root controller. The notification goes out after all windows have been
    // handled.
    Screen::mainScreen().setLandscape(isLandscape(o));
    for (auto& w : windows()) {
        w->screenDidChange();
        if (auto root = w->rootViewController()) root->viewWillTransitionToSize(w->bounds().size);
        w->scheduleDisplay();
    }
    post(kApplicationDidChangeStatusBarOrientationNotification);
}

Rect Application::statusBarFrame() const {
    if (effectiveStatusBarHidden()) return {};
    const Screen& s = Screen::mainScreen();
    return {0, 0, s.bounds().width(), s.statusBarHeight()};
}

namespace {
// Follows the controllers that hand the decision to a child and returns the first that names none;
// null comes back only for a null start. Hidden state and style are asked separately, because a
// controller may name different children for them.
ViewControllerPtr statusBarController(ViewControllerPtr vc, bool forHidden) {
    while (vc) {
        auto child = forHidden ? vc->childViewControllerForStatusBarHidden()
                               : vc->childViewControllerForStatusBarStyle();
        if (!child) break;
        vc = child;
    }
    return vc;
}
} // namespace

// The controller's answer takes precedence over the value from setStatusBarHidden, which counts
// only when controller-based appearance is off or there is no key window or top controller.
bool Application::effectiveStatusBarHidden() const {
    if (viewControllerBasedStatusBarAppearance)
        if (auto w = keyWindow())
            if (auto vc = statusBarController(w->topViewController(), true))
                return vc->prefersStatusBarHidden();
    return m_statusBarHidden;
}

StatusBarStyle Application::effectiveStatusBarStyle() const {
    if (viewControllerBasedStatusBarAppearance)
        if (auto w = keyWindow())
            if (auto vc = statusBarController(w->topViewController(), false))
                return vc->preferredStatusBarStyle();
    return m_statusBarStyle;
}

void Application::attemptRotationToDeviceOrientation() {
    auto w = keyWindow();
    if (!w) return;
    auto top = w->topViewController();
    if (!top) return;
    OrientationMask allowed = top->supportedInterfaceOrientations();
    if (m_delegate) allowed &= m_delegate->supportedInterfaceOrientationsForWindow(*w);
    // The controller and the delegate have no orientation in common, so the present one stays.
    if (allowed == 0) return;
    // Follow the device when the controller allows it and may rotate; otherwise leave an
    // orientation that is no longer allowed for the preferred one.
    InterfaceOrientation wanted = m_orientation;
    InterfaceOrientation device = interfaceOrientationForDevice();
    if (device != InterfaceOrientation::Unknown && top->shouldAutorotate() && (allowed & maskOf(device)))
        wanted = device;
    // Suppose the interface is in Portrait, the controller allows only landscape and the device is
    // upright: wanted is still Portrait, fails this test and gives way to the preferred
    // orientation. The delegate may have ruled that one out too, in which case the first allowed
    // entry of the fixed list is taken.
    if (!(allowed & maskOf(wanted))) {
        InterfaceOrientation preferred = top->preferredInterfaceOrientationForPresentation();
        if (allowed & maskOf(preferred))
            wanted = preferred;
        else
            for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
                           InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown})
                if (allowed & maskOf(o)) {
                    wanted = o;
                    break;
                }
    }
    setStatusBarOrientation(wanted);
}

void Application::post(const char* name) {
    fnd::NotificationCenter::defaultCenter().post(name);
}

void Application::didFinishLaunching() {
    post(kApplicationDidFinishLaunchingNotification);
}

void Application::becomeActive() {
    if (m_state == ApplicationState::Active) return;
    m_state = ApplicationState::Active;
    if (m_delegate) m_delegate->applicationDidBecomeActive();
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (m_state != ApplicationState::Active) return;
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->applicationWillResignActive();
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (m_state == ApplicationState::Background) return;
    // Leaving the active state goes through Inactive, so the delegate hears
    // applicationWillResignActive before applicationDidEnterBackground.
    if (m_state == ApplicationState::Active) resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate) m_delegate->applicationDidEnterBackground();
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (m_state != ApplicationState::Background) return;
    // The way back also passes through Inactive: the delegate and observers hear of the return
    // before becomeActive announces the active state.
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->applicationWillEnterForeground();
    post(kApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate(int code) {
    if (m_delegate) m_delegate->applicationWillTerminate();
    post(kApplicationWillTerminateNotification);
    // Comes last because the default terminator is std::exit, which does not return; the delegate
    // and observers must have had their turn by then.
    if (m_terminator) m_terminator(code);
}

} // namespace portico::ui
