// The application delegate: the one object that receives the application's lifecycle and holds the
// state shared across the frame. Its start-up builds the window with the root container, the side
// menu and the main page, and starts the services the settings enable. (The settings themselves
// belong to the settings store, GetPlist.)
//
// Threads: created and used on the main thread.
#pragma once

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SpeechService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "commands/AppDelegateState.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

class AppDelegate : public AppDelegateState {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The shared application's delegate, created on first use.
    static AppDelegate& shareInstance();

    // --- Shared properties ---
    // The one window; its root is the root container. A host may hand in its window before the
    // start-up; otherwise the start-up makes one the size of the main screen.
    std::shared_ptr<ui::Window> window;
    double autoSizeScaleW = 1.0;
    double autoSizeScaleH = 1.0;
    float appBrightness = 0;                 // the brightness a page asked for
    bool preserveAppB = false;               // a page's own brightness holds
    bool AudioPlayBG = false;                // background audio
    std::weak_ptr<webview::WebView> webview; // receives payment-return addresses
    std::unique_ptr<sdk::QCloudTTSEngine> qcloudTTSObj2;
    float deviceBrightness = 0;

    // --- Set by pages (AppDelegateState) ---
    void setAppBrightness(float brightness) override { appBrightness = brightness; }
    void setPreserveAppB(bool preserve) override { preserveAppB = preserve; }
    void setAudioPlayBG(bool play) override { AudioPlayBG = play; }

    // The start-up sequence (application:didFinishLaunchingWithOptions:); always answers true.
    bool application(ui::Application& application, const fnd::Value& didFinishLaunchingWithOptions);

    void setLeftView();
    void readPrimitive();
    void initAutoScaleSize();
    double autoScaleW(double length) const { return length * autoSizeScaleW; }
    double autoScaleH(double length) const { return length * autoSizeScaleH; }
    void setJSPUSH(const fnd::Value& launchOptions);
    void initCustomerService();
    void initMeiqia();
    static void UMShareSet();
    void getADHost();
    void getAppOpenNum();

    // --- Events of the running application (AppDelegateEvents.cpp) ---
    // Makes this delegate the application's: lifecycle moves and incoming addresses reach the
    // methods below. The start-up does this last.
    void receiveApplicationEvents(ui::Application& application);
    // An address another program opened in this one: the own scheme's link ("<scheme>://url=<link>")
    // opens in the secondary web page, the payment return reloads the stored web view. True when a
    // step took it.
    bool handleOpenURL(const std::string& url);
    bool qzmOpenUrl(const std::string& url);
    bool MYheCallbackULR(const std::string& url);
    // A delivered push notification (its user info) in the given application state; the completion,
    // when given, is always called.
    void didReceiveRemoteNotification(const fnd::Value& userInfo, ui::ApplicationState state,
                                      const std::function<void()>& completion = {});
    void coustormAlertViewWithUserInfo(const fnd::Value& userInfo);
    void StartIflyMSCwithLanguage(const std::string& text);
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // One step of the brightness ramp (100 steps of 0.01 s from the device's brightness to the page's).
    void timerFire();
    static ui::OrientationMask supportedInterfaceOrientationsForWindow();
    fnd::Scheduler::TimerId timer = 0;
    int times = 0;

private:
    void openSecondaryPage(const std::string& url, const std::string& title);
    void startBrightnessRamp();
    void stopBrightnessRamp();
};

namespace testing {
// Drops the shared delegate; the next shareInstance() creates a fresh one.
void resetAppDelegate();
} // namespace testing

} // namespace portico
