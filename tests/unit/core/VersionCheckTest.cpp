/*
 * Checks the version check from its decisions to its requests and alerts. VersionDecisionTest
 * calls the static functions that compare versions, build the form and turn a reply into a
 * VersionAlert or nothing, with no network. VersionCheckFlowTest adds a loopback server, a window
 * and a fake network state, and follows a whole check. The version service is asked first; its
 * reply may lead to an alert, to a store lookup or, when the request fails, to the availability
 * check. A flag in user defaults records that the version service answered and keeps the
 * availability check quiet.
 */
#include "core/VersionCheck.h"

#include "core/DeviceInfo.h"
#include "core/GetCSSManager.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace portico {
namespace {

using Effect = VersionAlert::Effect;
using Style = VersionAlert::Style;
using Action = VersionAlert::Action;

// Sets up a bundle with build number 11 and version 1.2.0, which the expected values below are
// measured against.
class VersionDecisionTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("versioncheck-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, as stored defaults
        // would change the form fields.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "bundle");
        fnd::Paths::setHome((m_dir / "home").string());
        setInfo({{"CFBundleIdentifier", "com.example.shop"},
                 {"CFBundleVersion", "11"},
                 {"CFBundleShortVersionString", "1.2.0"}});
        testing::installSettings({{"MainUrl", "https://shop.example.com/"}});
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        PorticoTest::TearDown();
    }
    // The plist is written before setMain() makes its folder the main bundle, so the bundle is
    // read with its final content.
    void setInfo(const fnd::Value& info) {
        ASSERT_TRUE(fnd::plist::writeXmlFile((m_dir / "bundle" / "Info.plist").string(), info).ok());
        fnd::Bundle::setMain((m_dir / "bundle").string());
    }

    std::filesystem::path m_dir;
};

TEST_F(VersionDecisionTest, VersionsCompareByNumberedParts) {
    // Parts are compared as numbers, so 1.10 is newer than 1.9.1 because 10 is more than 9; as
    // text it would be older. A missing part counts as zero, which makes 1.2 equal to 1.2.0, and
    // empty text is older than 1.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.10", "1.9.1", 1}, {"2.0", "1.9.9", 1},  {"1.2.1", "1.2.0", 1}, {"1.2", "1.2.0", 0},
        {"11", "12", -1},     {"1.0.12", "12", -1}, {"", "1", -1},         {"3", "3", 0},
    };
    for (auto [a, b, expected] : cases) {
        EXPECT_EQ(VersionCheck::compareVersions(a, b), expected) << a << " vs " << b;
        // The swapped pair must give the opposite sign, which catches a comparison that handles a
        // shorter version on one side only.
        EXPECT_EQ(VersionCheck::compareVersions(b, a), -expected) << b << " vs " << a;
    }
}

// With is_bottom_menu "1" the address is the btn_url of the tab that HomePage points to, counted
// from zero; with "0" HomePage is ignored.
TEST_F(VersionDecisionTest, MainAddressFollowsTheHomeTab) {
    fnd::Value tabs = fnd::Value::array(
        {{{"btn_url", "https://shop.example.com/tab0"}}, {{"btn_url", "https://shop.example.com/tab1"}}});
    // HomePage may be a number or text. An index past the end, or -1, falls back to MainUrl, so
    // the list must not be read before the range is checked.
    const std::tuple<const char*, fnd::Value, const char*> cases[] = {
        {"0", 1, "https://shop.example.com/"},
        {"1", 1, "https://shop.example.com/tab1"},
        {"1", "0", "https://shop.example.com/tab0"},
        {"1", 5, "https://shop.example.com/"}, // a home tab outside the list
        {"1", -1, "https://shop.example.com/"},
    };
    for (const auto& [bottom, home, expected] : cases) {
        testing::installSettings({{"MainUrl", "https://shop.example.com/"},
                                  {"is_bottom_menu", bottom},
                                  {"HomePage", home},
                                  {"Tabbar", tabs}});
        EXPECT_EQ(VersionCheck::mainUrl(), expected) << bottom << " " << home.dump();
    }
}

TEST_F(VersionDecisionTest, FormFieldsOfTheVersionCheck) {
    std::string model = DeviceInfo::shareManager().getDeviceName().value_or("");
    // Repeats the change expected of the model field: blanks and slashes become underscores, so
    // "iPad 5(WiFi)" is sent as "iPad_5(WiFi)". Going byte by byte is fine for Chinese names,
    // since no byte of a multi-byte UTF-8 character equals an ASCII character.
    for (char& c : model) {
        if (c == ' ' || c == '/') {
            c = '_';
        }
    }
    fnd::Value fields = VersionCheck::versionFields();
    // Compares the whole dictionary, so an extra field fails the test as well as a wrong one. With
    // nothing stored, both file numbers are "-1".
    EXPECT_EQ(fields, (fnd::Value{{"version", "11"},
                                  {"mainurl", "https://shop.example.com/"},
                                  {"jsno", "-1"},
                                  {"cssno", "-1"},
                                  {"osver", DeviceInfo::shareManager().getCurrentSystem()},
                                  {"model", model}}));
    EXPECT_EQ(model.find(' '), std::string::npos);

    fnd::UserDefaults::standardUserDefaults().setObject(
        "cssDic", {{"cssno", 3}, {"cssurl", "https://shop.example.com/s.css"}, {"jsno", "7"}, {"jsurl", ""}});
    fields = VersionCheck::versionFields();
    // The number 3 leaves as text. A file with a pending address is announced by its number; one
    // with neither address nor file is announced as "-1", so 7 is not sent.
    EXPECT_EQ(fields["cssno"], "3"); // being fetched
    EXPECT_EQ(fields["jsno"], "-1"); // its file is missing
}

// An update is offered when v_no is newer than the bundle's build number and there is a path to
// open. The alert takes its title from the data and its text from msg.
TEST_F(VersionDecisionTest, UpdateAlertOfASuccessReply) {
    // The datas part varies between the checks below while code and msg stay the same.
    auto reply = [](fnd::Value datas) {
        return fnd::Value{{"code", "200"}, {"msg", "新版本更快"}, {"datas", std::move(datas)}};
    };
    const Action cancel{"取消", Style::Cancel, Effect::Close, {}};
    const Action open{"确定", Style::Default, Effect::OpenUrl, "https://shop.example.com/app"};
    const fnd::Value datas = {
        {"v_no", "12"}, {"path", "https://shop.example.com/app"}, {"title", "更新"}, {"force", "0"}};

    auto offered = VersionCheck::updateAlert(reply(datas), "11");
    ASSERT_TRUE(offered);
    // Cancel comes before the confirming button, and the order is part of the comparison.
    EXPECT_EQ(*offered, (VersionAlert{"更新", "新版本更快", {cancel, open}}));

    fnd::Value forced = datas;
    forced["force"] = "1";
    // A forced update leaves out the cancel button, so opening the address is the one choice left.
    EXPECT_EQ(VersionCheck::updateAlert(reply(forced), "11"), (VersionAlert{"更新", "新版本更快", {open}}));

    fnd::Value noPath = datas;
    noPath["path"] = "";
    // With nothing to open there is no alert, even though 12 is newer than 11.
    EXPECT_FALSE(VersionCheck::updateAlert(reply(noPath), "11"));
    EXPECT_FALSE(VersionCheck::updateAlert(reply(datas), std::nullopt)); // no bundle build number
    // Equal numbers are not an update.
    EXPECT_FALSE(VersionCheck::updateAlert(reply(datas), "12"));
    EXPECT_TRUE(VersionCheck::updateAlert(reply(datas), "1.0.12")); // 1.0.12 is older than 12

    // The button texts come from the settings, trimmed.
    testing::installSettings(
        {{"update_version_cancel_ios", " 以后再说\n"}, {"update_version_sure_ios", "  "}});
    auto custom = VersionCheck::updateAlert(reply(datas), "11");
    ASSERT_TRUE(custom);
    // The setting loses its leading space and trailing line break. The second setting is blank
    // once trimmed, so the built-in text is used and the button is not left without a title.
    EXPECT_EQ(custom->actions[0].title, "以后再说");
    EXPECT_EQ(custom->actions[1].title, "确定");
}

// In a refusal, force decides whether there is a cancel button and close decides what the
// confirming button does: leave the application or just close the alert.
TEST_F(VersionDecisionTest, RefusalAlerts) {
    // Cancel has the default style here, unlike in the update alert, and the comparison includes
    // the style.
    const Action cancel{"取消", Style::Default, Effect::Close, {}};
    const Action exit{"确定", Style::Default, Effect::ExitApplication, {}};
    // Has the same title as the exit action, so the effect is the one difference between closing
    // the alert and ending the process.
    const Action ok{"确定", Style::Default, Effect::Close, {}};

    fnd::Value failure = {{"code", 500}, {"msg", "暂停服务"}, {"datas", {{"force", 0}, {"close", 1}}}};
    // force 0 keeps the cancel button and close 1 makes the other one end the application.
    EXPECT_EQ(VersionCheck::versionFailureAlert(failure),
              (VersionAlert{std::nullopt, "暂停服务", {cancel, exit}}));
    failure["msg"] = "";
    // A refusal without a message shows nothing, as there would be no text to display.
    EXPECT_FALSE(VersionCheck::versionFailureAlert(failure));

    // A missing force counts as forced: the first reply has none and gets the exit button alone.
    // The second has force "0" and no close, so both of its buttons just close the alert. Another
    // code, an empty message or a reply that is not a dictionary gives no alert.
    const std::pair<fnd::Value, std::optional<VersionAlert>> availability[] = {
        {{{"code", "0"}, {"msg", "已停用"}, {"datas", {{"close", "1"}}}},
         VersionAlert{std::nullopt, "已停用", {exit}}},
        {{{"code", "0"}, {"msg", "已停用"}, {"datas", {{"force", "0"}}}},
         VersionAlert{std::nullopt, "已停用", {cancel, ok}}},
        {{{"code", "1"}, {"msg", "已停用"}}, std::nullopt},
        {{{"code", "0"}, {"msg", ""}}, std::nullopt},
        {fnd::Value::array(), std::nullopt},
    };
    for (const auto& [reply, expected] : availability) {
        EXPECT_EQ(VersionCheck::availabilityAlert(reply), expected) << reply.dump();
    }
}

// The store's version is compared with the bundle's short version, not with its build number.
TEST_F(VersionDecisionTest, StoreLookupAlert) {
    // Has the shape of a store lookup reply: the details sit in the first entry of a results list.
    auto store = [](const char* version) {
        return fnd::Value{{"resultCount", 1},
                          {"results",
                           {{{"version", version},
                             {"trackViewUrl", "https://apps.example.com/app/id1"},
                             {"trackCensoredName", "小店"}}}}};
    };
    const VersionAlert expected{
        "提醒",
        "小店有1.2.1版本了",
        {{"取消", Style::Cancel, Effect::Close, {}},
         {"确定", Style::Default, Effect::OpenUrl, "https://apps.example.com/app/id1"}}};
    EXPECT_EQ(VersionCheck::storeAlert(store("1.2.1"), "1.2.0"), expected);
    EXPECT_TRUE(VersionCheck::storeAlert(store("1.10"), "1.9.1"));
    EXPECT_TRUE(VersionCheck::storeAlert(store("2.0"), "1.9.9"));
    // The same version, and below it an older one in the store, are not offered.
    EXPECT_FALSE(VersionCheck::storeAlert(store("1.2.0"), "1.2.0"));
    EXPECT_FALSE(VersionCheck::storeAlert(store("1.9.9"), "2.0"));
    // An empty result list and a reply that is plain text both give no alert, so neither may be
    // indexed before it is checked.
    EXPECT_FALSE(VersionCheck::storeAlert({{"resultCount", 0}, {"results", fnd::Value::array()}}, "1.0"));
    EXPECT_FALSE(VersionCheck::storeAlert(fnd::Value("text"), "1.0"));

    testing::installSettings({{"update_version_message_ios", "\n去商店更新吧 "}});
    // A message from the settings replaces the built-in sentence, again after trimming.
    EXPECT_EQ(VersionCheck::storeAlert(store("1.2.1"), "1.2.0")->message, "去商店更新吧");
}

// The checks against a loopback server standing in for the customer's server and the store.
class VersionCheckFlowTest : public VersionDecisionTest {
protected:
    void SetUp() override {
        VersionDecisionTest::SetUp();
        auto& s = m_server.server();
        // Handlers run on server threads while the test reads and changes the same counters and
        // replies, so each handler takes the lock for its whole body.
        s.Post("/version", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            ++m_versionPosts;
            m_lastForm = req.params;
            res.status = m_versionStatus;
            res.set_content(m_versionReply, "text/html");
        });
        s.Post("/available", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            ++m_availabilityPosts;
            res.set_content(m_availabilityReply, "application/json");
        });
        s.Get("/lookup", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            ++m_lookups;
            m_lookupId = req.get_param_value("id");
            res.set_content(m_storeReply, "text/javascript");
        });
        // The server starts before its addresses are put into the lookup override and the settings
        // below.
        ASSERT_TRUE(m_server.start());
        testing::setAppStoreLookupUrl(m_server.url("/lookup"));
        testing::installSettings({{"MainUrl", "https://shop.example.com/"},
                                  {"CheckVersionURL", m_server.url("/version")},
                                  {"CheckAppURL", m_server.url("/available")},
                                  {"AppleID", "1234"}});
        m_window = std::make_shared<ui::Window>();
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
        // The function captures this and returns m_window at the time of the call, so a test can
        // put in a new window without making a new VersionCheck.
        m_check = VersionCheck::create([this] { return m_window; });
    }
    void TearDown() override {
        // The server stops first: its handlers use the mutex and replies, which are declared after
        // it and so are destroyed before it.
        m_server.stop();
        testing::setAppStoreLookupUrl("");
        m_check.reset();
        m_window.reset();
        VersionDecisionTest::TearDown();
    }

    // True once the version service has given an answer. Tests also use it as a sign that the
    // reply has been handled.
    bool flag() {
        return fnd::UserDefaults::standardUserDefaults().boolForKey(VersionCheck::kCheckVersionKey);
    }
    // Runs the main queue until cond holds, then lets any late work settle.
    void settle(const std::function<bool()>& cond) {
        EXPECT_TRUE(m_sched->runUntil(cond, std::chrono::seconds(5)));
        // Without these extra 100 ms, an unwanted second request or alert could come after the
        // checks and go unnoticed.
        m_sched->runUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    // Puts title and style into one text, so that a button with the right words but the wrong
    // style fails the comparison.
    std::vector<std::string> buttons(const ui::AlertControllerPtr& alert) {
        std::vector<std::string> titles;
        for (const auto& a : alert->actions()) {
            titles.push_back(a->title + (a->style == ui::AlertActionStyle::Cancel ? "(cancel)" : ""));
        }
        return titles;
    }

    // With false, requests run on real worker threads, while tests can still move timers forward
    // by hand.
    fnd::testing::ScopedVirtualScheduler m_sched{false};
    net::testing::ScopedFakeReachability m_reachability;
    support::LoopbackServer m_server;
    std::mutex m_mutex;
    // The fields from here to the store reply are shared with the handlers and guarded by m_mutex.
    int m_versionPosts = 0;
    int m_availabilityPosts = 0;
    int m_lookups = 0;
    std::string m_lookupId;
    httplib::Params m_lastForm;
    int m_versionStatus = 200;
    std::string m_versionReply;
    // By default the availability service has no objection and the store has no entry, so a test
    // that sets just the version reply sees no other alert.
    std::string m_availabilityReply = R"({"code":"1","msg":""})";
    std::string m_storeReply = R"({"resultCount":0,"results":[]})";
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<VersionCheck> m_check;
};

// Runs whole checks through the same VersionCheck, one per kind of reply, and compares the
// requests made, the alert shown and what its last button does.
TEST_F(VersionCheckFlowTest, ReplyTable) {
    struct Case {
        const char* name;
        int status;
        std::string versionReply;
        std::string availabilityReply;
        std::string storeReply;
        int availabilityPosts;
        int lookups;
        // An alert made without a title shows up with an empty one in the user interface, so such
        // cases expect "" here and not std::nullopt.
        std::optional<std::string> title; // no alert when std::nullopt
        std::string message;
        std::vector<std::string> buttons;
        // Empty also for an address that the app declines to open.
        std::vector<std::string> opened; // after tapping the last button
        bool exits;
    };
    const std::string update =
        R"({"code":"200","msg":"有新版本","datas":{"v_no":"12","path":"https://shop.example.com/app","title":"更新","force":"0"}})";
    std::string forced = update;
    // 11 is the length of the replaced text: seven characters for the quoted key, one colon and
    // three for the quoted digit.
    forced.replace(forced.find(R"("force":"0")"), 11, R"("force":"1")");
    // The replies steer the chain. v_no 12 is newer than build 11 and gives an alert; v_no 11 ends
    // the check in silence; v_no "0" passes the question to the store; status 500 passes it to the
    // availability service. An "itms-apps" path still gives its alert, but the tap opens nothing.
    const Case cases[] = {
        {.name = "update offered",
         .status = 200,
         .versionReply = update,
         .availabilityReply = "",
         .storeReply = "",
         .availabilityPosts = 0,
         .lookups = 0,
         .title = "更新",
         .message = "有新版本",
         .buttons = {"取消(cancel)", "确定"},
         .opened = {"https://shop.example.com/app"},
         .exits = false},
        {.name = "update forced",
         .status = 200,
         .versionReply = forced,
         .availabilityReply = "",
         .storeReply = "",
         .availabilityPosts = 0,
         .lookups = 0,
         .title = "更新",
         .message = "有新版本",
         .buttons = {"确定"},
         .opened = {"https://shop.example.com/app"},
         .exits = false},
        {.name = "no update",
         .status = 200,
         .versionReply = R"({"code":"200","msg":"","datas":{"v_no":11,"path":"https://x/"}})",
         .availabilityReply = "",
         .storeReply = "",
         .availabilityPosts = 0,
         .lookups = 0,
         .title = std::nullopt,
         .message = "",
         .buttons = {},
         .opened = {},
         .exits = false},
        {.name = "store is newer",
         .status = 200,
         .versionReply = R"({"code":"200","datas":{"v_no":"0"}})",
         .availabilityReply = "",
         .storeReply =
             R"({"results":[{"version":"1.2.1","trackViewUrl":"https://apps.example.com/id1","trackCensoredName":"小店"}]})",
         .availabilityPosts = 0,
         .lookups = 1,
         .title = "提醒",
         .message = "小店有1.2.1版本了",
         .buttons = {"取消(cancel)", "确定"},
         .opened = {"https://apps.example.com/id1"},
         .exits = false},
        {.name = "address not for the web",
         .status = 200,
         .versionReply =
             R"({"code":"200","msg":"m","datas":{"v_no":"12","path":"itms-apps://x/app","title":"t","force":"1"}})",
         .availabilityReply = "",
         .storeReply = "",
         .availabilityPosts = 0,
         .lookups = 0,
         .title = "t",
         .message = "m",
         .buttons = {"确定"},
         .opened = {},
         .exits = false},
        {.name = "refused by the version service",
         .status = 200,
         .versionReply = R"({"code":500,"msg":"暂停服务","datas":{"force":0,"close":1}})",
         .availabilityReply = "",
         .storeReply = "",
         .availabilityPosts = 0,
         .lookups = 0,
         .title = "",
         .message = "暂停服务",
         .buttons = {"取消", "确定"},
         .opened = {},
         .exits = true},
        {.name = "availability closed",
         .status = 500,
         .versionReply = "{}",
         .availabilityReply = R"({"code":"0","msg":"已停用","datas":{"close":"1"}})",
         .storeReply = "",
         .availabilityPosts = 1,
         .lookups = 0,
         .title = "",
         .message = "已停用",
         .buttons = {"确定"},
         .opened = {},
         .exits = true},
        {.name = "availability open",
         .status = 500,
         .versionReply = "{}",
         .availabilityReply = R"({"code":"1","msg":"欢迎"})",
         .storeReply = "",
         .availabilityPosts = 1,
         .lookups = 0,
         .title = std::nullopt,
         .message = "",
         .buttons = {},
         .opened = {},
         .exits = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the alerts, opened addresses and exit codes of the case before, which would
        // otherwise be counted here.
        ui::testing::reset();
        // An exit case leaves its window faded and moved away, so each case gets a fresh one.
        m_window = std::make_shared<ui::Window>();
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
        // A flag left set by an earlier case would silence the availability check in the two cases
        // that expect it.
        fnd::UserDefaults::standardUserDefaults().setBool(VersionCheck::kCheckVersionKey, false);
        {
            std::lock_guard lock(m_mutex);
            m_versionStatus = c.status;
            m_versionReply = c.versionReply;
            // Cases that do not care about a service leave its reply empty and get a harmless one,
            // so an unexpected request shows in the counters and not as a parse failure.
            m_availabilityReply = c.availabilityReply.empty() ? R"({"code":"1"})" : c.availabilityReply;
            m_storeReply = c.storeReply.empty() ? R"({"results":[]})" : c.storeReply;
            m_versionPosts = m_availabilityPosts = m_lookups = 0;
        }
        m_check->checkVersionAndStoreVersion();
        // Waits for the expected counts and, where there is one, the alert. An alert is made after
        // its reply arrives, so the counters alone would be too early.
        settle([&] {
            std::lock_guard lock(m_mutex);
            return m_versionPosts == 1 && m_availabilityPosts == c.availabilityPosts &&
                   m_lookups == c.lookups && (!c.title || ui::testing::lastAlert());
        });
        {
            std::lock_guard lock(m_mutex);
            // Checked again after the settling time, since an extra request may have come in after
            // the wait ended.
            EXPECT_EQ(m_versionPosts, 1);
            EXPECT_EQ(m_availabilityPosts, c.availabilityPosts);
            EXPECT_EQ(m_lookups, c.lookups);
        }
        auto alerts = ui::testing::alertHistory();
        if (!c.title) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        auto alert = alerts[0];
        EXPECT_EQ(alert->title(), *c.title);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(buttons(alert), c.buttons);
        // The last button is the confirming one in every case with an alert.
        ASSERT_TRUE(alert->tapAction(alert->actions().size() - 1));
        // The effect of a tap may be queued, so the queue runs before the opened addresses are
        // read.
        m_sched->runPending();
        EXPECT_EQ(ui::testing::urlOpener()->opened, c.opened);
        if (c.exits) {
            // The window fades out while it slides up by its height, then the process ends.
            EXPECT_EQ(m_window->alpha(), 0);
            EXPECT_EQ(m_window->frame().origin.y, -m_window->frame().size.height);
            // The process must not end before the animation has had its time; moving the clock
            // forward by 0.8 seconds is enough to finish it.
            EXPECT_TRUE(ui::testing::exitCodes().empty());
            m_sched->advance(0.8);
            EXPECT_EQ(ui::testing::exitCodes(), std::vector<int>{0});
        } else {
            // Gives a wrongly started exit more time than the real one needs before checking that
            // none happened.
            m_sched->advance(1.0);
            EXPECT_TRUE(ui::testing::exitCodes().empty());
            EXPECT_EQ(m_window->alpha(), 1);
        }
    }
}

// Follows a reply that offers no update but carries an inject part, which is meant for the style
// sheet and script manager.
TEST_F(VersionCheckFlowTest, FormFlagAndInject) {
    m_versionReply =
        R"({"code":"200","datas":{"v_no":"11"},"inject":{"cssopen":"1","cssno":"9","cssurl":""}})";
    m_check->checkVersion();
    // The flag is set once the reply has been handled, so waiting for it also means the inject
    // part can be checked.
    settle([&] { return flag(); });
    {
        std::lock_guard lock(m_mutex);
        // The form is a multimap, so a field sent twice would raise the count above six.
        EXPECT_EQ(m_lastForm.size(), 6u);
        EXPECT_EQ(m_lastForm.find("version")->second, "11");
        EXPECT_EQ(m_lastForm.find("mainurl")->second, "https://shop.example.com/");
        // The form was built before the reply came, so it still says "-1" and not the 9 that the
        // reply brings.
        EXPECT_EQ(m_lastForm.find("cssno")->second, "-1");
    }
    // The inject object is stored as it came, under the key from which the next page load and the
    // next version check read.
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().objectForKey("cssDic"),
              (fnd::Value{{"cssopen", "1"}, {"cssno", "9"}, {"cssurl", ""}}));

    // While the flag is set the availability check asks nothing.
    m_check->checkAppAvailable();
    // An absent request cannot be waited for, so the queue runs for a fixed time before the
    // counter is read.
    m_sched->runUntil([] { return false; }, std::chrono::milliseconds(100));
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_availabilityPosts, 0);
}

// The version service is the entrance to the chain: without its address neither the availability
// service nor the store is asked, although both are configured here.
TEST_F(VersionCheckFlowTest, NoVersionAddressNoRequest) {
    testing::installSettings({{"CheckAppURL", m_server.url("/available")}, {"AppleID", "1234"}});
    m_check->checkVersionAndStoreVersion();
    m_sched->runUntil([] { return false; }, std::chrono::milliseconds(100));
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_versionPosts + m_availabilityPosts + m_lookups, 0);
}

TEST_F(VersionCheckFlowTest, AlertWaitsWhileTheWindowPresentsAnotherScreen) {
    // Presented without animation, so the other screen is in place before the check starts.
    m_window->rootViewController()->presentViewController(std::make_shared<ui::ViewController>(),
                                                          ui::Animated::No);
    m_versionReply =
        R"({"code":"200","msg":"m","datas":{"v_no":"12","path":"https://shop.example.com/app","title":"t"}})";
    m_check->checkVersion();
    // The set flag proves that the reply was handled. Without this wait an empty alert history
    // could just mean that no answer had come yet.
    settle([&] { return flag(); });
    EXPECT_TRUE(ui::testing::alertHistory().empty());
}

TEST_F(VersionCheckFlowTest, OfflineVersionCheckFallsBackToNothing) {
    // The server is running and would answer, so the missing requests are due to the reported
    // network state.
    m_reachability->setStatus(net::NetworkStatus::NotReachable);
    m_check->checkVersion();
    m_sched->runUntil([] { return false; }, std::chrono::milliseconds(100));
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_versionPosts + m_availabilityPosts, 0);
    // The flag stays unset because nobody answered, which leaves a later availability check free
    // to ask.
    EXPECT_FALSE(flag());
}

} // namespace
} // namespace portico
