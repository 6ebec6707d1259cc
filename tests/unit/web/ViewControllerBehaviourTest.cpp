// The web page screen following its page: bars while dragging, per-page settings at page start,
// function codes through their entry points, the drop-down lists, bars changed by pages.
#include "helpers/TempFolder.h"
#include "web/ViewController.h"

#include "app/SliderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "web/ScreenServices.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using webview::testing::FakeEngine;

class ScreenBehaviourTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        dir = portico::testing::makeTempFolder("behaviour");
        std::filesystem::create_directories(dir + "/bundle/LoadFail");
        ASSERT_TRUE(fnd::writeFileAtomically(dir + "/bundle/LoadFail/index.html", "<p>fail</p>").ok());
        const auto red = ui::Image::filled({2, 2}, ui::Color::rgb255(255, 0, 0, 1));
        ASSERT_TRUE(red->writePNG(dir + "/bundle/3navBtn.png"));
        fnd::Bundle::setMain(dir + "/bundle");
        slider = SliderViewController::sharedSliderController();
    }
    void TearDown() override {
        window.reset();
        slider.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }

    std::shared_ptr<ViewController> make(Value settings,
                                         const std::string& url = "https://shop.example.com/") {
        Value base = {{"MainUrl", "https://shop.example.com/"}};
        base.update(settings);
        portico::testing::installSettings(base);
        auto screen = ViewController::makeFromSettings(url);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutTree();
        scheduler->runPending();
        return screen;
    }
    static FakeEngine& engine(const std::shared_ptr<ViewController>& screen) {
        return *FakeEngine::of(*screen->myWebView()->myWebView());
    }

    fnd::testing::ScopedVirtualScheduler scheduler;
    fnd::testing::ScopedMemoryKeychain keychain;
    std::shared_ptr<SliderViewController> slider;
    std::shared_ptr<ui::Window> window;
    std::string dir;
};

TEST_F(ScreenBehaviourTest, DraggingMovesTheBarBetweenItsLimitsAndReleasingSnapsIt) {
    auto screen =
        make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"SlideHideNavLayout", "1"}, {"is_Refresh", "1"}});
    auto web = screen->myWebView()->myWebView();
    auto& fake = engine(screen);
    fake.setContentSize({375, 3000});
    const double h = screen->fullBarHeight();
    ASSERT_DOUBLE_EQ(h, 64);
    // One drag: the page moves up step by step.
    struct Step {
        double to;
        double navHight;
    };
    web->scrollViewWillBeginDragging();
    for (const Step step : {Step{10, 54}, Step{40, 24}, Step{60, 20}, Step{50, 30}}) {
        fake.scroll({0, step.to});
        EXPECT_DOUBLE_EQ(screen->navHight, step.navHight) << step.to;
    }
    // Released with less than half the bar open: it hides, and the next progress report shows it.
    web->scrollViewDidEndDragging(false);
    EXPECT_DOUBLE_EQ(screen->navHight, 20);
    EXPECT_TRUE(screen->scrolHiddenNav);
    fake.setProgress(0.5);
    EXPECT_DOUBLE_EQ(screen->navHight, 64);
    EXPECT_FALSE(screen->scrolHiddenNav);

    // At h - 21 the bar snaps open, at h - 22 it hides.
    for (const auto& [up, shown] : {std::pair{21.0, true}, std::pair{22.0, false}}) {
        screen->jsHiddenNavBar(false);
        fake.scroll({0, 100});
        web->scrollViewWillBeginDragging();
        fake.scroll({0, 100 + up});
        EXPECT_DOUBLE_EQ(screen->navHight, h - up);
        web->scrollViewDidEndDragging(false);
        EXPECT_DOUBLE_EQ(screen->navHight, shown ? h : h - 44) << up;
    }

    // Pulled past the top: the bar comes back at once and tracking stops.
    fake.scroll({0, 100});
    web->scrollViewWillBeginDragging();
    fake.scroll({0, 130});
    fake.scroll({0, -5});
    EXPECT_DOUBLE_EQ(screen->navHight, h);
    EXPECT_FLOAT_EQ(screen->myWebView()->startY, -10);

    // A page at most 44 points taller than its view never moves the bar.
    fake.setContentSize({375, web->frame().height() + 44});
    fake.scroll({0, 0});
    web->scrollViewWillBeginDragging();
    fake.scroll({0, 20});
    EXPECT_DOUBLE_EQ(screen->navHight, h);
}

// Each page start lays the bar out again: the page starts under an opaque bar, whether or not the
// settings colour the bar's line, and runs up under a see-through one.
TEST_F(ScreenBehaviourTest, APageStartsUnderAnOpaqueBarAndRunsUnderASeeThroughOne) {
    struct Case {
        const char* name;
        Value settings;
        double top;
    };
    const Case cases[] = {
        {"opaque, line without a colour", {{"NavBarAlpha", "1"}}, 64},
        {"opaque, coloured line", {{"NavBarAlpha", "1"}, {"NavBarLineColor", "cccccc"}}, 64},
        {"see-through, coloured line", {{"NavBarAlpha", "0.5"}, {"NavBarLineColor", "cccccc"}}, 0},
        {"see-through, line without a colour", {{"NavBarAlpha", "0.5"}}, 0},
    };
    for (const auto& c : cases) {
        Value settings = c.settings;
        settings["is_nav_menu"] = "1";
        auto screen = make(settings);
        slider->showNavBar = true;
        engine(screen).startLoad("https://shop.example.com/next");
        scheduler->advance(1);
        EXPECT_DOUBLE_EQ(screen->navHight, 64) << c.name;
        EXPECT_DOUBLE_EQ(screen->myWebView()->frame().y(), c.top) << c.name;
    }
}

TEST_F(ScreenBehaviourTest, PageSettingsChangeTitleAndButtonsForTheirPageOnly) {
    slider->preloadList = Value::array({{{"Url", "https://shop.example.com/p.*"},
                                         {"NavBarShow", "1"},
                                         {"Title", "商品"},
                                         {"TitleColor", "FF0000"},
                                         {"LeftBarFun", "-1"},
                                         {"RightBarFun", "3"},
                                         {"RightBarImg", ""}}});
    auto screen = make({{"is_nav_menu", "1"},
                        {"NavBarAlpha", "1"},
                        {"isNavTitle", "1"},
                        {"NavBarLeftBtnFunction", "6"},
                        {"NavBarRightBtnFunction", "7"}});
    auto& fake = engine(screen);
    fake.startLoad("https://shop.example.com/p1");
    EXPECT_EQ(screen->titleLabel()->text(), "商品");
    EXPECT_EQ(screen->titleLabel()->textColor(), ui::Color::rgb255(255, 0, 0, 1));
    EXPECT_TRUE(screen->leftButton()->isHidden());
    EXPECT_TRUE(screen->changeLaftBtn);
    EXPECT_EQ(screen->rightBtnStrFunction(), "3");
    EXPECT_FALSE(screen->rightBtn()->isHidden());
    ASSERT_TRUE(screen->rightBtn()->imageForState(ui::kControlStateNormal));

    // The next page has no settings: the buttons of the settings come back.
    fake.startLoad("https://shop.example.com/other");
    EXPECT_EQ(screen->leftBtnStrFunction(), "6");
    EXPECT_EQ(screen->rightBtnStrFunction(), "7");
    EXPECT_FALSE(screen->leftButton()->isHidden());
}

// WebKitGTK may tell a page's title only after the load has ended: the bar shows it when it comes.
TEST_F(ScreenBehaviourTest, ATitleThatComesAfterTheLoadShowsInTheBar) {
    auto screen = make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}});
    auto& fake = engine(screen);
    fake.setHistory({"https://shop.example.com/"}, "https://shop.example.com/next", {});
    fake.startLoad("https://shop.example.com/next");
    fake.finishLoad("");
    EXPECT_EQ(screen->titleLabel()->text(), "");
    fake.setTitle("第二页");
    EXPECT_EQ(screen->titleLabel()->text(), "第二页");
}

TEST_F(ScreenBehaviourTest, PagesChangeButtonsAndColoursForThemselvesOrForGood) {
    auto screen = make({{"is_nav_menu", "1"},
                        {"NavBarAlpha", "1"},
                        {"navBackgroundType", "0"},
                        {"NavBarBgColor", "0000FF"},
                        {"NavBarRightBtnFunction", "7"}});
    screen->jsCtrlNavRightBtnFun("-1", "", false);
    EXPECT_TRUE(screen->rightBtn()->isHidden());
    screen->jsCtrlNavRightBtnFun("3", "", false);
    EXPECT_FALSE(screen->rightBtn()->isHidden());
    ASSERT_TRUE(screen->rightBtn()->imageForState(ui::kControlStateNormal));
    // A page may not make the bundle image name leave the bundle.
    EXPECT_FALSE(ViewController::navButtonImage("../3"));
    EXPECT_FALSE(ViewController::navButtonImage("a/3"));
    EXPECT_FALSE(ViewController::navButtonImage("a\\3"));

    screen->jsChangeNabbarColor(ui::Color::rgb255(0, 255, 0, 1), false);
    EXPECT_EQ(screen->navView()->backgroundColor(), ui::Color::rgb255(0, 255, 0, 1));
    engine(screen).startLoad("https://shop.example.com/next");
    EXPECT_EQ(screen->navView()->backgroundColor(), ui::Color::rgb255(0, 0, 255, 1));
    EXPECT_EQ(screen->rightBtnStrFunction(), "7");

    screen->jsChangeNabbarColor(ui::Color::rgb255(255, 255, 0, 1), true);
    engine(screen).startLoad("https://shop.example.com/again");
    EXPECT_EQ(screen->navView()->backgroundColor(), ui::Color::rgb255(255, 255, 0, 1));
}

TEST_F(ScreenBehaviourTest, DropDownListsOpenCloseInOrderAndRunTheirRows) {
    const Value rows =
        Value::array({{{"FunctionName", "刷新"}, {"FunctionNum", "7"}},
                      {{"FunctionName", "脚本"}, {"FunctionNum", "11"}, {"JSString", "go()"}}});
    auto screen =
        make({{"is_nav_menu", "1"},
              {"NavBarAlpha", "1"},
              {"NavBarLeftBtnFunction", "12"},
              {"NavBarRightBtnFunction", "12"},
              {"LeftNavBarFunList", {{"LeftNavBarFunArray", rows}}},
              {"RightNavBarFunList", {{"RightNavBarFunArray", rows}, {"RightTextColor", "FF0000"}}}});
    screen->showMenu();
    ASSERT_TRUE(screen->rightNavBarTable());
    EXPECT_TRUE(screen->rightBtn()->isSelected());
    EXPECT_EQ(screen->rightNavBarTable()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(screen->navBarFunCBGView());
    EXPECT_EQ(screen->navBarFunCBGView()->tag(), 1);
    EXPECT_TRUE(screen->navBarFunCBGView()->superview());

    // The left button while the right list is shown: the right one closes first.
    screen->showLetfView();
    EXPECT_FALSE(screen->rightBtn()->isSelected());
    EXPECT_TRUE(screen->leftButton()->isSelected());
    scheduler->advance(0.6);
    EXPECT_EQ(screen->navBarFunCBGView()->tag(), 1);
    EXPECT_TRUE(screen->navBarFunCBGView()->superview());

    // A row of the left list: the list closes, then the row's script runs.
    auto& fake = engine(screen);
    auto left = screen->leftNavBarTable();
    left->tableDelegate()->didSelectRowAtIndexPath(*left, {0, 1});
    EXPECT_FALSE(screen->leftButton()->isSelected());
    EXPECT_EQ(fake.evaluatedScripts().back(), "go()");
    scheduler->advance(0.6);
    EXPECT_FALSE(screen->navBarFunCBGView()->superview());

    // A row with a code: the right list runs it (reload), then closes.
    screen->showMenu();
    auto right = screen->rightNavBarTable();
    const int reloads = fake.reloadCount;
    right->tableDelegate()->didSelectRowAtIndexPath(*right, {0, 0});
    EXPECT_EQ(fake.reloadCount, reloads + 1);
    EXPECT_FALSE(screen->rightBtn()->isSelected());

    // A page start closes what is open.
    screen->showMenu();
    fake.startLoad("https://shop.example.com/next");
    EXPECT_FALSE(screen->rightBtn()->isSelected());
}

TEST_F(ScreenBehaviourTest, CodesThroughTheirEntryPoints) {
    std::vector<ShareMsg> shared;
    ScreenServices::shared().share = [&](PWKWebView&, const ShareMsg& message) { shared.push_back(message); };
    auto screen = make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
    auto& fake = engine(screen);
    fake.startLoad("https://shop.example.com/item");
    fake.setTitle("商品页");
    // The page's marked parts: no title element, an image, an empty content but a description.
    fake.scriptResponder = [](const FakeEngine::ScriptCall&) -> fnd::Result<Value> {
        return Value{{"title", nullptr},
                     {"hasImage", true},
                     {"image", "https://shop.example.com/a.png"},
                     {"content", ""},
                     {"description", "好东西"}};
    };
    for (const char* code : {"abc", "", "17", "-1"})
        screen->navBarFuntion(code);
    scheduler->runPending();
    ASSERT_EQ(shared.size(), 2u); // "abc" and "" read as 0; 17 and -1 do nothing
    EXPECT_EQ(shared[0].title, "商品页");
    EXPECT_EQ(shared[0].imageurl, "https://shop.example.com/a.png");
    EXPECT_EQ(shared[0].content, "好东西");
    EXPECT_EQ(shared[0].targetUrl, "https://shop.example.com/item");
    fake.scriptResponder = {};

    auto& center = fnd::NotificationCenter::defaultCenter();
    const int reloads = fake.reloadCount;
    center.post("functionPWKWebview", Value("7"));
    center.post("functionPWKWebview", Value("0")); // not for this entry point
    EXPECT_EQ(fake.reloadCount, reloads + 1);
    EXPECT_EQ(shared.size(), 2u);

    // A tab button with a code outside the list: its "url" runs as a script, or loads as a link.
    center.post("TabBarFunctionClick", {{"previousIndex", "0"}, {"function", "11"}, {"url", "tab()"}});
    EXPECT_EQ(fake.evaluatedScripts().back(), "tab()");
    center.post("TabBarFunctionClick", {{"previousIndex", "0"}, {"function", "14"}, {"url", "tel:10086"}});
    EXPECT_EQ(fake.loadedRequests.back().URL, "tel:10086");

    // Switched-off features answer with their alert.
    screen->navBarFuntion("3");
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->message(), "没有开启清除缓存功能");
    ui::testing::lastAlert()->tapAction(0);
    screen->navBarFuntion("9");
    EXPECT_EQ(ui::testing::lastAlert()->message(), "没有开启展示左栏功能");
    ui::testing::lastAlert()->tapAction(0);

    // The close confirmation: "取消" leaves everything, "确定" ends the process.
    screen->navBarFuntion("8");
    ui::testing::lastAlert()->tapAction("取消");
    scheduler->runPending();
    EXPECT_TRUE(ui::testing::exitCodes().empty());
    screen->navBarFuntion("8");
    ui::testing::lastAlert()->tapAction("确定");
    scheduler->runPending();
    EXPECT_EQ(ui::testing::exitCodes(), std::vector<int>{0});
}

TEST_F(ScreenBehaviourTest, TabNotificationsActOnlyOnTheirTab) {
    Value settings = {{"is_nav_menu", "1"},
                      {"NavBarAlpha", "1"},
                      {"is_bottom_menu", "1"},
                      {"MainUrl", "https://shop.example.com/"},
                      {"Tabbar", Value::array({{{"btn_url", "https://shop.example.com/a"}},
                                               {{"btn_url", "https://shop.example.com/b"}}})}};
    portico::testing::installSettings(settings);
    auto tabs = std::make_shared<ui::TabBarController>();
    std::vector<std::shared_ptr<ViewController>> screens;
    std::vector<ui::ViewControllerPtr> pages;
    for (const char* url : {"https://shop.example.com/a", "https://shop.example.com/b"}) {
        auto screen = ViewController::makeFromSettings(url);
        auto navigation = std::make_shared<ui::NavigationController>();
        navigation->setViewControllers({screen});
        screens.push_back(screen);
        pages.push_back(navigation);
    }
    tabs->setViewControllers(pages);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    for (auto& s : screens)
        s->loadViewIfNeeded();
    scheduler->runPending();
    auto& second = engine(screens[1]);
    EXPECT_TRUE(second.loadedRequests.empty()); // a tab's page loads when its tab is first selected

    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post("TabBarClick", Value("1"), {{"refreshMode", "1"}});
    ASSERT_EQ(second.loadedRequests.size(), 1u); // the first tap loads the home
    EXPECT_EQ(second.loadedRequests[0].URL, "https://shop.example.com/b");
    EXPECT_TRUE(engine(screens[0]).loadedRequests.empty());
    EXPECT_EQ(screens[0]->SuspersionShowIndex, "1");
    center.post("TabBarClick", Value("1"), {{"refreshMode", "1"}});
    EXPECT_EQ(second.reloadCount, 1); // later taps follow the refresh mode
}

// A page tab's screen loads its start page as its view loads, and the tab's first tap follows at
// once: one request, since a second one replaced the first as it started and WebKitGTK then left
// the launch's main page blank on a busy machine.
TEST_F(ScreenBehaviourTest, APageTabsStartPageIsAskedForOnce) {
    portico::testing::installSettings({{"is_bottom_menu", "1"}, {"MainUrl", "https://shop.example.com/"}});
    auto screen = ViewController::makeFromSettings("https://shop.example.com/a");
    screen->loadUrl = true; // as the tab bar makes its page tabs
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->setViewControllers({screen});
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation});
    window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    screen->loadViewIfNeeded();
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post("TabBarClick", Value("0"), {{"refreshMode", "1"}});
    scheduler->runPending();
    auto& fake = engine(screen);
    ASSERT_EQ(fake.loadedRequests.size(), 1u);
    EXPECT_EQ(fake.loadedRequests[0].URL, "https://shop.example.com/a");
    center.post("TabBarClick", Value("0"), {{"refreshMode", "1"}});
    EXPECT_EQ(fake.reloadCount, 1); // later taps follow the refresh mode
}

} // namespace
} // namespace portico
