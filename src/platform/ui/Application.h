// The application object: windows and the key window, opening URLs through a pluggable opener,
// the icon badge, status bar, idle timer, lifecycle events (posted through fnd NotificationCenter
// with the phone's names, and told to the delegate), and exit through a pluggable terminator.
// Main queue only.
#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico::ui {

class Window;

inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* kApplicationDidChangeStatusBarFrameNotification =
    "UIApplicationDidChangeStatusBarFrameNotification";
// The user took a screenshot. No desktop tells an application of that, so only tests post it.
inline constexpr const char* kApplicationUserDidTakeScreenshotNotification =
    "UIApplicationUserDidTakeScreenshotNotification";

enum class ApplicationState { Active, Inactive, Background };

// Opens URLs for the application: the desktop opener in the app, a recorder in tests.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool canOpenURL(const std::string& url) = 0;
    // Calls done(success) on the main queue.
    virtual void openURL(const std::string& url, std::function<void(bool)> done) = 0;
};

// The application's delegate hooks (all optional).
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    // An incoming URL (the app's own schemes); true when handled.
    virtual bool openURL(const std::string& url, const std::string& sourceApplication) {
        (void)url;
        (void)sourceApplication;
        return false;
    }
    // The orientations the application allows for a window (the Info.plist's, usually).
    virtual OrientationMask supportedInterfaceOrientationsForWindow(const Window&) {
        return kOrientationMaskAll;
    }
};

// The interface orientation the device's physical orientation asks for (Unknown when flat).
InterfaceOrientation interfaceOrientationForDevice();

class Application {
public:
    static Application& sharedApplication();

    // --- Windows ---
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;
    // Internal: windows register when made key or visible.
    void setKeyWindowInternal(const std::shared_ptr<Window>& window);
    void addWindowInternal(const std::shared_ptr<Window>& window);

    // --- URLs ---
    void setUrlOpener(std::shared_ptr<UrlOpener> opener) { m_opener = std::move(opener); }
    std::shared_ptr<UrlOpener> urlOpener() const { return m_opener; }
    bool canOpenURL(const std::string& url);
    // Opens through the opener; completion(success) on the main queue.
    void openURL(const std::string& url, std::function<void(bool)> completion = {});
    // Hands an incoming URL to the delegate (the window host calls this).
    bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = {});

    // --- Badge, status bar, idle timer ---
    long applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(long n);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, Animated animated = Animated::No);
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style, Animated animated = Animated::No);
    InterfaceOrientation statusBarOrientation() const { return m_orientation; }
    // Turns the interface: the screen's bounds and the windows follow, then the orientation
    // notification is posted.
    void setStatusBarOrientation(InterfaceOrientation o);
    // The status bar's frame in screen points (zero height when hidden).
    Rect statusBarFrame() const;
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    // When true (the Info.plist's "UIViewControllerBasedStatusBarAppearance"), the top controller's
    // answers decide the status bar; otherwise the application's own flags do.
    bool viewControllerBasedStatusBarAppearance = false;
    // Whether the status bar shows now, after the rule above.
    bool effectiveStatusBarHidden() const;
    StatusBarStyle effectiveStatusBarStyle() const;
    // Asks the key window's top controller which orientations it allows and turns when the current
    // one is not among them (the phone does this after presentations and on device rotation).
    void attemptRotationToDeviceOrientation();

    // --- Lifecycle ---
    ApplicationState applicationState() const { return m_state; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void didFinishLaunching();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // Posts the termination notice and calls the terminator with the code.
    void terminate(int code = 0);
    void setTerminator(std::function<void(int)> terminator) { m_terminator = std::move(terminator); }

    // Internal: resets the singleton (ui::testing::reset).
    static void resetForTesting();

private:
    Application();
    void post(const char* name);

    std::weak_ptr<Window> m_keyWindow;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::shared_ptr<UrlOpener> m_opener;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::function<void(int)> m_terminator;
    long m_badge = 0;
    bool m_statusBarHidden = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    bool m_idleTimerDisabled = false;
    ApplicationState m_state = ApplicationState::Inactive;
};

} // namespace portico::ui
