// What the running application does with incoming addresses, push notifications and the moves
// between foreground and background.
#include "app/AppDelegate.h"
#include "app/PushPayload.h"

#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "web/SecondaryPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;

// The delegate with a window whose root presents, the URL types of a customer's Info.plist and a
// secondary page maker that records what it was asked to open ("address|title").
class ApplicationEventsTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_dir = portico::testing::makeTempFolder("events");
        std::filesystem::create_directories(m_dir + "/bundle");
        fnd::Paths::setHome(m_dir + "/home");
        const Value info = {
            {"CFBundleIdentifier", "com.example.events"},
            {"CFBundleName", "Events"},
            {"CFBundleURLTypes",
             Value::array(
                 {Value{{"CFBundleURLName", "QZMUrlScheme"}, {"CFBundleURLSchemes", {"shopapp"}}},
                  Value{{"CFBundleURLName", "H5WXPayScheme"}, {"CFBundleURLSchemes", {"shoppay"}}}})}};
        ASSERT_TRUE(fnd::plist::writeXmlFile(m_dir + "/bundle/Info.plist", info).ok());
        fnd::Bundle::setMain(m_dir + "/bundle");
        portico::testing::installSettings({{"MainUrl", "https://shop.example.com/"}});
        SecondaryPage::setMaker([this](const SecondaryPageRequest& request) {
            pages.push_back(request.beginUrl + "|" + request.title);
            return std::make_shared<ui::ViewController>();
        });
        auto& app = AppDelegate::shareInstance();
        app.window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        m_root = std::make_shared<ui::ViewController>();
        app.window->setRootViewController(m_root);
        app.window->makeKeyAndVisible();
    }
    void TearDown() override {
        AppDelegate::shareInstance().window->setRootViewController(nullptr);
        std::filesystem::remove_all(m_dir);
        PorticoTest::TearDown();
    }

    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(m_root->presentedViewController());
    }
    static long spoken() {
        const auto calls = sdk::recordedCalls();
        return std::count(calls.begin(), calls.end(), "QCloudTTSEngine.speak");
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::string m_dir;
    std::shared_ptr<ui::ViewController> m_root;
    std::vector<std::string> pages;
};

TEST_F(ApplicationEventsTest, IncomingUrlTable) {
    struct Case {
        std::string url;
        bool taken;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"shopapp://url=https://shop.example.com/a?b=1", true, {"https://shop.example.com/a?b=1|"}},
        // Only the first prefix is cut; the rest is the link.
        {"shopapp://url=https://x.example/p?next=shopapp://url=y",
         true,
         {"https://x.example/p?next=shopapp://url=y|"}},
        {"shopapp://url=", true, {}},
        {"shopapp://url=javascript:alert(1)", true, {}},
        {"shopapp://url=file:///etc/passwd", true, {}},
        {"shopapp://url=data:text/html,hi", true, {}},
        {"SHOPAPP://url=https://shop.example.com/", false, {}},
        {"shopapp://https://shop.example.com/", false, {}},
        {"other://url=https://shop.example.com/", false, {}},
    };
    // Addresses reach the delegate through the application, as the desktop hands them over.
    AppDelegate::shareInstance().receiveApplicationEvents(ui::Application::sharedApplication());
    for (const auto& c : cases) {
        pages.clear();
        EXPECT_EQ(ui::Application::sharedApplication().handleIncomingURL(c.url), c.taken) << c.url;
        EXPECT_EQ(pages, c.opened) << c.url;
        m_root->dismissViewController(ui::Animated::No);
    }
}

TEST_F(ApplicationEventsTest, PaymentReturnReloadsTheStoredWebView) {
    auto& app = AppDelegate::shareInstance();
    // Without a stored web view the address is taken and nothing loads.
    EXPECT_TRUE(app.handleOpenURL("shoppay://https://pay.example.com/done"));
    auto web = std::make_shared<webview::WebView>(ui::Rect{0, 0, 100, 100});
    app.webview = web;
    auto* engine = webview::testing::FakeEngine::of(*web);
    ASSERT_TRUE(engine);
    struct Case {
        std::string url;
        std::string loaded; // empty: nothing loads
    };
    const Case cases[] = {
        // Only the leading prefix goes; the page's own address keeps what it carries.
        {"shoppay://https://pay.example.com/done?r=shoppay://x",
         "https://pay.example.com/done?r=shoppay://x"},
        {"shoppay://javascript:alert(1)", ""},
        {"shoppay://file:///etc/passwd", ""},
    };
    for (const auto& c : cases) {
        engine->loadedRequests.clear();
        EXPECT_TRUE(app.handleOpenURL(c.url)) << c.url;
        std::vector<std::string> loaded;
        for (const auto& request : engine->loadedRequests)
            loaded.push_back(request.URL);
        EXPECT_EQ(loaded, c.loaded.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.loaded})
            << c.url;
    }
    // Once the web view is gone the return is still taken.
    web.reset();
    EXPECT_TRUE(app.handleOpenURL("shoppay://https://pay.example.com/done"));
    EXPECT_TRUE(pages.empty());
}

TEST_F(ApplicationEventsTest, PushTable) {
    portico::testing::installSettings(
        {{"MainUrl", "https://shop.example.com/"}, {"isTTSvoice", "1"}, {"isPushToAudio", "1"}});
    auto& app = AppDelegate::shareInstance();
    app.qcloudTTSObj2 = std::make_unique<sdk::QCloudTTSEngine>(1, "", "");
    sdk::QCloudTTSEngine::setSink([](const std::string&, const std::vector<short>&, int) {});
    const Value page = {{"aps", {{"alert", {{"title", "上新"}, {"body", "新品到了"}}}}},
                        {"type", "2"},
                        {"url", "https://shop.example.com/new"}};
    int completions = 0;
    auto done = [&] { ++completions; };

    // Active, type 2: the body is spoken, then an alert with "取消" and "查看"; "查看" speaks again and
    // opens the page with the alert's title.
    app.didReceiveRemoteNotification(page, ui::ApplicationState::Active, done);
    EXPECT_EQ(spoken(), 1);
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "上新");
    EXPECT_EQ(shown->message(), "新品到了");
    ASSERT_EQ(shown->actions().size(), 2u);
    EXPECT_EQ(shown->actions()[0]->title, "取消");
    EXPECT_EQ(shown->actions()[0]->style, ui::AlertActionStyle::Cancel);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(shown->tapAction("查看"));
    m_scheduler->runPending();
    EXPECT_EQ(pages, std::vector<std::string>{"https://shop.example.com/new|上新"});
    EXPECT_EQ(spoken(), 2);
    m_root->dismissViewController(ui::Animated::No);

    // Inactive (opened from the notification list): the page at once, no alert.
    pages.clear();
    app.didReceiveRemoteNotification(page, ui::ApplicationState::Inactive, done);
    EXPECT_EQ(pages, std::vector<std::string>{"https://shop.example.com/new|上新"});
    EXPECT_FALSE(alert());
    m_root->dismissViewController(ui::Animated::No);

    // "alert" as plain text with another type: nothing spoken, nothing shown; a type 2 whose address
    // is a script opens nothing.
    pages.clear();
    const long before = spoken();
    Value plain = page;
    plain["aps"]["alert"] = "text";
    plain["type"] = "1";
    app.didReceiveRemoteNotification(plain, ui::ApplicationState::Active, done);
    app.didReceiveRemoteNotification(plain, ui::ApplicationState::Background, done);
    Value script = page;
    script["url"] = "javascript:alert(1)";
    app.didReceiveRemoteNotification(script, ui::ApplicationState::Inactive, done);
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(alert());
    EXPECT_EQ(spoken(), before + 1); // the script notification's body only
    EXPECT_EQ(completions, 5);
    sdk::QCloudTTSEngine::setSink({});
}

TEST_F(ApplicationEventsTest, PushPayloadFromTheDesktop) {
    std::vector<std::string> shown;
    auto notify = [&](const std::string& title, const std::string& body) {
        shown.push_back(title + "|" + body);
    };
    // Not a dictionary: an error, nothing delivered.
    for (const char* bad : {"", "{", "[1]", "\"text\""})
        EXPECT_FALSE(deliverPushPayload(bad, notify).ok()) << bad;
    // Too deep or too long for any notification: refused before it is parsed (150,000 levels in
    // 300 KB overflowed the parser's stack).
    std::string deepDictionary;
    for (int i = 0; i < 150000; ++i)
        deepDictionary += "{\"a\":";
    deepDictionary += "1" + std::string(150000, '}');
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"150,000 levels of dictionaries", deepDictionary},
        {"150,000 levels of lists in a dictionary",
         "{\"aps\":" + std::string(150000, '[') + std::string(150000, ']') + "}"},
        {"33 levels", "{\"a\":" + std::string(32, '[') + "1" + std::string(32, ']') + "}"},
        {"over 64 KB", R"({"aps":{"alert":{"body":")" + std::string(70000, 'x') + R"("}}})"},
    };
    for (const auto& [what, payload] : refused)
        EXPECT_FALSE(deliverPushPayload(payload, notify).ok()) << what;
    EXPECT_TRUE(shown.empty());
    // Brackets inside texts are no nesting.
    EXPECT_EQ(fnd::jsonNestingDepth(R"({"a":"[[[{{{\"[[","b":[{}]})"), 3);
    // Not active: the desktop notification (the application's name without a title) and the page.
    ASSERT_TRUE(deliverPushPayload(
                    R"({"aps":{"alert":{"body":"b"}},"type":"2","url":"https://shop.example.com/p"})", notify)
                    .ok());
    EXPECT_EQ(shown, std::vector<std::string>{"Events|b"});
    EXPECT_EQ(pages, std::vector<std::string>{"https://shop.example.com/p|"});
    m_root->dismissViewController(ui::Animated::No);
    // Active: the alert only.
    ui::Application::sharedApplication().becomeActive();
    ASSERT_TRUE(deliverPushPayload(
                    R"({"aps":{"alert":"text"},"type":"2","url":"https://shop.example.com/p"})", notify)
                    .ok());
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(alert());
}

TEST_F(ApplicationEventsTest, BrightnessRampsInAHundredStepsAndStopsWhenResigning) {
    auto& app = AppDelegate::shareInstance();
    auto& screen = ui::Screen::mainScreen();
    screen.setBrightness(0.2);
    app.appBrightness = 0.8f;
    app.preserveAppB = true;
    app.applicationDidBecomeActive();
    EXPECT_NEAR(screen.brightness(), 0.206, 1e-6);
    m_scheduler->advance(static_cast<double>(0.01f) * 99);
    EXPECT_NEAR(screen.brightness(), 0.8, 1e-6);
    EXPECT_NE(app.timer, 0u);
    m_scheduler->advance(static_cast<double>(0.01f));
    EXPECT_EQ(app.timer, 0u);
    EXPECT_NEAR(screen.brightness(), 0.8, 1e-6);

    // Resigning during the ramp stops it and gives the device its brightness back.
    screen.setBrightness(0.3);
    app.applicationDidBecomeActive();
    m_scheduler->advance(0.1);
    app.applicationWillResignActive();
    EXPECT_EQ(app.timer, 0u);
    EXPECT_NEAR(screen.brightness(), 0.3, 1e-6);
    m_scheduler->advance(1);
    EXPECT_NEAR(screen.brightness(), 0.3, 1e-6);
}

TEST_F(ApplicationEventsTest, ForegroundMovesClearTheBadgeAndMoveTheChatService) {
    auto& application = ui::Application::sharedApplication();
    AppDelegate::shareInstance().receiveApplicationEvents(application);
    application.becomeActive();
    application.setApplicationIconBadgeNumber(3);
    application.enterBackground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    application.setApplicationIconBadgeNumber(2);
    application.enterForeground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    std::vector<std::string> chat;
    for (const auto& call : sdk::recordedCalls())
        if (call.rfind("MQManager.", 0) == 0) chat.push_back(call);
    EXPECT_EQ(chat,
              (std::vector<std::string>{"MQManager.closeMeiqiaService", "MQManager.openMeiqiaService"}));
    EXPECT_EQ(AppDelegate::supportedInterfaceOrientationsForWindow(), 30u);
}

} // namespace
} // namespace portico
