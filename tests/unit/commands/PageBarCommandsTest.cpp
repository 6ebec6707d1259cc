// Page, bar and window commands against the fake engine: what the owner screen receives, the root
// container's lasting state, the notifications and the container's windows.
#include "app/SliderViewController.h"
#include "helpers/BridgeHarness.h"
#include "helpers/RecordingScreen.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using testing::RecordingScreen;
using testing::RecordingTabBar;
using Calls = std::vector<std::string>;

// The calls of one kind; a page start also puts the lasting bars back, which these tests leave aside.
Calls callsOf(const Calls& calls, std::string_view kind) {
    // Matches by prefix and keeps the order, so "jsChangeNavbarAlpha" finds its calls whatever
    // colour and alpha follow the name.
    Calls picked;
    for (const auto& c : calls)
        if (c.starts_with(kind)) picked.push_back(c);
    return picked;
}

// The settings every Page starts from unless a test passes others; tests that need more lay their
// keys over a copy with with().
const Value kPageBarGatesOpen = {
    {"JSControlTabBar", "1"},
    {"JSControlNavBar", "1"},
    {"jsControlRefresh", "1"},
    {"is_bottom_menu", "1"},
    {"is_nav_menu", "1"},
    {"apiNewWind", "1"},
    {"JSControlLeftView", "1"},
    {"JSControlOrientation", "1"},
    // "is_bottom_menu" holds only with a tab.
    {"Tabbar", Value::array({{{"btn_txt", "首页"}, {"btn_url", "https://shop.example.com/"}}})}};

// Takes the first argument by value, so the shared constant stays as it is; a key present in both
// gets the value from more.
Value with(Value settings, const Value& more) {
    settings.update(more);
    return settings;
}

// A harness whose container sits in a recording screen, inside a tab bar, under a root container.
struct Page {
    explicit Page(const Value& settings = kPageBarGatesOpen,
                  RecordingScreen::Serves serves = RecordingScreen::Serves::All)
        : harness(settings) {
        // The body runs once the harness exists, since the screen is built around the harness's
        // container and the tab bar around that screen.
        root = SliderViewController::sharedSliderController();
        screen = RecordingScreen::showing(harness.container(), serves);
        tabs = std::make_shared<RecordingTabBar>();
        tabs->setViewControllers({screen});
    }
    // Resets the shared root while the members still exist, so lasting choices such as showTabBar
    // do not leak into the next Page. Tests that loop over cases rely on this between rounds.
    ~Page() { portico::testing::resetSliderViewController(); }

    // Clears the record first, so the result holds only what this command sent to the screen, not
    // calls left from loading or from an earlier command.
    Calls run(const Value& body) {
        screen->calls.clear();
        harness.call(body);
        return screen->calls;
    }

    BridgeHarness harness;
    std::shared_ptr<SliderViewController> root;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<RecordingTabBar> tabs;
};

// Notifications of one name posted while the call runs.
struct Posted {
    // The callback keeps a pointer to this object, so it must not be copied or moved while it
    // observes.
    explicit Posted(const char* name)
        : observer(fnd::NotificationCenter::defaultCenter().addObserver(
              name, [this](const fnd::Notification& n) { userInfo.push_back(n.userInfo); })) {}
    // Has to stay above the observer: it is then ready before the first notification can arrive
    // and is destroyed after the observer.
    std::vector<Value> userInfo;
    fnd::NotificationCenter::Observer observer;
};

TEST(PageBarCommands, BarsShowHideAndTheLastingChoice) {
    struct Case {
        const char* what;
        Value keys;
        Calls tab;                   // what the screen receives for the tab bar
        std::optional<bool> lasting; // the root's showTabBar / showNavBar afterwards, when it changes
    };
    // "show" and "foreve" are accepted as number or text, and "show" arrives inverted: show 0
    // becomes "jsHiddenTabbar 1". Without "show" the bar is toggled, and then "foreve" 1 leaves
    // the lasting choice alone.
    const std::vector<Case> cases = {
        {"hide for this page", {{"show", 0}}, {"jsHiddenTabbar 1"}, std::nullopt},
        {"show for this page", {{"show", "1"}}, {"jsHiddenTabbar 0"}, std::nullopt},
        {"hide for good", {{"show", 0}, {"foreve", 1}}, {"jsHiddenTabbar 1"}, false},
        {"show for good", {{"show", 1}, {"foreve", "1"}}, {"jsHiddenTabbar 0"}, true},
        {"foreve 0 holds for this page", {{"show", 1}, {"foreve", 0}}, {"jsHiddenTabbar 0"}, std::nullopt},
        {"no show toggles", {{"foreve", 1}}, {"jsHiddenTabbarNonParametric"}, std::nullopt},
    };
    // Both bars follow the same rules, so one table serves for both; only the command, the call's
    // prefix and the root's field differ.
    for (bool tabBar : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tabBar ? " (tab bar)" : " (navigation bar)"));
            Page page;
            // Starts from the opposite of the expected lasting choice.
            const bool before = c.lasting ? !*c.lasting : true;
            page.root->showTabBar = page.root->showNavBar = before;
            Value body = c.keys;
            body["methodName"] = tabBar ? "controlBottomTabLayout" : "controllNavigateLayout";
            Calls expected = c.tab;
            if (!tabBar) {
                // Only the prefix is swapped, so the ending survives:
                // "jsHiddenTabbarNonParametric" becomes "jsHiddenNavBarNonParametric".
                for (auto& call : expected) {
                    call.replace(0, std::string("jsHiddenTabbar").size(), "jsHiddenNavBar");
                }
            }
            EXPECT_EQ(page.run(body), expected);
            // Without an expected lasting choice the field must still hold the value it started
            // with.
            EXPECT_EQ(tabBar ? page.root->showTabBar : page.root->showNavBar, c.lasting.value_or(before));
        }
    }
}

TEST(PageBarCommands, TheSecondaryPageServesOnlyTheNavigationBarHiding) {
    Page page(kPageBarGatesOpen, RecordingScreen::Serves::SecondaryPage);
    // Both start as true, so a lasting hide that was wrongly applied, or wrongly left out, shows
    // in the checks below.
    page.root->showTabBar = page.root->showNavBar = true;
    // Not served: nothing happens, and the lasting choice stays.
    EXPECT_EQ(page.run({{"methodName", "controlBottomTabLayout"}, {"show", 0}, {"foreve", 1}}), Calls{});
    EXPECT_TRUE(page.root->showTabBar);
    EXPECT_EQ(page.run({{"methodName", "navbarColor"}, {"color", "FF0000"}}), Calls{});
    EXPECT_EQ(page.run({{"methodName", "ctrlNavLeftBtnFun"}, {"funcNum", "6"}}), Calls{});
    // Served.
    EXPECT_EQ(page.run({{"methodName", "controllNavigateLayout"}, {"show", 0}, {"foreve", 1}}),
              Calls{"jsHiddenNavBar 1"});
    // Unlike the tab bar above, the same "show" 0 with "foreve" 1 is served here, so the lasting
    // choice changes with it.
    EXPECT_FALSE(page.root->showNavBar);
    EXPECT_EQ(page.run({{"methodName", "controllNavigateLayout"}}), Calls{"jsHiddenNavBarNonParametric"});
}

TEST(PageBarCommands, TabBarColourTakesItsAlphaFromTheTabBar) {
    struct Case {
        const char* what;
        Value settings;
        float tabAlpha;
        double barAlpha; // of the bar view's background colour
        Value body;
        std::vector<Value> posted;
    };
    const Value body = {{"methodName", "tabbarColor"}, {"color", "FF0000"}};
    // The alpha's source depends on the background type. Type "1" takes the tab bar's alpha, or
    // the setting's text when that alpha is 0, so 0.5 is posted as "0.500000" but the setting as
    // "0.8". Type "0" takes the alpha of the bar view's background, here "0.25". A missing
    // "forever" is posted as true.
    const std::vector<Case> cases = {
        {"image bar, no lasting alpha: the setting as stored",
         {{"tabBackgroundType", "1"}, {"TabbarAlpha", "0.8"}},
         0,
         1,
         body,
         {{{"color", "FF0000"}, {"alpha", "0.8"}, {"forever", true}}}},
        {"image bar with a lasting alpha",
         {{"tabBackgroundType", "1"}, {"TabbarAlpha", "0.8"}},
         0.5,
         1,
         with(body, {{"forever", 0}}),
         {{{"color", "FF0000"}, {"alpha", "0.500000"}, {"forever", false}}}},
        {"colour bar: the bar's own alpha",
         {{"tabBackgroundType", "0"}},
         0.5,
         0.25,
         with(body, {{"forever", "1"}}),
         {{{"color", "FF0000"}, {"alpha", "0.25"}, {"forever", true}}}},
        {"another background type", {{"tabBackgroundType", "2"}}, 0.5, 1, body, {}},
        {"no colour", {{"tabBackgroundType", "1"}}, 0.5, 1, {{"methodName", "tabbarColor"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Page page(with(kPageBarGatesOpen, c.settings));
        // Both alphas are set in every case, with different values, so the posted one shows which
        // source was used.
        page.tabs->setTabAlpha(c.tabAlpha);
        page.tabs->tabBarView()->setBackgroundColor(ui::Color::rgba(1, 1, 1, c.barAlpha));
        // Starts listening after the set-up, so only what the command posts is recorded.
        Posted posted("tabbarcolor");
        page.run(c.body);
        EXPECT_EQ(posted.userInfo, c.posted);
        // The colour is remembered only when it was also posted; in the two cases that post
        // nothing the field stays empty.
        EXPECT_EQ(page.harness.container().bridgeFields().tabbarColorString,
                  c.posted.empty() ? "" : "FF0000");
    }
    // A screen that is in no tab bar posts nothing.
    BridgeHarness alone(with(kPageBarGatesOpen, {{"tabBackgroundType", "1"}}));
    Posted posted("tabbarcolor");
    alone.call(body);
    EXPECT_TRUE(posted.userInfo.empty());
}

TEST(PageBarCommands, TabBarAlphaPassesTheBodyOn) {
    Page page;
    Posted posted("tabbarcolor");
    page.run({{"methodName", "tabbarAlpha"}, {"alpha", "0.3"}, {"forever", 1}});
    page.run({{"methodName", "tabbarAlpha"}, {"forever", 1}}); // no alpha: nothing
    // One entry for two commands: the second had no alpha. "forever" stays the number 1 here,
    // while "tabbarColor" turns it into a boolean.
    EXPECT_EQ(posted.userInfo, (std::vector<Value>{{{"alpha", "0.3"}, {"forever", 1}}}));
}

TEST(PageBarCommands, NavigationBarAlphaLastsOrGivesWayAtTheNextPage) {
    // The recorded form of red at half alpha, built by the same function the recording screen
    // uses, so both sides are formatted alike.
    const std::string red50 = RecordingScreen::describe(ui::Color::rgba(1, 0, 0, 0.5));
    {
        SCOPED_TRACE("for this page");
        Page page(with(kPageBarGatesOpen, {{"NavBarBgColor", "FF0000"}, {"NavBarAlpha", "1"}}));
        // The command brings only an alpha; the red comes from the setting "NavBarBgColor", and
        // the container's colour field holds it afterwards.
        EXPECT_EQ(page.run({{"methodName", "navbarAlpha"}, {"alpha", 0.5}, {"foreve", 0}}),
                  Calls{"jsChangeNavbarAlpha " + red50 + " 0.50"});
        EXPECT_EQ(page.harness.container().bridgeFields().navbarColorString, "FF0000");
        page.screen->calls.clear();
        // Starting the next page puts back the configured look: the same red at the setting's
        // alpha 1, in place of the 0.5 that held for one page.
        page.harness.engine().startLoad(std::string(BridgeHarness::kOrigin) + "/next.html");
        EXPECT_EQ(
            callsOf(page.screen->calls, "jsChangeNavbarAlpha"),
            Calls{"jsChangeNavbarAlpha " + RecordingScreen::describe(ui::Color::rgba(1, 0, 0, 1)) + " 1.00"});
    }
    {
        SCOPED_TRACE("for good");
        Page page(with(kPageBarGatesOpen, {{"NavBarBgColor", "FF0000"}, {"NavBarAlpha", "1"}}));
        // With "foreve" the alpha is kept in the container, and the start of the next page then
        // sends no alpha call that would undo it.
        page.run({{"methodName", "navbarAlpha"}, {"alpha", "0.5"}, {"foreve", "1"}});
        EXPECT_DOUBLE_EQ(page.harness.container().bridgeFields().navAlpha, 0.5);
        page.screen->calls.clear();
        // The record is cleared just before this load, so an alpha call found afterwards could
        // only come from the page start.
        page.harness.engine().startLoad(std::string(BridgeHarness::kOrigin) + "/next.html");
        EXPECT_EQ(callsOf(page.screen->calls, "jsChangeNavbarAlpha"), Calls{});
        // Later colours come at the lasting alpha.
        EXPECT_EQ(page.run({{"methodName", "navbarColor"}, {"color", "#FF0000"}}),
                  Calls{"jsChangeNabbarColor " + red50 + " 1"});
    }
}

TEST(PageBarCommands, ChangeTabbarPassesThirteenValues) {
    Page page;
    // The keys stand in the order in which their values are passed on, which is the order of the
    // expected call: title first, style last.
    const Value content = {{"title", "新"},
                           {"fontSize", "12"},
                           {"colorDefault", "#333333"},
                           {"colorSelect", "#FF0000"},
                           {"itemId", "2"},
                           {"imageDefault", "a.png"},
                           {"imageSelect", "b.png"},
                           {"url", "https://shop.example.com/t"},
                           {"function", "indexUrl"},
                           {"clickEvent", "1"},
                           {"name", "Nav"},
                           {"selectId", 1},
                           {"style", "3"}};
    // The content travels as JSON text inside the body, hence dump(); an object is not passed
    // directly.
    EXPECT_EQ(page.run({{"methodName", "ChangeTabbar"}, {"content", content.dump()}}),
              Calls{"jsChangeTabbarBtnTitle|新|12|#333333|#FF0000|2|a.png|b.png|https://shop.example.com/"
                    "t|indexUrl|1|"
                    "Nav|1|3"});
    // Text that is not JSON, JSON that is no object, a number and a missing content all lead to
    // the same call and not to silence: the fifth and twelfth values, itemId and selectId, become
    // 0 and the other eleven are empty.
    for (const Value& bad : {Value("not json"), Value("[1,2]"), Value(7), Value()}) {
        SCOPED_TRACE(bad.dump());
        Value body = {{"methodName", "ChangeTabbar"}};
        // The null case stands for a body without the key, so nothing is added for it.
        if (!bad.is_null()) body["content"] = bad;
        EXPECT_EQ(page.run(body), Calls{"jsChangeTabbarBtnTitle|||||0|||||||0|"});
    }
}

TEST(PageBarCommands, OpenWindowLoadsOnlyWebAddresses) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://shop.example.com/more.html", true},
        {"http://other.example.org/", true},
        {"/relative.html", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url);
        Page page;
        page.run({{"methodName", "OpenWindow"}, {"url", url}});
        // The container already holds one window, so 2 means a new one was opened and 1 that the
        // address was refused. A relative address counts as refused; it is not resolved against
        // the current page.
        EXPECT_EQ(page.harness.container().webArray().size(), opens ? 2u : 1u);
    }
}

TEST(PageBarCommands, StatusBarHiddenIsTheInverseOfHidden) {
    struct Case {
        Value body;
        bool hidden;
        bool lasting;
    };
    // "hidden" 1 shows the bar and "hidden" 0 hides it. An empty body acts like 0 and hides the
    // bar, but without "forever" the lasting field stays false.
    for (const auto& c : std::vector<Case>{{{{"hidden", 1}}, false, false},
                                           {{{"hidden", 0}, {"forever", 1}}, true, true},
                                           {Value::object(), true, false}}) {
        SCOPED_TRACE(c.body.dump());
        Page page;
        // Starts as false, so a true afterwards can only come from the command with "forever".
        page.root->sBarHidden = false;
        Posted posted("StatusBarHidden");
        Value body = c.body;
        body["methodName"] = "setStatusBarHidden";
        page.run(body);
        EXPECT_EQ(ui::Application::sharedApplication().isStatusBarHidden(), c.hidden);
        // The root's current state follows each command, while sBarHidden changes only with
        // "forever"; the notification carries the current state.
        EXPECT_EQ(page.root->currentSBarHidden, c.hidden);
        EXPECT_EQ(page.root->sBarHidden, c.lasting);
        EXPECT_EQ(posted.userInfo, (std::vector<Value>{{{"barHidden", c.hidden}}}));
    }
}

TEST(PageBarCommands, ScreenStateAndContainerFields) {
    // One Page serves the whole test, so later steps build on the fields the earlier ones left
    // behind. The version "3" matters only for the "ControlOpenApp" step.
    Page page(with(kPageBarGatesOpen, {{"WebAppCodeVersion", "3"}}));
    auto& container = page.harness.container();
    EXPECT_EQ(page.run({{"methodName", "navbarTitle"}, {"title", "标题"}, {"color", "00FF00"}}),
              Calls{"jsChangeNavbarString 标题 " + RecordingScreen::describe(ui::Color::rgba(0, 1, 0, 1))});
    // An empty colour is passed on as no colour, recorded as "none", and is not parsed into black
    // or another default.
    EXPECT_EQ(page.run({{"methodName", "navbarTitle"}, {"title", "t"}, {"color", ""}}),
              Calls{"jsChangeNavbarString t none"});
    EXPECT_EQ(page.run({{"methodName", "ctrlNavRightBtnFun"}, {"funcNum", 3}, {"buttonImage", ""}}),
              Calls{"jsCtrlNavRightBtnFun 3  0"});
    // With "forever" the choice is stored in refState as well, and changeRefresh stays false
    // because nothing departs from it.
    page.run({{"methodName", "downRefresh"}, {"open", 1}, {"forever", 1}});
    EXPECT_TRUE(container.bridgeFields().canRefresh && container.bridgeFields().refState &&
                !container.bridgeFields().changeRefresh);
    // Without "forever" only canRefresh changes: refState keeps the earlier lasting true, and
    // changeRefresh marks that the page now differs from it. The order of these two commands is
    // therefore part of the check.
    page.run({{"methodName", "downRefresh"}, {"open", 0}});
    EXPECT_TRUE(!container.bridgeFields().canRefresh && container.bridgeFields().refState &&
                container.bridgeFields().changeRefresh);
    page.run({{"methodName", "ControlSlide"}, {"funt", "1"}});
    EXPECT_EQ(page.root->swipeFun, 1);
    page.run({{"methodName", "setScreenOrientation"}, {"orientation", "7"}});
    // The orientation is checked only after the queued work has run. The root then holds it twice,
    // as the text "7" and as the number 7.
    page.harness.scheduler().runPending();
    EXPECT_EQ(page.root->foreverOrientation(), "7");
    EXPECT_EQ(page.root->orientation, 7);
    // "ControlOpenApp" is off while "WebAppCodeVersion" is "3".
    container.bridgeFields().isOpenOtherApp = false;
    page.run({{"methodName", "ControlOpenApp"}, {"type", 1}});
    EXPECT_FALSE(container.bridgeFields().isOpenOtherApp);
    page.run({{"methodName", "StatusBarTextColor"}, {"style", 0}});
    EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

} // namespace
} // namespace portico
