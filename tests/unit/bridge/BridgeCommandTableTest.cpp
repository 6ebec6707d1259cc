/*
 * Follows a page's message from arrival to the host. A table holds uniquely named rows, each with
 * a gate that depends on a setting and room for one handler; the gate check turns a row and a
 * settings lookup into a decision. The dispatcher checks the origin first, then the message and
 * its command name, then the gate, and only then calls the host to run the command. Dispatcher
 * tests use a host that merely records its calls, so they need no plugged handlers.
 */
#include "bridge/BridgeCommandTable.h"
#include "bridge/ScriptMessageDispatcher.h"
#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace portico {
namespace {

using fnd::Value;

// Makes a settings lookup that owns its dictionary, so it can outlive the argument. Null is
// reported as absent, which is why a null setting and a missing one reach the gate as the same
// thing.
SettingsLookup settingsOf(Value dict) {
    return [dict = std::move(dict)](std::string_view key) -> std::optional<Value> {
        auto it = dict.find(std::string(key));
        if (it == dict.end() || it->is_null()) return std::nullopt;
        return *it;
    };
}

// Adding or removing a row means changing the count here. The loop keeps the rules on rows: names
// are unique, an alert gate has a text to show, and each gated row names the setting it reads.
TEST(BridgeCommandTable, StandardRowsAreTheHundredAndThirtyDistinctCommands) {
    auto rows = BridgeCommandTable::standardRows();
    ASSERT_EQ(rows.size(), 130u);
    std::set<std::string> names;
    for (const auto& row : rows) {
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // here with its name.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        if (row.gate == GateKind::Alert) {
            EXPECT_FALSE(row.alertText.empty()) << row.name;
        }
        if (row.gate != GateKind::None) {
            EXPECT_FALSE(row.gateKey.empty()) << row.name;
        }
    }
    // The misspellings pages send are the names.
    for (const char* name : {"controllNavigateLayout", "ShareImgByPlatfrom", "showFullVoideoAd"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST(BridgeCommandTable, DuplicateNamesAndBadPlugsAreRefused) {
    auto rows = BridgeCommandTable::standardRows();
    // One repeated row is enough for make to refuse the whole table.
    rows.push_back(rows.front());
    EXPECT_FALSE(BridgeCommandTable::make(rows).ok());

    auto table = BridgeCommandTable::make(BridgeCommandTable::standardRows());
    ASSERT_TRUE(table.ok());
    // The first star opens the result, the second the shared pointer in it; the reference is valid
    // while table lives.
    auto& t = **table;
    BridgeHandler handler = [](BridgeCall&) {};
    EXPECT_FALSE(t.plug("noSuchCommand", handler).ok());
    EXPECT_FALSE(t.plug("Share", handler).ok()); // names are case-sensitive
    EXPECT_TRUE(t.plug("share", handler).ok());
    EXPECT_FALSE(t.plug("share", handler).ok()); // one handler per row
    // The refused second plug leaves the row with a handler.
    EXPECT_TRUE(t.find("share")->handler);
}

// One gate check. The alert text and form are compared only when the gate closes with an alert; in
// the other cases "" and AlertForm::A are fillers.
struct GateCase {
    const char* command;
    Value settings;
    GateDecision expected;
    const char* alert; // when the alert shows
    AlertForm form;
};

TEST(BridgeGate, TableOfGates) {
    // Most gates here open on "1", true or 1 and stay closed on "0", "no", null or a missing key.
    // ControlOpenApp works the other way round: it is open without its setting or with "2", and
    // closed with 3 as text or number. share and shareImage read the same setting and show the
    // same text, but in different forms, so the form belongs to the row and not to the setting.
    const std::vector<GateCase> cases = {
        {"getDeviceIdentifier", {{"JSControlDeviceID", "1"}}, GateDecision::Open, "", AlertForm::A},
        {"getDeviceIdentifier", {{"JSControlDeviceID", true}}, GateDecision::Open, "", AlertForm::A},
        {"getDeviceIdentifier",
         {{"JSControlDeviceID", "0"}},
         GateDecision::ClosedWithAlert,
         "没有开启获取设备标识符功能",
         AlertForm::A},
        {"getDeviceIdentifier", Value::object(), GateDecision::ClosedWithAlert, "没有开启获取设备标识符功能",
         AlertForm::A},
        {"getDeviceIdentifier",
         {{"JSControlDeviceID", nullptr}},
         GateDecision::ClosedWithAlert,
         "没有开启获取设备标识符功能",
         AlertForm::A},
        {"share", {{"is_share", "0"}}, GateDecision::ClosedWithAlert, "没有开启分享功能", AlertForm::B},
        {"shareImage", {{"is_share", "no"}}, GateDecision::ClosedWithAlert, "没有开启分享功能", AlertForm::A},
        {"openApp", Value::object(), GateDecision::ClosedWithAlert, "没有开启检测和打开APP功能",
         AlertForm::B},
        {"FaceDetectLogin", Value::object(), GateDecision::ClosedWithAlert, "没有开启人脸识别功能",
         AlertForm::B},
        {"getNetType", Value::object(), GateDecision::ClosedWithAlert, "没有开启获取网络状态功能",
         AlertForm::A},
        {"getWifiSSID", {{"is_ssid", "0"}}, GateDecision::ClosedSilently, "", AlertForm::A},
        {"getWifiSSID", {{"is_ssid", 1}}, GateDecision::Open, "", AlertForm::A},
        {"navbarAlpha", Value::object(), GateDecision::ClosedSilently, "", AlertForm::A},
        {"ReplacementResource", {{"isReadResource", "1"}}, GateDecision::Open, "", AlertForm::A},
        {"ControlOpenApp", {{"WebAppCodeVersion", "3"}}, GateDecision::ClosedSilently, "", AlertForm::A},
        {"ControlOpenApp", {{"WebAppCodeVersion", 3}}, GateDecision::ClosedSilently, "", AlertForm::A},
        {"ControlOpenApp", {{"WebAppCodeVersion", "2"}}, GateDecision::Open, "", AlertForm::A},
        {"ControlOpenApp", Value::object(), GateDecision::Open, "", AlertForm::A},
        {"getBuild", Value::object(), GateDecision::Open, "", AlertForm::A},
        {"cleanCache", Value::object(), GateDecision::Open, "", AlertForm::A},
    };
    auto table = BridgeCommandTable::make(BridgeCommandTable::standardRows());
    ASSERT_TRUE(table.ok());
    for (const auto& c : cases) {
        // Names the command and its settings in a failure, since many cases share a command.
        SCOPED_TRACE(std::string(c.command) + " " + c.settings.dump());
        const auto* row = (*table)->find(c.command);
        // find gives null for an unknown name, so the test must stop before the row is used.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(evaluateGate(*row, settingsOf(c.settings)), c.expected);
        // The decision carries neither text nor form; whoever shows the alert takes both from the
        // row.
        if (c.expected == GateDecision::ClosedWithAlert) {
            EXPECT_EQ(row->alertText, c.alert);
            EXPECT_EQ(row->form, c.form);
        }
    }
}

// The dispatcher against a recording host.
class DispatcherTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        auto made = BridgeCommandTable::make(BridgeCommandTable::standardRows());
        // The fixture keeps the table, so it outlives the dispatchers that tests build from a
        // reference to it.
        table = *made;
    }

    // Builds a dispatcher for one settings dictionary. Its callbacks capture the fixture, so the
    // dispatcher must not outlive the test.
    ScriptMessageDispatcher dispatcher(Value settings) {
        ScriptMessageDispatcher::Host host;
        host.settings = settingsOf(std::move(settings));
        // The policy comes from a function rather than as a value; here each call builds one that
        // admits the customer's single site.
        host.originPolicy = [] {
            return std::make_shared<const CustomerSitePolicy>(
                std::vector<std::string>{"https://shop.example.com/"});
        };
        host.showGateAlert = [this](AlertForm form, const std::string& text) {
            alerts.push_back({form, text});
        };
        // Stands in for running the handler, so the outcome Ran means that the command was handed
        // to the host.
        host.run = [this](const BridgeCommand& row, const Value& body) { ran.push_back({row.name, body}); };
        host.playVideo = [this](const std::string& url) { videos.push_back(url); };
        return ScriptMessageDispatcher(*table, std::move(host));
    }

    static constexpr const char* kTop = "https://shop.example.com/index.html";
    // The defaults describe a message that passes the origin check, so a test changes only the
    // part it is about.
    static BridgeMessage command(Value body, std::string origin = "https://shop.example.com",
                                 std::string top = kTop) {
        return BridgeMessage{kBridgeMessageName, std::move(body), std::move(origin), true, "",
                             std::move(top)};
    }

    std::shared_ptr<BridgeCommandTable> table;
    // Filled by the host callbacks in call order; a list that stays empty proves that its callback
    // was not called.
    std::vector<std::pair<AlertForm, std::string>> alerts;
    std::vector<std::pair<std::string, Value>> ran;
    std::vector<std::string> videos;
};

TEST_F(DispatcherTest, RunsOpenCommandsAndStopsAtClosedGates) {
    auto d = dispatcher({{"JSControlDeviceID", "1"}, {"is_share", "0"}});
    using O = ScriptMessageDispatcher::Outcome;

    Value body = {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "cb"}};
    EXPECT_EQ(d.dispatch(command(body)), O::Ran);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, "getDeviceIdentifier");
    // The host receives the whole body, methodName and callbackMethod included, not just the
    // arguments.
    EXPECT_EQ(ran[0].second, body);

    EXPECT_EQ(d.dispatch(command({{"methodName", "share"}})), O::GateAlert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, AlertForm::B);
    EXPECT_EQ(alerts[0].second, "没有开启分享功能");

    // is_ssid is not among the settings, and this row's gate closes without an alert, so neither
    // list grows.
    EXPECT_EQ(d.dispatch(command({{"methodName", "getWifiSSID"}})), O::GateSilent);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(DispatcherTest, MessagesThatAreNotCommandsGetNothing) {
    // Both gates are open, so a message that is stopped here was not stopped by a gate.
    auto d = dispatcher({{"JSControlDeviceID", "1"}, {"is_share", "1"}});
    using O = ScriptMessageDispatcher::Outcome;
    // Ignored is for messages that do not carry a usable request; UnknownCommand is for a
    // well-formed one whose name has no row. The share body is valid in itself, but under another
    // message name it is not taken as a command. A video message with an empty address is ignored
    // too.
    const std::vector<std::pair<BridgeMessage, O>> cases = {
        {command({{"callbackMethod", "cb"}}), O::Ignored},             // no methodName
        {command({{"methodName", 5}}), O::Ignored},                    // methodName not text
        {command("getDeviceIdentifier"), O::Ignored},                  // body not a dictionary
        {command({{"methodName", "Share"}}), O::UnknownCommand},       // case differs
        {command({{"methodName", "noSuchThing"}}), O::UnknownCommand}, // not in the table
        {{kNewWindowsMessageName, {{"methodName", "share"}}, "https://shop.example.com", true, "", kTop},
         O::Ignored},
        {{"other", {{"methodName", "share"}}, "https://shop.example.com", true, "", kTop}, O::Ignored},
        {{kVideoMessageName, {{"url", ""}}, "https://shop.example.com", true, "", kTop}, O::Ignored},
    };
    for (const auto& [message, expected] : cases) {
        SCOPED_TRACE(message.name + " " + message.body.dump());
        EXPECT_EQ(d.dispatch(message), expected);
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(videos.empty());

    // The same kind of video message with an address does play, so the earlier one was ignored for
    // its empty url alone.
    EXPECT_EQ(d.dispatch({kVideoMessageName,
                          {{"url", "https://v.example/a.mp4"}},
                          "https://shop.example.com",
                          true,
                          "",
                          kTop}),
              O::VideoPlayed);
    EXPECT_EQ(videos, std::vector<std::string>{"https://v.example/a.mp4"});
}

TEST_F(DispatcherTest, ForeignOriginsAreRefusedBeforeAnything) {
    // The gate is closed on purpose: if a refused message got as far as the gate, an alert would
    // be recorded.
    auto d = dispatcher({{"JSControlDeviceID", "0"}});
    using O = ScriptMessageDispatcher::Outcome;
    // The caller learns of a message only once it passed the origin check (it then routes answers to
    // the asking frame).
    int admitted = 0;
    const std::function<void()> admit = [&admitted] { ++admitted; };
    // "null" is what browsers send for an opaque origin. The last two look alike: one merely
    // begins with the customer's host, the other ends with it but lacks the dot that would make it
    // a subdomain.
    for (const char* origin : {"https://evil.example.net", "null", "", "https://shop.example.com.evil.net",
                               "https://evilshop.example.com"}) {
        SCOPED_TRACE(origin);
        EXPECT_EQ(d.dispatch(command({{"methodName", "getDeviceIdentifier"}}, origin), admit), O::Refused);
        // Video messages pass the same origin check as commands.
        EXPECT_EQ(
            d.dispatch({kVideoMessageName, {{"url", "https://v/a.mp4"}}, origin, false, "", kTop}, admit),
            O::Refused);
    }
    // The customer's own frame inside another site's page, or over the wrong scheme or port.
    for (const auto& [origin, top] : std::vector<std::pair<const char*, const char*>>{
             {"https://shop.example.com", "https://evil.example.net/framing.html"},
             {"https://shop.example.com", ""},
             {"http://shop.example.com", kTop},
             {"https://shop.example.com:8443", kTop},
             {"https://shop.example.com", "http://shop.example.com/index.html"}}) {
        SCOPED_TRACE(std::string(origin) + " in " + top);
        // Both the frame's origin and the top page must be the customer's. An empty top address is
        // refused, and so is plain http on either side.
        EXPECT_EQ(d.dispatch(command({{"methodName", "getDeviceIdentifier"}}, origin, top), admit),
                  O::Refused);
    }
    EXPECT_EQ(admitted, 0);
    EXPECT_TRUE(alerts.empty()); // not even the closed gate's alert
    EXPECT_TRUE(videos.empty());
    // A subdomain of the customer's host is the customer's.
    EXPECT_EQ(
        d.dispatch(command({{"methodName", "getDeviceIdentifier"}}, "https://m.shop.example.com"), admit),
        O::GateAlert);
    // The callback ran although the gate then stopped the command: it marks a passed origin check,
    // not a command that ran.
    EXPECT_EQ(admitted, 1);
}

} // namespace
} // namespace portico
