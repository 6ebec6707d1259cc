#include "DemoAppTest.h"

#include "app/Launch.h"

#include "app/SliderViewController.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/DemoSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "support/MainLoop.h"

#include <cstdlib>
#include <filesystem>

namespace portico::testing {

void DemoAppTest::SetUp() {
    PorticoTest::SetUp();
    m_home = portico::testing::makeTempFolder("app-it");
    fnd::Paths::setHome(m_home);
    fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));
    ASSERT_TRUE(m_server.mount("/", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"));
    ASSERT_TRUE(m_server.start());
    // The demo bundle's own settings, deciphered with its key, with the site on this server and
    // without the launch covers over the main page.
    fnd::Value settings = GetPlist::getDicWithPlist();
    ASSERT_TRUE(settings.is_object()) << "the demo bundle's settings did not load";
    m_settings = withoutLaunchCovers(onServer(settings, m_server.url("")));
    installSettings(m_settings);
}

void DemoAppTest::addSettings(const fnd::Value& extra) {
    for (const auto& [key, value] : extra.items())
        m_settings[key] = value;
    installSettings(m_settings);
}

void DemoAppTest::TearDown() {
    // The server's handlers and logger may use the fixture's members: it stops while they all live.
    m_server.stop();
    m_host.reset();
    if (auto& window = AppDelegate::shareInstance().window) window->setRootViewController(nullptr);
    m_window.reset();
    std::filesystem::remove_all(m_home);
    PorticoTest::TearDown();
}

bool DemoAppTest::start() {
    m_window = std::make_shared<ui::Window>();
    m_host = std::make_unique<gtk::WindowHost>(m_window);
    // As the program does: the bridge's handlers plugged, then the delegate's start in the window.
    if (!launchApplication(LaunchOptions{}, m_window).ok() || !AppDelegate::shareInstance().window)
        return false;
    m_host->present();
    return true;
}

std::shared_ptr<ViewController> DemoAppTest::homeScreen() {
    auto slider = SliderViewController::sharedSliderController();
    auto tabs = slider ? std::dynamic_pointer_cast<GXViewController>(slider->MainVC) : nullptr;
    auto home =
        tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
    return home ? std::dynamic_pointer_cast<ViewController>(home->topViewController()) : nullptr;
}

std::shared_ptr<ViewController> DemoAppTest::startOnMainScreen() {
    if (!start()) return nullptr;
    auto screen = homeScreen();
    if (!screen) return nullptr;
    auto web = screen->myWebView()->myWebView();
    const std::string mainUrl = m_server.url("/index.html");
    if (!support::spinUntil([&] { return web->URL() == mainUrl && !web->isLoading(); },
                            std::chrono::seconds(30)))
        return nullptr;
    return screen;
}

std::shared_ptr<webview::WebView> DemoAppTest::startOnMainPage() {
    auto screen = startOnMainScreen();
    return screen ? screen->myWebView()->myWebView() : nullptr;
}

fnd::Value DemoAppTest::evaluate(webview::WebView& web, const std::string& script) {
    auto result = support::awaitAnswer<fnd::Result<fnd::Value>>(
        [&](auto done) { web.evaluateJavaScript(script, done); }, std::chrono::seconds(10));
    if (!result || !result->ok()) return fnd::Value();
    return **result;
}

void DemoAppTest::post(webview::WebView& web, fnd::Value body) {
    body["callbackMethod"] = "gotIt";
    evaluate(web, "window.answers = [];"
                  "window.gotIt = function (a) { window.answers.push(String(a)); };"
                  "QZMJSBridge(" +
                      body.dump() + "); 1");
}

std::optional<std::string> DemoAppTest::firstAnswer(webview::WebView& web, std::chrono::seconds wait) {
    if (!support::spinUntil([&] { return evaluate(web, "window.answers.length").get<int>() > 0; }, wait))
        return std::nullopt;
    return evaluate(web, "window.answers[0]").get<std::string>();
}

std::shared_ptr<ui::ViewController> DemoAppTest::topScreen() {
    auto window = ui::Application::sharedApplication().keyWindow();
    auto screen = window ? window->rootViewController() : nullptr;
    while (screen && screen->presentedViewController())
        screen = screen->presentedViewController();
    return screen;
}

} // namespace portico::testing
