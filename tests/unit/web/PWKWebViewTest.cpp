/*
 * Tests the container that stacks web views, from its set-up through navigation, bridge messages
 * and answers to extra windows and swipes. A container test installs settings, creates the
 * container, feeds events into the fake engine and then looks at what came out: requests, scripts,
 * alerts, titles or views. Work that the container queues or animates happens when the virtual
 * clock is advanced or its pending work is run, so the place of those calls is part of what is
 * tested. Settings, main bundle, swipe switch and video player factory are shared by the whole
 * program, so they are set before the step that depends on them. Plain table tests cover the
 * static functions for the user agent and the swipe decisions, which need no container.
 */
#include "web/PWKWebView.h"
#include "helpers/TempFolder.h"

#include "app/SliderViewController.h"
#include "bridge/BridgeCommandTable.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "web/JSSDKManager.h"
#include "web/WebImgBrowse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace portico {
namespace {

using fnd::Value;
using webview::testing::FakeEngine;

// A delegate without a view. It numbers the titles it hands out and notes those it is given, so a
// test can follow one title from the moment it was asked for to the moment it is put back.
class RecordingScreen : public PWKWebViewDelegate {
public:
    // The answers run "title 0", "title 1" and so on; the number tells which request a kept title
    // came from.
    std::optional<std::string> webViewTitle() override { return "title " + std::to_string(titlesAsked++); }
    void setVCTitle(const std::optional<std::string>& title) override { titlesSet.push_back(title); }
    void webViewDidStartLoad(PWKWebView&) override { ++starts; }
    int titlesAsked = 0;
    int starts = 0;
    std::vector<std::optional<std::string>> titlesSet;
};

// Fixture with a main bundle of its own in a temporary folder, so a test decides which scripts and
// local pages exist. Unlike a test with a screen, make() gives a container outside any window;
// tests that need alerts or touches put it into one.
class PWKWebViewTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        keychain.emplace();
        bundleDir = portico::testing::makeTempFolder("pwk");
        // Each script file holds a short marker, by which the tests recognise the script and its
        // place among those installed.
        write("plz.js", "/*plz*/");
        write("add_js_css.js", "/*add_js_css*/");
        write("video_play_messenger.js", "/*video*/");
        // The files are written before the folder becomes the main bundle, and a plain set of
        // settings follows, so a test that installs none still has a main address.
        fnd::Bundle::setMain(bundleDir);
        install({});
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, before the base fixture ends.
        keychain.reset();
        std::filesystem::remove_all(bundleDir);
        PorticoTest::TearDown();
    }

    // Missing folders on the way are created, so "LocalResource/page.html" works as a name. A
    // failed write ends just this helper and marks the test as failed.
    void write(const std::string& name, const std::string& text) {
        auto path = bundleDir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(fnd::writeFileAtomically(path, text).ok());
    }
    static void install(Value extra) {
        // The device identifier gate is open by default; the test of closed gates sets it to "0".
        // Values in extra win over these, and anything that is not an object leaves them as they
        // are.
        Value settings = {{"MainUrl", "https://shop.example.com/index.html"}, {"JSControlDeviceID", "1"}};
        if (extra.is_object()) settings.update(extra);
        portico::testing::installSettings(settings);
    }
    // Takes a web view and not the container, because the windows of one container have separate
    // engines with their own counts and requests.
    static FakeEngine& engine(const std::shared_ptr<webview::WebView>& webView) {
        return *FakeEngine::of(*webView);
    }

    // The delegate is set before the first layout, so it is already there for anything the layout
    // sets off. Tests that change settings must install them before this call.
    std::shared_ptr<PWKWebView> make() {
        auto container = PWKWebView::create({0, 0, 375, 600});
        container->setDelegate(screen);
        container->layoutIfNeeded();
        return container;
    }

    fnd::testing::ScopedVirtualScheduler scheduler;
    // Optional, so that it can begin after the base SetUp and end before the base TearDown; a
    // plain member would outlive both.
    std::optional<fnd::testing::ScopedMemoryKeychain> keychain;
    std::string bundleDir;
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
};

// A navigation in a frame the engine names (or cannot name) as it decides.
webview::NavigationAction frameNavigation(const std::string& url, bool mainFrame, bool known) {
    webview::NavigationAction action;
    action.request = webview::URLRequest(url);
    action.navigationType = webview::NavigationType::LinkActivated;
    // The frame is optional in an action, so it has to be filled before its fields are set.
    action.targetFrame = webview::FrameInfo{};
    action.targetFrame->isMainFrame = mainFrame;
    // With known false the engine cannot say which frame it is, and the value of isMainFrame means
    // nothing.
    action.targetFrame->isMainFrameKnown = known;
    return action;
}

// No queued work is run in this test: scripts, handlers and agent must be there as soon as the
// container has been made and laid out.
TEST_F(PWKWebViewTest, ANewContainerHasItsWindowScriptsHandlersAndAgentBeforeTheFirstLoad) {
    auto container = make();
    ASSERT_EQ(container->webArray().size(), 1u);
    auto window = container->myWebView();
    auto& fake = engine(window);
    EXPECT_EQ(fake.handlerNames, (std::vector<std::string>{"ATagNewWindows", "VideoIsPlaying", "browseImg",
                                                           "local_tevlan_obj"}));

    // The image-click hook (private world), then the bridge's scripts in their order: the
    // messageHandlers relay, support script, bridge function (start), bridge function (end),
    // page-show hook, style script; no video script while "interceptVideo" is off.
    const auto& scripts = window->userContentController().userScripts();
    // One hook for image clicks and six scripts of the bridge. The order matters, as later scripts
    // may build on earlier ones in the same page.
    ASSERT_EQ(scripts.size(), 7u);
    EXPECT_EQ(scripts[0].source, WebImgBrowse::imageClickScript());
    EXPECT_EQ(scripts[0].world, webview::ContentWorld::Bridge);
    EXPECT_EQ(scripts[1].source, JSSDKManager::messageHandlersScript());
    EXPECT_EQ(scripts[2].source, "/*plz*/");
    // The same source goes in twice, at the start and at the end of the document; the injection
    // time is what tells the two apart.
    EXPECT_EQ(scripts[3].source, JSSDKManager::bridgeFunctionScript());
    EXPECT_EQ(scripts[3].injectionTime, webview::UserScriptInjectionTime::AtDocumentStart);
    EXPECT_EQ(scripts[4].source, JSSDKManager::bridgeFunctionScript());
    EXPECT_EQ(scripts[4].injectionTime, webview::UserScriptInjectionTime::AtDocumentEnd);
    EXPECT_EQ(scripts[5].source, JSSDKManager::kPageShowHook);
    EXPECT_EQ(scripts[6].source, "/*add_js_css*/");
    // The scripts go into child frames as well as the main one.
    for (const auto& s : scripts)
        EXPECT_FALSE(s.forMainFrameOnly);

    // The agent is in force before the first load, which goes at once, whatever its frame.
    EXPECT_EQ(fake.customUserAgent, fake.engineUserAgent + " qzm/1.0");
    // The first star reaches the optional decision, the second its value. Reading it right here
    // requires the container to decide within the call, without waiting for the queue.
    EXPECT_EQ(**fake.decideNavigationAction("https://shop.example.com/index.html"),
              webview::NavigationActionPolicy::Allow);
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation("https://shop.example.com/a.html", false, false)),
              webview::NavigationActionPolicy::Allow);
    fake.startLoad("https://shop.example.com/a.html");
    // The load was neither stopped nor replaced by a request of the container's own.
    EXPECT_EQ(fake.stopLoadingCount, 0);
    EXPECT_TRUE(fake.loadedRequests.empty());
}

// The address of a page can be mapped to a file in the bundle. Swapping it means loading the file
// into the whole view, which is right for the main frame alone; in a child frame it would throw
// away the page around it.
TEST_F(PWKWebViewTest, AChildFrameNeverReplacesOrRoutesTheWholeView) {
    write("LocalResource/replace.txt", R"({"/page.html": "page.html"})");
    write("LocalResource/page.html", "<p>local</p>");
    install({{"isReadResource", "1"}});
    auto container = make();
    auto& fake = engine(container->myWebView());
    const std::string page = "https://shop.example.com/page.html";
    const std::string local = "portico-resource://bundle/page.html";
    using webview::NavigationActionPolicy;

    // A child frame (named, or one the engine cannot name) going to a replaced page: the view stays.
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation(page, false, true)),
              NavigationActionPolicy::Allow);
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation(page, false, false)),
              NavigationActionPolicy::Allow);
    EXPECT_TRUE(fake.loadedRequests.empty());

    // The main frame: at once when the engine says so, or when its load starts.
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation(page, true, true)),
              NavigationActionPolicy::Cancel);
    // The engine's own load was refused and a request for the local file took its place.
    ASSERT_EQ(fake.loadedRequests.size(), 1u);
    EXPECT_EQ(fake.loadedRequests[0].URL, local);
    // Noted before the second try, in which the engine goes straight to the start of a load
    // without asking first. The swap must then happen at the start, and the delegate must not hear
    // of a page that is about to be replaced.
    const int starts = screen->starts;
    fake.startLoad(page);
    ASSERT_EQ(fake.loadedRequests.size(), 2u);
    EXPECT_EQ(fake.loadedRequests[1].URL, local);
    EXPECT_EQ(screen->starts, starts); // the replaced load is not the page that starts
}

// Answers yes whenever the container asks whether a load may start, where RecordingScreen keeps
// the delegate's default.
class ConsentingScreen : public RecordingScreen {
public:
    std::optional<bool> webViewShouldStartLoadWithRequest(PWKWebView&, const webview::URLRequest&) override {
        return true;
    }
};

// With "open_new_window" on, a link in the main frame opens an extra window. If the frame is
// unknown, the decision has to wait: the link is allowed, and the start of a main-frame load with
// the same address shows that it was the main frame's.
TEST_F(PWKWebViewTest, AnUnnamedFramesLinkMovesTheViewOnlyWhenItStartsAsTheMainFramesLoad) {
    install({{"open_new_window", "1"}});
    auto consenting = std::make_shared<ConsentingScreen>();
    auto container = PWKWebView::create({0, 0, 375, 600});
    container->setDelegate(consenting);
    container->layoutIfNeeded();
    auto first = container->myWebView();
    auto& fake = engine(first);
    const std::string link = "https://shop.example.com/next.html";

    // A named child frame's link stays in that frame.
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation(link, false, true)),
              webview::NavigationActionPolicy::Allow);
    // After a link in a named child frame, the next page of the main frame opens no window.
    fake.startLoad("https://shop.example.com/other.html");
    EXPECT_EQ(container->webArray().size(), 1u);

    // An unnamed frame's link: allowed, and when the main frame's load of it starts, it opens a window.
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation(link, false, false)),
              webview::NavigationActionPolicy::Allow);
    EXPECT_EQ(container->webArray().size(), 1u);
    // The start of the awaited load is stopped in the first window, since the page goes on in the
    // new one; hence one more stop than before.
    const int stops = fake.stopLoadingCount;
    fake.startLoad(link);
    EXPECT_EQ(fake.stopLoadingCount, stops + 1);
    ASSERT_EQ(container->webArray().size(), 2u);
    // The new window is now on top, so myWebView() gives its engine and no longer that of the
    // first.
    EXPECT_EQ(engine(container->myWebView()).loadedRequests.at(0).URL, link);

    // Other programs get their addresses from any frame the user acted in; file addresses never
    // leave the engine.
    auto tapped = frameNavigation("tel:10086", false, false);
    // The gesture is what lets an address leave for another program although its frame is unknown.
    tapped.isUserGesture = true;
    EXPECT_EQ(**fake.decideNavigationAction(tapped), webview::NavigationActionPolicy::Cancel);
    EXPECT_EQ(**fake.decideNavigationAction(frameNavigation("file:///etc/passwd", false, false)),
              webview::NavigationActionPolicy::Allow);
    // Compares the whole list, so it also shows that the file address was not handed out.
    EXPECT_EQ(ui::testing::urlOpener()->opened, std::vector<std::string>{"tel:10086"});
}

TEST_F(PWKWebViewTest, ShortMessageShowsForThreeSeconds) {
    auto container = make();
    container->showMessage("读取图片失败");
    auto hud = ui::ProgressHUD::HUDForView(container);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Text);
    EXPECT_EQ(hud->label()->text(), "读取图片失败");
    scheduler->advance(2.5);
    EXPECT_TRUE(ui::ProgressHUD::HUDForView(container));
    // Now 4 s have passed since the message, one more than it stays, which leaves time for it to
    // fade.
    scheduler->advance(1.5);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(container));
}

// The video script goes in just before the style script, which moves from place 6 to 7 and stays
// last.
TEST_F(PWKWebViewTest, VideoScriptOnlyWithInterceptVideo) {
    install({{"interceptVideo", "1"}});
    auto container = make();
    const auto& scripts = container->myWebView()->userContentController().userScripts();
    ASSERT_EQ(scripts.size(), 8u);
    EXPECT_EQ(scripts[6].source, "/*video*/");
    EXPECT_EQ(scripts[7].source, "/*add_js_css*/");
}

// The agent is the engine's own text, then the suffix of the type, then the token " qzm/1.0". Type
// "2" takes its suffix from the settings and adds nothing if that is empty; "7" and an empty type
// get the token alone. No second token is added when the text already has one.
TEST(PWKWebViewUserAgent, SuffixTable) {
    const std::string base = "Mozilla/5.0 Engine";
    struct Case {
        const char* type;
        const char* custom;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"0", "", base + " CriOS/47.0.2526.70 Safari/601.1.46 qzm/1.0"},
        {"1", "", base + " MicroMessenger/5.0.1 qzm/1.0"},
        {"2", "MyShop/2.1", base + " MyShop/2.1 qzm/1.0"},
        {"2", "", base + " qzm/1.0"},
        {"3", "", base + " CK 2.0 Html5Plus qzm/1.0"},
        {"4", "", base + " AliApp taobao qzm/1.0"},
        {"5", "", base + " appbyme qianfan magapp mocuzapp qzm/1.0"},
        {"7", "", base + " qzm/1.0"},
        {"", "", base + " qzm/1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PWKWebView::composeUserAgent(base, c.type, c.custom), c.expected) << c.type;
    // The token is added once.
    EXPECT_EQ(PWKWebView::composeUserAgent("Engine qzm/1.0", "1", ""), "Engine qzm/1.0 MicroMessenger/5.0.1");
    // Here the token comes with the custom text and not with the engine's, so the check has to
    // look at the joined text.
    EXPECT_EQ(PWKWebView::composeUserAgent("Engine", "2", "x qzm/1.0"), "Engine x qzm/1.0");
}

// The settings' "userAgentType" is read as text the phone's way: a number or a switch counts too.
TEST_F(PWKWebViewTest, AgentTypeSettingIsReadAsText) {
    // The text "1", the number 1 and true all select type 1. An array and null have no text, so
    // they end up without a suffix, like an unknown type.
    const std::vector<std::pair<Value, std::string>> cases = {
        {"1", " MicroMessenger/5.0.1"}, {1, " MicroMessenger/5.0.1"}, {true, " MicroMessenger/5.0.1"},
        {4, " AliApp taobao"},          {Value::array({1}), ""},      {nullptr, ""},
    };
    for (const auto& [type, suffix] : cases) {
        // Names the value in a failure message, as several cases expect the same suffix.
        SCOPED_TRACE(type.dump());
        install(Value{{"userAgentType", type}});
        auto container = make();
        scheduler->runPending();
        auto& fake = engine(container->myWebView());
        EXPECT_EQ(fake.customUserAgent, fake.engineUserAgent + suffix + " qzm/1.0");
        // Asked again, the agent is made afresh from the engine's: nothing is added twice.
        container->creatUserAgent();
        EXPECT_EQ(fake.customUserAgent, fake.engineUserAgent + suffix + " qzm/1.0");
    }
}

// A command whose gate is off answers with an alert in one of two forms, or with nothing. The
// forms differ in where the alert is presented from, so the container has to sit in a visible
// window with a root view controller.
TEST_F(PWKWebViewTest, ClosedGatesShowTheirAlertInTheirForm) {
    install({{"JSControlDeviceID", "0"}});
    auto container = make();
    auto root = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->view()->addSubview(container);
    auto& fake = engine(container->myWebView());
    scheduler->runPending();
    fake.startLoad("https://shop.example.com/index.html");

    // Form A, from the root view controller of the container's window.
    fake.postMessage("local_tevlan_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
                     "https://shop.example.com");
    scheduler->runPending();
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "没有开启获取设备标识符功能");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title, "确定");
    // The first form presents from this controller itself. While that alert is up the controller
    // is busy, which is why the second form has to start from whatever is on top.
    EXPECT_EQ(root->presentedViewController(), alert);
    // Form B ("share"), over whatever is on top: here the first alert.
    fake.postMessage("local_tevlan_obj", {{"methodName", "share"}}, "https://shop.example.com");
    scheduler->runPending();
    // Both alerts are still on screen: the second was put over the first and did not replace it.
    ASSERT_EQ(ui::testing::presentedAlerts().size(), 2u);
    EXPECT_EQ(ui::testing::lastAlert()->message(), "没有开启分享功能");
    // Silent gates show nothing.
    fake.postMessage("local_tevlan_obj", {{"methodName", "getWifiSSID"}}, "https://shop.example.com");
    scheduler->runPending();
    // The history keeps alerts that have gone, so a count of two shows that the silent gate did
    // not even raise one briefly.
    EXPECT_EQ(ui::testing::alertHistory().size(), 2u);
}

TEST_F(PWKWebViewTest, ProgressBarColoursAndVisibility) {
    struct Case {
        Value settings;
        bool shown;
        // Empty where the bar is hidden; its colour is then not checked.
        std::optional<ui::Color> fill;
    };
    const auto red = ui::Color::rgb255(255, 0, 0);
    // The bar shows when "LoadType" is "0" and "is_hud" is "1"; a missing "LoadType" does not
    // count as "0". Six hex digits work with or without "0x". An empty colour gives a clear bar,
    // while a leading "#" or no colour at all gives black.
    const std::vector<Case> cases = {
        {{{"LoadType", "0"}, {"is_hud", "1"}, {"ProgressColor", "ff0000"}}, true, red},
        {{{"LoadType", "0"}, {"is_hud", "1"}, {"ProgressColor", "0xff0000"}}, true, red},
        {{{"LoadType", "0"}, {"is_hud", "1"}, {"ProgressColor", ""}}, true, ui::Color::clear()},
        {{{"LoadType", "0"}, {"is_hud", "1"}, {"ProgressColor", "#ff0000"}}, true, ui::Color::black()},
        {{{"LoadType", "0"}, {"is_hud", "1"}}, true, ui::Color::black()},
        {{{"is_hud", "1"}, {"ProgressColor", "ff0000"}}, false, std::nullopt},
        {{{"LoadType", "1"}, {"is_hud", "1"}}, false, std::nullopt},
        {{{"LoadType", "0"}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        install(c.settings);
        auto container = make();
        const auto& bar = container->progressView();
        // The bar exists even when it is hidden, and it sits inside the web view.
        ASSERT_TRUE(bar);
        EXPECT_EQ(!bar->isHidden(), c.shown);
        EXPECT_EQ(bar->superview(), container->myWebView());
        if (c.fill) {
            EXPECT_EQ(bar->progressTintColor, c.fill);
        }
    }
}

// Replaces the player by a function that notes address and title, then sends messages that must
// not start it before the one that must.
TEST_F(PWKWebViewTest, VideoIsPlayingPresentsThePlayerWithThePageTitle) {
    std::vector<std::pair<std::string, std::string>> made;
    PWKWebView::setVideoPlayerFactory([&](const std::string& url, const std::string& title) {
        made.emplace_back(url, title);
        return std::make_shared<ui::ViewController>();
    });
    auto container = make();
    auto root = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(root);
    root->view()->addSubview(container);
    auto& fake = engine(container->myWebView());
    scheduler->runPending();
    fake.startLoad("https://shop.example.com/video.html");
    fake.setTitle("片名");

    // Three messages that start nothing: an empty address, an origin other than the page's site,
    // and the right body sent to a different handler. Any player made by one of them would show up
    // in the list checked below.
    fake.postMessage("VideoIsPlaying", {{"url", ""}}, "https://shop.example.com");
    fake.postMessage("VideoIsPlaying", {{"url", "https://v.example/a.mp4"}}, "https://evil.example.net");
    fake.postMessage("ATagNewWindows", {{"url", "https://v.example/a.mp4"}}, "https://shop.example.com");
    EXPECT_TRUE(made.empty());
    fake.postMessage("VideoIsPlaying", {{"url", "https://v.example/a.mp4"}}, "https://shop.example.com");
    // The title script is asked first; whatever it answers, the player takes the web view's title.
    auto calls = fake.evaluatedScripts();
    ASSERT_EQ(calls.back(), "document.title");
    // Answers the latest script call, the one for the title, with an error. The player must still
    // open, so it cannot depend on the script's result.
    fake.answerScript(fake.scriptCalls.size() - 1, fnd::Error{"WKErrorDomain", 4, "failed"});
    scheduler->runPending();
    // Exactly one player in all, made after the script was answered and the queue had run.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], (std::pair<std::string, std::string>{"https://v.example/a.mp4", "片名"}));
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(root->presentedViewController()->modalPresentationStyle,
              ui::ModalPresentationStyle::FullScreen);
    // The factory is shared and holds a reference to the local list, so it has to be cleared
    // before this function returns.
    PWKWebView::setVideoPlayerFactory({});
}

// Addresses of the local scheme are looked up inside LocalResource. The second file lies beside
// that folder, so it exists but must not be served.
TEST_F(PWKWebViewTest, LocalResourceSchemeServesFilesAndFailsWhatItCannotRead) {
    write("LocalResource/page.html", "<p>local</p>");
    write("outside.html", "<p>outside</p>");
    auto container = make();
    auto& fake = engine(container->myWebView());

    auto served = fake.startSchemeTask("portico-resource://bundle/page.html");
    // The file arrives through the queue; before this call the task may still be open.
    scheduler->runPending();
    ASSERT_TRUE(served->finished);
    ASSERT_TRUE(served->response);
    EXPECT_EQ(served->response->MIMEType, "text/html");
    EXPECT_EQ(served->data, "<p>local</p>");

    // The first address names no file, the second climbs out of the folder. Since outside.html
    // does exist, its failure comes from where it lies and not from a missing file.
    for (const char* url :
         {"portico-resource://bundle/none.html", "portico-resource://bundle/../outside.html"}) {
        auto failed = fake.startSchemeTask(url);
        scheduler->runPending();
        EXPECT_FALSE(failed->finished) << url;
        EXPECT_TRUE(failed->error) << url;
        // A failed task hands over no part of a file either.
        EXPECT_TRUE(failed->data.empty()) << url;
    }
}

// An answer is meant for the page that asked. When it is delivered, the page now shown is checked
// again, and the answer is dropped unless that page is on the site or is a local page of the
// program.
TEST_F(PWKWebViewTest, AnAnswerForAPageThatLeftTheSiteIsDropped) {
    write("LocalResource/page.html", "<p>the application's own</p>");
    write("Other/page.html", "<p>not a local page</p>");
    // Where the page went before a command's answer was delivered, and whether the answer reaches it.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://shop.example.com/other.html", true},
        {"file://" + bundleDir + "/LocalResource/page.html", true},
        {"https://elsewhere.example.org/", false},
        {"http://shop.example.com/index.html", false},
        {"https://shop.example.com:8443/index.html", false},
        {"file://" + bundleDir + "/Other/page.html", false},
    };
    for (const auto& [went, answered] : cases) {
        SCOPED_TRACE(went);
        auto container = make();
        auto window = container->myWebView();
        auto& fake = engine(window);
        scheduler->runPending();
        fake.startLoad("https://shop.example.com/index.html");
        // Counted after the first page has started, so scripts run for that start are not mistaken
        // for the answer.
        const auto before = fake.evaluatedScripts().size();
        // An answer from another thread waits for the main queue; the page moves on meanwhile.
        std::thread([&] { JSSDKManager::callBackWebView(window, "gotId", "the answer"); }).join();
        // The other thread has been joined, so its call is over, yet nothing was run: the answer
        // is waiting in the queue.
        EXPECT_EQ(fake.evaluatedScripts().size(), before);
        // The page moves on between the making of the answer and its delivery, the one moment this
        // test is about.
        fake.startLoad(went);
        scheduler->runPending();
        EXPECT_EQ(fake.evaluatedScripts().size(), before + (answered ? 1 : 0));
    }
}

// Two checks in one: a message from the right origin does not help while the page itself is
// elsewhere, and on the right page an answer from the main queue needs no further turn.
TEST_F(PWKWebViewTest, AnAnswerOnTheMainQueueGoesOutAtOnceOnlyToTheCustomersPage) {
    auto container = make();
    auto window = container->myWebView();
    auto& fake = engine(window);
    scheduler->runPending();
    fake.startLoad("https://elsewhere.example.org/");
    const auto before = fake.evaluatedScripts().size();
    // A frame of the customer's origin asks while the page is elsewhere.
    fake.postMessage("local_tevlan_obj", {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
                     "https://shop.example.com", false);
    scheduler->runPending();
    // The queue has been run, so the answer is really dropped and not just late.
    EXPECT_EQ(fake.evaluatedScripts().size(), before);
    // On the customer's page an answer made on the main queue is handed over without a queued turn.
    fake.startLoad("https://shop.example.com/index.html");
    JSSDKManager::callBackWebView(window, "gotId", "now");
    // No queued work was run since the call, so the script must have gone out inside it.
    ASSERT_EQ(fake.evaluatedScripts().size(), before + 1);
    EXPECT_EQ(fake.evaluatedScripts().back(),
              *JSSDKManager::answerScript({"https://shop.example.com", "", ""}, "gotId", "now"));
}

// Opens two windows over the first, then goes home. It follows which window leaves at once, which
// one is animated, and when the first window is told to load.
TEST_F(PWKWebViewTest, TwoExtraWindowsThenHome) {
    auto container = make();
    auto first = container->myWebView();
    scheduler->runPending();
    // Opening a window asks the delegate for the title of the one being covered and keeps it
    // there: "title 0" for the first, "title 1" for the second. The newest has none, as nothing
    // covers it yet.
    container->openNewWindowWithUrl("https://shop.example.com/one.html");
    container->openNewWindowWithUrl("https://shop.example.com/two.html");
    ASSERT_EQ(container->webArray().size(), 3u);
    EXPECT_TRUE(container->isNewWindows);
    // A window's tag equals its place in the list, counted from the first window.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(container->webArray()[i].webView->tag(), static_cast<long>(i));
    EXPECT_EQ(container->webArray()[0].title, "title 0");
    EXPECT_EQ(container->webArray()[1].title, "title 1");
    EXPECT_FALSE(container->webArray()[2].title);
    auto top = container->webArray()[2].webView;
    EXPECT_EQ(container->myWebView(), top);
    ASSERT_EQ(engine(top).loadedRequests.size(), 1u);
    EXPECT_EQ(engine(top).loadedRequests[0].URL, "https://shop.example.com/two.html");
    // An extra window gets the agent too, not just the first.
    EXPECT_EQ(engine(top).customUserAgent, engine(top).engineUserAgent + " qzm/1.0");

    auto middle = container->webArray()[1].webView;
    container->backtToHome("https://shop.example.com/home.html");
    // The middle window goes at once; the top one slides out.
    ASSERT_EQ(container->webArray().size(), 2u);
    EXPECT_FALSE(middle->superview());
    // The title kept for the first window is put back right away, and the title of the middle one
    // is skipped.
    EXPECT_EQ(screen->titlesSet, (std::vector<std::optional<std::string>>{"title 0"}));
    // The home page is not requested while the top window is still moving.
    EXPECT_TRUE(engine(first).loadedRequests.empty());
    // Longer than the slide of 0.3 s, so its end and the work that follows have run.
    scheduler->advance(0.4);
    ASSERT_EQ(container->webArray().size(), 1u);
    EXPECT_FALSE(top->superview());
    EXPECT_EQ(container->myWebView(), first);
    ASSERT_EQ(engine(first).loadedRequests.size(), 1u);
    EXPECT_EQ(engine(first).loadedRequests[0].URL, "https://shop.example.com/home.html");
    EXPECT_TRUE(container->isNewWindows); // going home does not change it
}

// Opening a window and going home share one rule: the address must be http or https. Script, file,
// data, local scheme, telephone and plain text all leave the container as it was.
TEST_F(PWKWebViewTest, AddressesFromOutsideOpenOnlyWhenTheyAreWebAddresses) {
    auto container = make();
    auto first = container->myWebView();
    scheduler->runPending();
    for (const char* address : {"javascript:alert(document.cookie)", "file:///etc/passwd",
                                "data:text/html,<script>QZMJSBridge({})</script>",
                                "portico-resource://bundle/x.html", "tel:10086", "no address"}) {
        SCOPED_TRACE(address);
        container->openNewWindowWithUrl(address);
        container->backtToHome(address);
        // As long as a slide takes, so a window that opened or a delayed trip home would show up
        // in the checks.
        scheduler->advance(0.3);
        EXPECT_EQ(container->webArray().size(), 1u);
        EXPECT_TRUE(engine(first).loadedRequests.empty());
    }
    // The scheme is compared without regard to case, but the address goes to the engine as it was
    // written.
    container->openNewWindowWithUrl("HTTPS://shop.example.com/one.html");
    ASSERT_EQ(container->webArray().size(), 2u);
    EXPECT_EQ(engine(container->myWebView()).loadedRequests.at(0).URL, "HTTPS://shop.example.com/one.html");
}

TEST_F(PWKWebViewTest, ExtraWindowsSlideAndGoingHomeDuringASlideIsKept) {
    auto container = make();
    auto first = container->myWebView();
    scheduler->runPending();
    container->openNewWindowWithUrl("https://shop.example.com/one.html");
    auto top = container->myWebView();
    // It starts off-screen on the right and moves in over 0.3 s.
    scheduler->advance(0.1);
    // Lays out again at this moment of the animation, so that the frame read next is the current
    // one.
    container->layoutIfNeeded();
    const double halfway = top->frame().x();
    // Just a range is checked, so the test does not depend on how the movement is eased.
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, container->width());
    // In total 0.4 s since the window opened, past the end of the slide.
    scheduler->advance(0.3);
    container->layoutIfNeeded();
    EXPECT_EQ(top->frame().x(), 0);

    // Home asked while the window slides out: it happens once the window has gone.
    container->closeWindowWithRefresh(false);
    scheduler->advance(0.1);
    // Comes 0.1 s into the closing slide, with the window still in the list. The request must be
    // remembered and carried out when the slide ends, not lost because a close is already under
    // way.
    container->backtToHome("https://shop.example.com/home.html");
    scheduler->advance(0.4);
    ASSERT_EQ(container->webArray().size(), 1u);
    ASSERT_FALSE(engine(first).loadedRequests.empty());
    EXPECT_EQ(engine(first).loadedRequests.back().URL, "https://shop.example.com/home.html");
}

// Runs the same open and close twice on one container, without and with a reload, which also shows
// that a finished close leaves it ready for the next window.
TEST_F(PWKWebViewTest, ClosingTheTopWindowReloadsTheOneBelowOnlyWhenAsked) {
    auto container = make();
    auto first = container->myWebView();
    scheduler->runPending();
    container->closeWindowWithRefresh(true); // nothing for the first window
    EXPECT_EQ(container->webArray().size(), 1u);

    for (bool reload : {false, true}) {
        container->openNewWindowWithUrl("https://shop.example.com/one.html");
        scheduler->runPending();
        // Taken afresh in each round, as the count of the first window's engine goes on from round
        // to round.
        const int reloads = engine(first).reloadCount;
        container->closeWindowWithRefresh(reload);
        container->closeWindowWithRefresh(reload); // a second close while the first slides out is ignored
        // The flag drops at the call, before the slide ends, while the list still holds both
        // windows. Going home leaves the flag alone.
        EXPECT_FALSE(container->isNewWindows);
        EXPECT_EQ(container->webArray().size(), 2u);
        scheduler->advance(0.4);
        ASSERT_EQ(container->webArray().size(), 1u);
        EXPECT_EQ(container->myWebView(), first);
        EXPECT_EQ(engine(first).reloadCount, reloads + (reload ? 1 : 0));
        // The title put back is the latest one asked for, which was the first window's as it was
        // covered: "title 0" in the first round, "title 1" in the second.
        EXPECT_EQ(screen->titlesSet.back(), "title " + std::to_string(screen->titlesAsked - 1));
    }
}

// A finger dragged across the window: slowly in steps of a second, or in one quick move.
void drag(ui::Window& window, fnd::testing::VirtualScheduler& clock, double from, double to, bool fast) {
    const double y = 300;
    window.sendTouch(1, ui::TouchPhase::Began, {from, y});
    // The pace sets the speed at release. Slowly, 150 points take ten seconds, 15 points a second,
    // so the distance decides. Quickly, 40 points in 0.01 s are 4000 points a second, and the
    // speed decides.
    const int steps = fast ? 1 : 10;
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before the touch is sent, so no two touches fall on the same moment and
        // a speed can be worked out.
        clock.advance(fast ? 0.01 : 1.0);
        window.sendTouch(1, ui::TouchPhase::Moved, {from + (to - from) * i / steps, y});
    }
    // A last step of time before the finger is lifted, at the place of the last move.
    clock.advance(fast ? 0.01 : 1.0);
    window.sendTouch(1, ui::TouchPhase::Ended, {to, y});
}

TEST_F(PWKWebViewTest, SwipingAnExtraWindowClosesItOrLetsItSlideBack) {
    install({{"isCloseNewWindowRefresh", "1"}});
    // The swipe switch lives in a shared controller and not in the settings, so it is set
    // separately; swipes work here with the value 1.
    SliderViewController::sharedSliderController()->swipeFun = 1;
    struct Case {
        double to; // where the finger is lifted (the window is 375 points wide)
        bool fast;
        bool closes;
    };
    // The finger starts at 20, so the distances are 150, 225 and 40 of 375 points. 0.4 of the
    // width is too little and slides back, 0.6 closes, and about 0.1 closes because it is quick.
    const std::vector<Case> cases = {
        {20 + 150, false, false}, {20 + 225, false, true}, {20 + 40, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.to) + (c.fast ? " fast" : " slow"));
        auto container = make();
        auto root = std::make_shared<ui::ViewController>();
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(container);
        container->setFrame({0, 0, 375, 667});
        container->openNewWindowWithUrl("https://shop.example.com/one.html");
        scheduler->runPending();
        // Touches are matched to views by their frames, so the layout has to be done before the
        // drag.
        window->layoutIfNeeded();
        auto first = container->webArray()[0].webView;
        const int reloads = engine(first).reloadCount;

        drag(*window, *scheduler, 20, c.to, c.fast);
        scheduler->advance(0.4);
        EXPECT_EQ(container->webArray().size(), c.closes ? 1u : 2u);
        // "isCloseNewWindowRefresh" is on, so a close by swipe also reloads the window below; one
        // that slides back reloads nothing.
        EXPECT_EQ(engine(first).reloadCount, reloads + (c.closes ? 1 : 0));
        if (!c.closes) {
            container->layoutIfNeeded();
            // A window that was not closed has to return fully to the left edge.
            EXPECT_EQ(container->myWebView()->frame().origin.x, 0);
        }
    }
}

// A pan from the left edge goes back, one from the right edge forward; the page follows the pan and
// comes back to its place. The desktop's back and forward buttons follow the same switch.
TEST_F(PWKWebViewTest, SwipingFromAnEdgeGoesBackOrForwardWhileTheSwitchIsOne) {
    struct Case {
        const char* what;
        int swipeFun;
        double from, to; // where the finger is put down and lifted (the window is 375 points wide)
        bool fast;
        int backs, forwards;
    };
    // Of 375 points, 250 are about two thirds and enough, while 100 are about a quarter and, when
    // slow, not. A quick pan needs just 40. From 370 the pan runs left to 120 and goes forward.
    // One that begins at 150 is no edge pan, however far it goes.
    const std::vector<Case> cases = {
        {"from the left edge, far", 1, 5, 5 + 250, false, 1, 0},
        {"from the left edge, quick and short", 1, 5, 5 + 40, true, 1, 0},
        {"from the left edge, not far enough", 1, 5, 5 + 100, false, 0, 0},
        {"from the right edge", 1, 370, 370 - 250, false, 0, 1},
        {"from the middle", 1, 150, 150 + 200, false, 0, 0},
        {"switch 0", 0, 5, 5 + 250, false, 0, 0},
        {"switch 2 (the menu's pan)", 2, 5, 5 + 250, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliderViewController::sharedSliderController()->swipeFun = c.swipeFun;
        auto container = make();
        auto root = std::make_shared<ui::ViewController>();
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->addSubview(container);
        container->setFrame({0, 0, 375, 667});
        auto page = container->myWebView();
        scheduler->runPending();
        // Gives one page before and one after, so a count of zero comes from the gesture or the
        // switch and not from an empty history.
        engine(page).setHistory({"https://shop.example.com/a.html"}, "https://shop.example.com/b.html",
                                {"https://shop.example.com/c.html"});
        window->layoutIfNeeded();

        drag(*window, *scheduler, c.from, c.to, c.fast);
        scheduler->advance(0.4);
        EXPECT_EQ(engine(page).goBackCount, c.backs);
        EXPECT_EQ(engine(page).goForwardCount, c.forwards);
        container->layoutIfNeeded();
        // Whether or not a page change followed, the view must not stay where the pan left it.
        EXPECT_EQ(page->frame().origin.x, 0);

        // The mouse's back and forward buttons: taken and followed only while the switch is 1.
        engine(page).setHistory({"https://shop.example.com/a.html"}, "https://shop.example.com/b.html",
                                {"https://shop.example.com/c.html"});
        // True stands for back, false for forward, and the result tells whether the container took
        // the gesture. The history was set again because the pan above may have used up a page.
        EXPECT_EQ(engine(page).historyGesture(true), c.swipeFun == 1);
        EXPECT_EQ(engine(page).historyGesture(false), c.swipeFun == 1);
        EXPECT_EQ(engine(page).goBackCount, c.backs + (c.swipeFun == 1 ? 1 : 0));
        EXPECT_EQ(engine(page).goForwardCount, c.forwards + (c.swipeFun == 1 ? 1 : 0));
    }
}

// When a pan between pages may begin (translation in the window): horizontal only, towards a page
// the history has, while the switch is 1; exactly diagonal whenever the switch is 1.
TEST(PWKWebViewSwipe, APanBetweenPagesBeginsByDirectionHistoryAndSwitch) {
    struct Case {
        bool back;
        ui::Point translation;
        bool canGoBack, canGoForward;
        int swipeFun;
        bool begins;
    };
    // A move to the right asks for back, one to the left for forward. {30, 5} begins when there is
    // a page to go back to, {-30, 5} is the wrong way for back, and {5, 30} is mostly vertical.
    // {20, 20} begins even without history, but {0, 0} does not, although its two parts are equal
    // as well.
    const std::vector<Case> cases = {
        {true, {30, 5}, true, false, 1, true},    {true, {30, 5}, false, true, 1, false},
        {true, {30, 5}, true, true, 0, false},    {true, {-30, 5}, true, true, 1, false},
        {true, {5, 30}, true, true, 1, false},    {false, {-30, 5}, false, true, 1, true},
        {false, {-30, 5}, true, false, 1, false}, {false, {30, 5}, true, true, 1, false},
        {true, {20, 20}, false, false, 1, true},  {false, {-20, 20}, false, false, 1, true},
        {true, {20, 20}, true, true, 0, false},   {true, {0, 0}, true, true, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            PWKWebView::historySwipeMayBegin(c.back, c.translation, c.canGoBack, c.canGoForward, c.swipeFun),
            c.begins)
            << (c.back ? "back " : "forward ") << c.translation.x << "," << c.translation.y << " history "
            << c.canGoBack << c.canGoForward << " switch " << c.swipeFun;
}

// Decides what happens to an extra window when the finger is lifted, from the distance, the speed
// to the right and the width.
TEST(PWKWebViewSwipe, ReleaseDecidesByDistanceAndSpeed) {
    const double w = 375;
    struct Case {
        double translation;
        double velocity;
        PWKWebView::SwipeRelease expected;
    };
    // Half the width closes even at rest. Below that, the speed has to be above 60: at 150 of 375
    // points, 60 slides back and 61 closes. The speed keeps its sign, so a quick move to the left,
    // -500, does not close the window.
    const std::vector<Case> cases = {
        {0.4 * w, 10, PWKWebView::SwipeRelease::SlideBack},
        {0.4 * w, 60, PWKWebView::SwipeRelease::SlideBack},
        {0.4 * w, 61, PWKWebView::SwipeRelease::Close},
        {0.6 * w, 10, PWKWebView::SwipeRelease::Close},
        {0.5 * w, 0, PWKWebView::SwipeRelease::Close},
        {0.1 * w, 500, PWKWebView::SwipeRelease::Close},
        {0, -500, PWKWebView::SwipeRelease::SlideBack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PWKWebView::swipeRelease(c.translation, c.velocity, w), c.expected)
            << c.translation << " " << c.velocity;
}

} // namespace
} // namespace portico
