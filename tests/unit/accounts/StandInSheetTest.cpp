/*
 * Checks the sheet on which a person answers in place of a client app once the script has no
 * answer for it. After StandInSheet::install, SdkScript::ask leads to an action sheet on the
 * visible screen, and the tapped button becomes the word passed to the callback. A scripted answer
 * bypasses the sheet, and without a screen the request ends as cancelled. Both presenting and
 * answering need the scheduler to run.
 */
#include "accounts/StandInSheet.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

class StandInSheetTest : public testing::PorticoTest {
protected:
    fnd::testing::ScopedVirtualScheduler m_scheduler;
};

// With no scripted answer left, the user answers for the client on the sheet.
TEST_F(StandInSheetTest, TheUserAnswersForTheClientOnTheSheet) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    auto screen = std::make_shared<ui::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    StandInSheet::install();
    // Each button's label stands beside the answer word it must produce; 失败, for instance, gives
    // "fail".
    for (const auto& [button, word] : std::vector<std::pair<std::string, std::string>>{
             {"同意", "approve"}, {"失败", "fail"}, {"取消", "cancel"}}) {
        std::vector<Value> answers;
        sdk::SdkScript::ask("wechat", "微信登录", [&](Value answer) { answers.push_back(answer); });
        m_scheduler->runPending();
        auto sheet = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
        EXPECT_EQ(sheet->title(), "微信");
        EXPECT_EQ(sheet->message(), "微信登录");
        EXPECT_TRUE(answers.empty()) << "nothing is answered before the user chooses";
        ASSERT_TRUE(sheet->tapAction(button));
        // The time lets the sheet finish leaving, so the next pass starts with nothing presented.
        m_scheduler->advance(1);
        EXPECT_EQ(answers, std::vector<Value>{Value(word)});
        EXPECT_FALSE(screen->presentedViewController());
    }
    // A scripted answer still goes first and shows no sheet.
    sdk::testing::setScript(Value{{"store", {{"installed", true}, {"answers", Value::array({"approve"})}}}});
    std::vector<Value> answers;
    sdk::SdkScript::ask("store", "购买 gold", [&](Value answer) { answers.push_back(answer); });
    m_scheduler->runPending();
    EXPECT_EQ(answers, std::vector<Value>{Value("approve")});
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(StandInSheetTest, WithoutAScreenTheRequestIsCancelled) {
    // This test makes no window, so there is nothing to present on; the callback must still come,
    // or the asker would wait forever.
    StandInSheet::install();
    std::vector<Value> answers;
    sdk::SdkScript::ask("qq", "QQ登录", [&](Value answer) { answers.push_back(answer); });
    m_scheduler->runPending();
    EXPECT_EQ(answers, std::vector<Value>{Value("cancel")});
}

} // namespace
} // namespace portico
