/*
 * Returns process-wide state to its starting point by running each module's own reset in one fixed
 * sequence. A single hook lets the test program add a step for its web engine: setEngineReset
 * stores it, and resetAll runs it after the app, SDK and cookie resets but before those of ui and
 * fnd. resetAll leaves the hook itself in place, so setting it once covers every later call.
 */
#include "helpers/PorticoTest.h"

#include "accounts/IAPManager.h"
#include "accounts/OXLogin.h"
#include "accounts/QQLoginAndShare.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "app/AppDelegate.h"
#include "app/LaunchFlow.h"
#include "app/SliderViewController.h"
#include "bridge/BridgeCommandTable.h"
#include "core/AutoScale.h"
#include "core/GetCSSManager.h"
#include "core/ImageLoader.h"
#include "core/MakerService.h"
#include "core/UserManager.h"
#include "pages/NativePageRoutes.h"
#include "platform/device/Clipboard.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/net/CookieJar.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/sdk/SdkScript.h"
#include "platform/sdk/SocialClients.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/DeviceServices.h"
#include "services/LCDownloadManager.h"
#include "services/face/LivingConfigModel.h"
#include "services/face/NetAccessModel.h"
#include "settings/GetPlist.h"
#include "shell/PrimitiveTool.h"
#include "shell/ShareServices.h"
#include "web/BarCodeScanner.h"
#include "web/ScreenServices.h"
#include "web/SecondaryPage.h"
#include "web/WKCookieSyncManager.h"

namespace portico::testing {

namespace {
// Returns a reference, so setEngineReset can assign through it. The static is built on first use,
// so it does not depend on initialization order between source files.
std::function<void()>& engineReset() {
    static std::function<void()> reset;
    return reset;
}
} // namespace

// Replaces the earlier hook; an empty function removes the step.
void setEngineReset(std::function<void()> reset) {
    engineReset() = std::move(reset);
}

void resetAll() {
    resetAppDelegate();
    resetSliderViewController();
    resetLaunchFlow();
    resetPrimitiveTool();
    resetNativePageRoutes();
    resetImageLoader();
    resetSecondaryPage();
    resetBarCodeScanner();
    ShareServices::setShared(nullptr);
    MakerService::setServiceHost({});
    AutoScale::setCurrent(std::nullopt);
    device::Clipboard::install(nullptr);
    resetDownloads();
    resetDeviceServices();
    resetWKCookieSyncManager();
    resetUserManager();
    resetGetCSSManager();
    resetBridgeCommandTable();
    resetScreenServices();
    resetSettings();
    sdk::testing::resetCalls();
    sdk::testing::resetScript();
    sdk::testing::resetSocialClients();
    testing::resetWXLoginAndShare();
    testing::resetIAPManager();
    testing::resetOXLogin();
    testing::resetWBLoginAndShare();
    testing::resetQQLoginAndShare();
    sdk::resetFaceManagers();
    resetNetAccessModel();
    resetLivingConfigModel();
    net::testing::resetCookieJar();
    // The first call fetches the hook and the second pair of parentheses runs it. The test is
    // needed because calling an empty std::function throws.
    if (engineReset()) engineReset()();
    ui::testing::reset();
    fnd::testing::reset();
}

} // namespace portico::testing
