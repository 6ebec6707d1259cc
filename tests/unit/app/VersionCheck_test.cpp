/*
 * Exercises the decisions behind the version check: which address and form fields are sent, and
 * which alert, if any, a decoded reply leads to. The functions under test read process-wide state
 * (settings, main bundle, home directory, user defaults), so the fixture rebuilds that state for
 * each test and clears it afterwards. Alerts are compared as plain values, buttons and their order
 * included. Some tests install other settings midway, and the calls after that point depend on
 * them.
 */
#include "app/VersionCheck.h"

#include "app/DeviceInfo.h"
#include "app/GetPlist.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/Reset.h"
#include "web/GetCSSManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using Effect = VersionAlert::Effect;
using Style = VersionAlert::Style;
using Action = VersionAlert::Action;

// Every test starts from build 11, short version 1.2.0 and one MainUrl; the expected values below
// rest on these.
class VersionDecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the installs below, so they cannot wipe what this test sets up.
        fnd::testing::reset();
        testing::resetSettings();
        // Process id plus test name keeps test processes running side by side out of each other's
        // files.
        m_dir = std::filesystem::temp_directory_path() /
                ("versioncheck-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a directory of the same name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "bundle");
        fnd::Paths::setHome((m_dir / "home").string());
        setInfo({{"CFBundleIdentifier", "com.example.shop"},
                 {"CFBundleVersion", "11"},
                 {"CFBundleShortVersionString", "1.2.0"}});
        testing::installSettings({{"MainUrl", "https://shop.example.com/"}});
    }
    void TearDown() override {
        testing::resetSettings();
        fnd::testing::reset();
        std::filesystem::remove_all(m_dir);
    }
    void setInfo(const fnd::Value& info) {
        // A failed write leaves only this helper, but gtest then skips the test body because SetUp
        // recorded a fatal failure.
        ASSERT_TRUE(fnd::plist::writeXmlFile((m_dir / "bundle" / "Info.plist").string(), info).ok());
        fnd::Bundle::setMain((m_dir / "bundle").string());
    }

    std::filesystem::path m_dir;
};

// Parts compare as numbers, so 1.10 is newer than 1.9.1 (10 against 9), where a text comparison
// would say the opposite. Missing parts count as zero: 1.2 equals 1.2.0. 1.0.12 is older than 12
// because 1 against 12 settles it at the first part.
TEST_F(VersionDecisionTest, VersionsCompareByNumberedParts) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.10", "1.9.1", 1}, {"2.0", "1.9.9", 1},  {"1.2.1", "1.2.0", 1}, {"1.2", "1.2.0", 0},
        {"11", "12", -1},     {"1.0.12", "12", -1}, {"", "1", -1},         {"3", "3", 0},
    };
    for (auto [a, b, expected] : cases) {
        EXPECT_EQ(VersionCheck::compareVersions(a, b), expected) << a << " vs " << b;
        // Swapping the arguments must flip the sign, which also pins the results to exactly -1, 0
        // and 1.
        EXPECT_EQ(VersionCheck::compareVersions(b, a), -expected) << b << " vs " << a;
    }
}

TEST_F(VersionDecisionTest, MainAddressFollowsTheHomeTab) {
    fnd::Value tabs = fnd::Value::array(
        {{{"btn_url", "https://shop.example.com/tab0"}}, {{"btn_url", "https://shop.example.com/tab1"}}});
    // With is_bottom_menu "0" the HomePage is ignored and MainUrl is used. With "1" it is a
    // zero-based index into Tabbar, as number or text, so 1 picks tab1 and "0" picks tab0. An
    // index past the end or below zero falls back to MainUrl.
    const std::tuple<const char*, fnd::Value, const char*> cases[] = {
        {"0", 1, "https://shop.example.com/"},
        {"1", 1, "https://shop.example.com/tab1"},
        {"1", "0", "https://shop.example.com/tab0"},
        {"1", 5, "https://shop.example.com/"}, // a home tab outside the list
        {"1", -1, "https://shop.example.com/"},
    };
    for (const auto& [bottom, home, expected] : cases) {
        // Each row supplies all four keys, so no row depends on what an earlier one installed.
        testing::installSettings({{"MainUrl", "https://shop.example.com/"},
                                  {"is_bottom_menu", bottom},
                                  {"HomePage", home},
                                  {"Tabbar", tabs}});
        EXPECT_EQ(VersionCheck::mainUrl(), expected) << bottom << " " << home.dump();
    }
}

TEST_F(VersionDecisionTest, FormFieldsOfTheVersionCheck) {
    // The expected model is the device name with blanks and slashes turned into underscores, so a
    // name like "A 1/2" is sent as "A_1_2". A missing name is sent as empty text.
    std::string model = DeviceInfo::shareManager().getDeviceName().value_or("");
    for (char& c : model) {
        if (c == ' ' || c == '/') {
            c = '_';
        }
    }
    // With no cssDic stored, both resource numbers are "-1"; version is the build number, not the
    // short version 1.2.0.
    fnd::Value fields = VersionCheck::versionFields();
    EXPECT_EQ(fields, (fnd::Value{{"version", "11"},
                                  {"mainurl", "https://shop.example.com/"},
                                  {"jsno", "-1"},
                                  {"cssno", "-1"},
                                  {"osver", DeviceInfo::shareManager().getCurrentSystem()},
                                  {"model", model}}));
    EXPECT_EQ(model.find(' '), std::string::npos);

    // The number 3 is sent as the text "3". The script's stored "7" is not sent: with an empty
    // jsurl it is reported as "-1", as if nothing were stored.
    fnd::UserDefaults::standardUserDefaults().setObject(
        "cssDic", {{"cssno", 3}, {"cssurl", "https://shop.example.com/s.css"}, {"jsno", "7"}, {"jsurl", ""}});
    fields = VersionCheck::versionFields();
    EXPECT_EQ(fields["cssno"], "3"); // being fetched
    EXPECT_EQ(fields["jsno"], "-1"); // its file is missing
}

TEST_F(VersionDecisionTest, UpdateAlertOfASuccessReply) {
    // Wraps the datas in a success reply, so the cases below differ only in datas and in the
    // installed build.
    auto reply = [](fnd::Value datas) {
        return fnd::Value{{"code", "200"}, {"msg", "新版本更快"}, {"datas", std::move(datas)}};
    };
    const Action cancel{"取消", Style::Cancel, Effect::Close, {}};
    const Action open{"确定", Style::Default, Effect::OpenUrl, "https://shop.example.com/app"};
    const fnd::Value datas = {
        {"v_no", "12"}, {"path", "https://shop.example.com/app"}, {"title", "更新"}, {"force", "0"}};

    // 12 is newer than 11 and force is "0", so the user may decline: cancel comes first, then the
    // button that opens path.
    auto offered = VersionCheck::updateAlert(reply(datas), "11");
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, (VersionAlert{"更新", "新版本更快", {cancel, open}}));

    // A forced update drops the cancel button and leaves opening the address as the only way on.
    fnd::Value forced = datas;
    forced["force"] = "1";
    EXPECT_EQ(VersionCheck::updateAlert(reply(forced), "11"), (VersionAlert{"更新", "新版本更快", {open}}));

    // Without an address there is nothing for the confirm button to open, so no alert is made.
    fnd::Value noPath = datas;
    noPath["path"] = "";
    EXPECT_FALSE(VersionCheck::updateAlert(reply(noPath), "11"));
    EXPECT_FALSE(VersionCheck::updateAlert(reply(datas), std::nullopt)); // no bundle build number
    EXPECT_FALSE(VersionCheck::updateAlert(reply(datas), "12"));
    EXPECT_TRUE(VersionCheck::updateAlert(reply(datas), "1.0.12")); // 1.0.12 is older than 12

    // The button texts come from the settings, trimmed.
    testing::installSettings(
        {{"update_version_cancel_ios", " 以后再说\n"}, {"update_version_sure_ios", "  "}});
    // A text that is blank after trimming counts as unset, so the confirm button keeps its default
    // title while the cancel button takes the custom one.
    auto custom = VersionCheck::updateAlert(reply(datas), "11");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->actions[0].title, "以后再说");
    EXPECT_EQ(custom->actions[1].title, "确定");
}

TEST_F(VersionDecisionTest, RefusalAlerts) {
    // Unlike in the update alert, cancel has the Default style here, and the comparison covers the
    // style.
    const Action cancel{"取消", Style::Default, Effect::Close, {}};
    const Action exit{"确定", Style::Default, Effect::ExitApplication, {}};
    const Action ok{"确定", Style::Default, Effect::Close, {}};

    // Here force 0 adds the cancel button and close 1 makes confirm exit the application. The
    // flags are numbers in this reply and texts in the ones below.
    fnd::Value failure = {{"code", 500}, {"msg", "暂停服务"}, {"datas", {{"force", 0}, {"close", 1}}}};
    EXPECT_EQ(VersionCheck::versionFailureAlert(failure),
              (VersionAlert{std::nullopt, "暂停服务", {cancel, exit}}));
    // A refusal without a message shows nothing.
    failure["msg"] = "";
    EXPECT_FALSE(VersionCheck::versionFailureAlert(failure));

    // Only code "0" with a message gives an alert. The first reply has no force, and its single
    // button exits; the second has force "0" but no close, so cancel appears and confirm merely
    // closes. A reply that is an array gives no alert.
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

TEST_F(VersionDecisionTest, StoreLookupAlert) {
    // A lookup reply with one hit, in which only the version varies.
    auto store = [](const char* version) {
        return fnd::Value{{"resultCount", 1},
                          {"results",
                           {{{"version", version},
                             {"trackViewUrl", "https://apps.example.com/app/id1"},
                             {"trackCensoredName", "小店"}}}}};
    };
    // The default message joins the found name and version: 小店 and 1.2.1 give 小店有1.2.1版本了.
    const VersionAlert expected{
        "提醒",
        "小店有1.2.1版本了",
        {{"取消", Style::Cancel, Effect::Close, {}},
         {"确定", Style::Default, Effect::OpenUrl, "https://apps.example.com/app/id1"}}};
    EXPECT_EQ(VersionCheck::storeAlert(store("1.2.1"), "1.2.0"), expected);
    EXPECT_TRUE(VersionCheck::storeAlert(store("1.10"), "1.9.1"));
    EXPECT_TRUE(VersionCheck::storeAlert(store("2.0"), "1.9.9"));
    EXPECT_FALSE(VersionCheck::storeAlert(store("1.2.0"), "1.2.0"));
    EXPECT_FALSE(VersionCheck::storeAlert(store("1.9.9"), "2.0"));
    // An empty result list and a reply that is plain text both mean no alert.
    EXPECT_FALSE(VersionCheck::storeAlert({{"resultCount", 0}, {"results", fnd::Value::array()}}, "1.0"));
    EXPECT_FALSE(VersionCheck::storeAlert(fnd::Value("text"), "1.0"));

    // The configured message replaces the whole sentence, name and version included, and is
    // trimmed like the button texts.
    testing::installSettings({{"update_version_message_ios", "\n去商店更新吧 "}});
    EXPECT_EQ(VersionCheck::storeAlert(store("1.2.1"), "1.2.0")->message, "去商店更新吧");
}

} // namespace
} // namespace portico
