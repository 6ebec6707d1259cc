/*
 * Runs Sign in with Apple against one scripted answer at a time and checks the two ways it can
 * surface: the finish block called with user and token, or an alert titled 授权失败. Each case asks
 * for authorization, sets the block, and only then lets the scheduler run, which is when the
 * answer arrives. A case may expect neither a result nor an alert.
 */
#include "accounts/SignWithAppleTool.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

class SignWithAppleToolTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
    }
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::shared_ptr<ui::Window> m_window;
};

TEST_F(SignWithAppleToolTest, CredentialsAnswerErrorsAlert) {
    struct Case {
        Value reply;
        std::vector<std::string> results; // "user,token"
        // An empty string is not the same as nullptr: error 1005 must raise an alert whose message
        // is empty.
        const char* alertMessage;         // nullptr: no alert
    };
    const std::vector<Case> cases = {
        {Value{{"user", "001.abc"}, {"identityToken", "eyJ.tok"}}, {"001.abc,eyJ.tok"}, nullptr},
        {"cancel", {}, "用户取消了授权请求"},
        {"fail", {}, "授权请求失败未知原因"},
        {Value{{"error", 1002}}, {}, "授权请求响应无效"},
        {Value{{"error", 1003}}, {}, "未能处理授权请求"},
        {Value{{"error", 1004}}, {}, "授权请求失败"},
        {Value{{"error", 1005}}, {}, ""},
        {Value{{"credential", "password"}}, {}, nullptr},
        {Value{{"credential", "other"}}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        // The framework has already run this once; running it again gives each case its own window
        // and root controller.
        SetUp();
        sdk::testing::setScript(Value{{"apple", {{"answers", Value::array({c.reply})}}}});
        std::vector<std::string> results;
        auto& tool = SignWithAppleTool::SignAppleTool();
        tool.ApplySignAppleAuthorization();
        // Setting the block after the request is in time, because nothing is delivered before
        // runPending below.
        tool.SignAppleFinish = [&](const std::string& user, const std::string& token) {
            results.push_back(user + "," + token);
        };
        m_scheduler->runPending();
        EXPECT_EQ(results, c.results);
        auto alert = ui::testing::lastAlert();
        if (c.alertMessage) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "授权失败");
            EXPECT_EQ(alert->message(), c.alertMessage);
        } else {
            EXPECT_FALSE(alert);
        }
        // The tool outlives this pass and the block holds a reference to the local results, so it
        // must be cleared before they go.
        tool.SignAppleFinish = nullptr;
    }
}

} // namespace
} // namespace portico
