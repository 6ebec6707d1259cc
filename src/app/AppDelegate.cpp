#include "app/AppDelegate.h"

#include "accounts/AccountsShareServices.h"

#include "app/LaunchReport.h"
#include "app/LaunchSteps.h"
#include "app/SliderViewController.h"
#include "app/SliderViewControllerTables.h"
#include "core/AdBlockList.h"
#include "core/AutoScale.h"
#include "core/KeyChainStore.h"
#include "core/LaunchCounter.h"
#include "core/ReadUrlScheme.h"
#include "core/helpers/ViewHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/AdSdks.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/ChatService.h"
#include "platform/sdk/PushService.h"
#include "platform/sdk/SocialClients.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebsiteDataStore.h"
#include "services/DeviceServices.h"
#include "services/face/NetAccessModel.h"
#include "settings/SettingsReaders.h"
#include "shell/AboutViewController.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "shell/PrimitiveTool.h"
#include "web/QRCodeResultController.h"
#include "web/ScreenServices.h"
#include "web/ViewController.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace portico {

namespace {
std::mutex g_delegateLock;
std::unique_ptr<AppDelegate> g_delegate;
std::atomic<AppDelegate*> g_current{nullptr};
} // namespace

AppDelegate::AppDelegate() {
    AppDelegateState::setShared(this);
}

AppDelegate::~AppDelegate() {
    if (AppDelegateState::shared() == this) AppDelegateState::setShared(nullptr);
}

AppDelegate& AppDelegate::shareInstance() {
    if (AppDelegate* current = g_current.load(std::memory_order_acquire)) return *current;
    std::lock_guard lock(g_delegateLock);
    if (!g_delegate) {
        g_delegate = std::make_unique<AppDelegate>();
        g_current.store(g_delegate.get(), std::memory_order_release);
    }
    return *g_delegate;
}

namespace {

// What the web page screens reach above their layer: native-page links, the about page, the
// payment's return window and the secondary page.
void plugScreenServices() {
    PrimitiveTool::plugIntoScreens();
    AboutViewController::plugIn();
    ScreenServices::shared().setPaymentWindow = [](std::weak_ptr<webview::WebView> window) {
        AppDelegate::shareInstance().webview = std::move(window);
    };
    QRCodeResultController::plugIn();
    AccountsShareServices::plug();
    plugDeviceServices();
}

} // namespace

bool AppDelegate::application(ui::Application& application, const fnd::Value& didFinishLaunchingWithOptions) {
    // The settings load with this first lookup. The local-resource routing is the web container's own
    // scheme handler; WebKitGTK has no engine-wide custom-protocol switch to turn on.
    if (settingOn("isReadResource")) log::debug("startup", "local resources are served by the web container");
    // The engine keeps cookies and site data in the app home (cookie file mode 0600), so sessions
    // persist without copying cookies into the user defaults.
    webview::WebsiteDataStore::setDefaultLibraryDirectory(fnd::Paths::library());
    KeyChainStore::saveFirstLoad();
    // Without the bundle's load-failure page a page that cannot load stays blank: said once here.
    if (!ViewController::readLoadFail())
        log::warn("startup", "the bundle has no load-failure page (LoadFail/index.html): a page that "
                             "fails to load stays blank");
    if (settingOn("isOpenMeiQiaSdk")) initCustomerService();
    // The page's brightness starts as the device's; background audio as configured.
    deviceBrightness = static_cast<float>(ui::Screen::mainScreen().brightness());
    appBrightness = deviceBrightness;
    preserveAppB = false;
    AudioPlayBG = settingOn("isAudioSwitch");
    // Screens without rotation rules of their own follow the Info.plist's.
    ViewControllerRotation::installAsDefault();
    // An Info.plist without portrait: the status bar hides and turns to landscape left.
    bool portrait = false;
    if (const fnd::Value* list =
            fnd::Bundle::main().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
        list && list->is_array()) {
        for (const auto& entry : *list)
            if (entry.is_string() && entry.get<std::string>() == "UIInterfaceOrientationPortrait")
                portrait = true;
    }
    if (!portrait) {
        application.setStatusBarHidden(true);
        application.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    }
    // A start clears the badge.
    application.setApplicationIconBadgeNumber(0);
    sdk::JPUSHService::resetBadge();
    // Status bar text: light when configured "0", else dark where the system has it.
    if (settingText("controlStatusBarStyle") == "0") {
        application.setStatusBarStyle(ui::StatusBarStyle::LightContent);
    } else if (fnd::floatValue(ui::Device::currentDevice().systemVersion) >= 13.0) {
        application.setStatusBarStyle(ui::StatusBarStyle::DarkContent);
    } else {
        application.setStatusBarStyle(ui::StatusBarStyle::Default);
    }
    // The version check runs again in this launch.
    fnd::UserDefaults::standardUserDefaults().setBool("checkVersion", false);
    // Native-page links, the design scale, the launch steps and the red-packet report, then the
    // window with the root container and its pages.
    readPrimitive();
    plugScreenServices();
    initAutoScaleSize();
    installLaunchSteps();
    installLaunchReport();
    setLeftView();
    // Advertising SDKs.
    if (settingOn("isOpenCsjAd")) sdk::BUAdSDKManager::setAppID(settingText("csjad_app_id"));
    if (settingOn("isOpenTxAd") && sdk::GDTSDKConfig::registerAppId(settingText("tx_ylh_app_id")))
        log::info("startup", "注册成功");
    // Push and speech.
    if (settingInt("is_push_message") != 0) setJSPUSH(didFinishLaunchingWithOptions);
    if (settingOn("isTTSvoice"))
        qcloudTTSObj2 = std::make_unique<sdk::QCloudTTSEngine>(
            settingInt("tx_tts_app_id"), settingText("tx_tts_secret_id"), settingText("tx_tts_secret_key"));
    // Sharing clients register off the main queue; the ad-block list is fetched.
    fnd::Scheduler::main().global([] { UMShareSet(); });
    getADHost();
    // Analytics.
    sdk::UMConfigure::initWithAppkey(settingText("UM_APPKEY_ios"), "");
    sdk::BaiduMobStat::startWithAppId(settingText("BAIDU_STAT_KEY_ios"));
    if (settingOn("isTodayOpenNumber")) getAppOpenNum();
    // Face liveness needs its access token early.
    if (settingOn("isFaceLiveness")) {
        NetAccessModel::sharedInstance().getAccessTokenWithAK(settingText("baidu_face_api_key"),
                                                              settingText("baidu_face_secret_key"));
    }
    receiveApplicationEvents(application);
    return true;
}

void AppDelegate::readPrimitive() {
    auto& patterns = PrimitiveTool::shareInstance().primitiveMuArray();
    for (const char* key :
         {"nativeMainMatchUrl", "nativeListMatchUrl", "nativeMemberMatchUrl", "nativeLinkageMatchUrl"}) {
        const fnd::Value value = setting(key);
        if (!value.is_string()) continue;
        if (auto cut = PrimitiveTool::stringInterceptLink(value.get<std::string>())) patterns.push_back(*cut);
    }
}

void AppDelegate::initAutoScaleSize() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    const AutoScale scale = AutoScale::forScreen(bounds.width(), bounds.height());
    AutoScale::setCurrent(scale);
    autoSizeScaleW = scale.w;
    autoSizeScaleH = scale.h;
}

void AppDelegate::setLeftView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    if (!window) window = std::make_shared<ui::Window>(bounds);
    window->setBackgroundColor(ui::Color::whiteColor());
    // The root container with the side menu page.
    auto slider = SliderViewController::sharedSliderController();
    auto menu = std::make_shared<LeftViewController>();
    slider->LeftVC = menu;
    slider->canShowLeft = settingInt("is_left_menu") != 0;
    // The main page: the tab bar with tabs, else one web page screen at the main address.
    if (settingOn("is_bottom_menu")) {
        slider->MainVC = std::make_shared<GXViewController>();
    } else {
        slider->MainVC = portico::ViewController::makeFromSettings(settingText("MainUrl"));
    }
    // The menu's look (its type from "Slidertype").
    const SliderLook look =
        SliderLook::forSliderType(settingInt("Slidertype"), bounds.width(), bounds.height());
    slider->LeftSContentOffset = look.LeftSContentOffset;
    slider->LeftSContentScale = look.LeftSContentScale;
    slider->LeftContentViewSContentOffset = look.LeftContentViewSContentOffset;
    slider->style = look.style;
    slider->LeftSJudgeOffset = look.LeftSJudgeOffset;
    menu->style = look.menuStyle;
    menu->contenViewWidth = look.contenViewWidth;
    // The menu's pose; the block holds the menu and reads the container weakly.
    std::weak_ptr<SliderViewController> weakSlider = slider;
    slider->changeLeftView = [menu, weakSlider](double scale, double offset) {
        auto container = weakSlider.lock();
        if (!container) return;
        if (container->style != 0)
            menu->view()->setBackgroundColor(
                ui::Color::white(0, menuBackdropAlpha(offset, container->LeftContentViewSContentOffset)));
        menu->contentView()->setTransform(ui::AffineTransform::makeTranslation(offset, 0).concat(
            ui::AffineTransform::makeScale(scale, scale)));
        menu->setContentViewX(offset);
    };
    window->setRootViewController(slider);
    window->makeKeyAndVisible();
}

void AppDelegate::setJSPUSH(const fnd::Value& launchOptions) {
    sdk::JPUSHService::registerForRemoteNotificationConfig(7);
    sdk::JPUSHService::setupWithOption(launchOptions, settingText("JpushAppkey"), "channel",
                                       settingInt("isProduction") != 0);
}

void AppDelegate::initCustomerService() {
    initMeiqia();
}

void AppDelegate::initMeiqia() {
    sdk::MQManager::initWithAppkey(settingText("meiqia_app_key"),
                                   [](const std::string&, const std::optional<fnd::Error>& error) {
                                       if (error)
                                           log::info("startup", "chat service: " + error->message);
                                       else
                                           log::info("startup", "chat service started");
                                   });
}

void AppDelegate::UMShareSet() {
    sdk::WeiboSDK::enableDebugMode(true);
    sdk::WeiboSDK::registerApp(ReadUrlScheme::getWBID().value_or(""));
    sdk::WXApi::registerApp(ReadUrlScheme::getWXID().value_or(""), settingText("isuniversalLink"));
    sdk::TencentOAuth::initWithAppId(ReadUrlScheme::getQQID().value_or(""));
}

void AppDelegate::getADHost() {
    AdBlockList::getADHost();
}

void AppDelegate::getAppOpenNum() {
    LaunchCounter::getAppOpenNum();
}

namespace testing {
void resetAppDelegate() {
    std::lock_guard lock(g_delegateLock);
    g_current.store(nullptr, std::memory_order_release);
    g_delegate.reset();
}
} // namespace testing

} // namespace portico
