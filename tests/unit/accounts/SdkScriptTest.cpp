/*
 * Checks the script that plays the part of the third-party client apps: which clients count as
 * installed, in what order their answers are handed out, and which script files are refused. One
 * test installs a script from a value and draws its answers; the other writes faulty files and
 * loads them. The script is state shared behind static calls, so what one call installs or
 * consumes is seen by the next.
 */
#include "platform/sdk/SdkScript.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using fnd::Value;

class SdkScriptTest : public testing::PorticoTest {};

TEST_F(SdkScriptTest, AnswersComeInOrderPerClient) {
    // The qq entry gives answers but no "installed" key, so it reads as not installed and still
    // answers.
    ASSERT_TRUE(sdk::SdkScript::install(
        Value{{"wechat", {{"installed", true}, {"answers", Value::array({"approve", Value{{"code", "c"}}})}}},
              {"qq", {{"answers", Value::array({"fail"})}}}}));
    EXPECT_TRUE(sdk::SdkScript::installed("wechat"));
    EXPECT_FALSE(sdk::SdkScript::installed("qq"));
    EXPECT_FALSE(sdk::SdkScript::installed("weibo"));
    EXPECT_EQ(sdk::SdkScript::nextAnswer("wechat"), Value("approve"));
    EXPECT_EQ(sdk::SdkScript::nextAnswer("qq"), Value("fail"));
    EXPECT_EQ(sdk::SdkScript::nextAnswer("wechat"), (Value{{"code", "c"}}));
    // Both wechat answers are used up; an exhausted list gives nullopt and does not start over.
    EXPECT_EQ(sdk::SdkScript::nextAnswer("wechat"), std::nullopt);
    EXPECT_EQ(sdk::SdkScript::kindOf(Value{{"code", "c"}}), "approve");
}

TEST_F(SdkScriptTest, ABadScriptIsRefusedNamingFileAndFault) {
    const std::string path = (std::filesystem::temp_directory_path() / "portico-sdk-script.json").string();
    struct Case {
        const char* text;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"{", "not JSON"},
        {"[]", "not a JSON object"},
        {R"({"wechta":{}})", "unknown client \"wechta\""},
        {R"({"qq":{"installed":"yes"}})", "\"qq.installed\""},
        {R"({"store":{"answers":{}}})", "\"store.answers\" is not a list"},
        {R"({"apple":{"answers":["maybe"]}})", "neither"},
    };
    // A good script goes in first, so that each refused file below can be shown to leave it
    // untouched.
    ASSERT_TRUE(sdk::SdkScript::install(Value{{"wechat", {{"installed", true}}}}));
    for (const auto& c : cases) {
        ASSERT_TRUE(fnd::writeFileAtomically(path, c.text));
        auto status = sdk::SdkScript::loadFile(path);
        ASSERT_FALSE(status) << c.text;
        EXPECT_NE(status.error().message.find(path), std::string::npos) << status.error().message;
        EXPECT_NE(status.error().message.find(c.fault), std::string::npos) << status.error().message;
        EXPECT_TRUE(sdk::SdkScript::installed("wechat")); // the script in place stays
    }
    EXPECT_FALSE(sdk::SdkScript::loadFile(path + ".missing"));
    std::filesystem::remove(path);
}

} // namespace
} // namespace portico
