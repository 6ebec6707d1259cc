// Speech and advertisement commands: a speaker per command that never answers, and the rewarded
// videos' answers on close.
#include "helpers/BridgeHarness.h"

#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/sdk/SpeechService.h"
#include "platform/sdk/StandInAd.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using namespace std::chrono_literals;

// The commands return nothing to the page even when a callback is named, so their effect is read
// from two other places: the shared configuration, right after each call, and the engine's sink,
// once the speech has been produced.
TEST(SpeechCommands, EachCommandSpeaksWithItsVoiceAndNothingIsAnswered) {
    // The lock guards the texts because the sink appends to them while the wait further down keeps
    // reading their count.
    struct Spoken {
        std::mutex lock;
        std::vector<std::string> texts;
    };
    // Shared ownership lets the sink hold its own reference, so the record lives as long as the
    // sink stays installed.
    auto spoken = std::make_shared<Spoken>();
    sdk::QCloudTTSEngine::setSink([spoken](const std::string& text, const std::vector<short>&, int) {
        std::lock_guard hold(spoken->lock);
        spoken->texts.push_back(text);
    });
    {
        // All settings are given as text; the project id "7" has to arrive in the configuration as
        // the number 7.
        BridgeHarness harness(
            Value{{"isTTSvoice", "1"}, {"tx_tts_app_id", "125"}, {"tx_tts_project_id", "7"}});
        EXPECT_TRUE(harness
                        .call({{"methodName", "SpeechSynthesis"},
                               {"text", "你好"},
                               {"voicer", "1050"},
                               {"callbackMethod", "cb"}})
                        .empty());
        EXPECT_EQ(sdk::QCloudTTSConfig::sharedConfig().voiceType, 1050);
        EXPECT_EQ(sdk::QCloudTTSConfig::sharedConfig().projectId, 7);
        // The second command names no voicer. The configuration is shared by the process, so 1050
        // from the first call must be replaced by 0 and not carried over.
        EXPECT_TRUE(harness.call({{"methodName", "SpeechSynthesis"}, {"text", "再见"}}).empty());
        EXPECT_EQ(sdk::QCloudTTSConfig::sharedConfig().voiceType, 0) << "no voicer is voice type 0";
        // Only the number of texts is waited for. Their order and wording are not checked.
        EXPECT_TRUE(harness.scheduler().runUntil(
            [&] {
                std::lock_guard hold(spoken->lock);
                return spoken->texts.size() == 2;
            },
            20s));
    }
    // The sink is static and would go on recording for later tests in this process, so it is
    // removed once the harness is gone.
    sdk::QCloudTTSEngine::setSink(nullptr);
    EXPECT_EQ(sdk::QCloudTTSEngine::voiceFor(1050), "en-us");
    // Known numbers pick their own voice, while 0 and the negative -5 both end up at "cmn".
    EXPECT_EQ(sdk::QCloudTTSEngine::voiceFor(101019), "yue");
    EXPECT_EQ(sdk::QCloudTTSEngine::voiceFor(0), "cmn");
    EXPECT_EQ(sdk::QCloudTTSEngine::voiceFor(-5), "cmn");
}

// A container with a key window, so advertisements have a screen to show on.
struct Ads {
    // The harness is built in the initializer, so its scheduler exists before the window is made.
    // Running the pending work here settles whatever showing the window has queued before a test
    // sends its first command.
    explicit Ads(Value settings) : harness(settings) {
        window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        harness.scheduler().runPending();
    }
    // The window goes while the harness still exists. The member order below gives the same
    // result, since members are destroyed in reverse order of declaration.
    ~Ads() { window.reset(); }
    std::vector<std::string> call(Value body) { return harness.call(body); }
    // Null means that nothing is presented over the window's root controller, which is how the
    // tests tell that no advertisement shows.
    ui::ViewControllerPtr shown() const { return window->rootViewController()->presentedViewController(); }
    // Lets the video play for the given time and then taps its close button. A failed ASSERT
    // leaves only this helper, so the calling test still runs its next lines.
    void closeShown(double after) {
        harness.scheduler().advance(after);
        auto placeholder = shown();
        ASSERT_NE(placeholder, nullptr);
        ASSERT_TRUE(placeholder->view()->subviews().size() >= 3);
        // The close button is the placeholder's last view.
        auto button = std::dynamic_pointer_cast<ui::Button>(placeholder->view()->subviews().back());
        ASSERT_NE(button, nullptr);
        button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
        // The tap may leave work for later; moving the clock on gives the closing and its answer
        // time to happen before the caller reads the scripts.
        harness.scheduler().advance(1);
    }
    BridgeHarness harness;
    std::shared_ptr<ui::Window> window;
};

// With empty settings the load and show commands are still accepted, but no controller is
// presented. The interstitial takes the same path, with one size given as text and the other as a
// number.
TEST(AdCommands, WithoutFillNothingShowsOrAnswers) {
    Ads ads(Value::object());
    EXPECT_TRUE(
        ads.call({{"methodName", "loadRewardVideoAd"}, {"adId", 123}, {"callbackMethod", "reward"}}).empty());
    EXPECT_TRUE(ads.call({{"methodName", "showRewardVideoAd"}}).empty());
    EXPECT_EQ(ads.shown(), nullptr);
    ads.call({{"methodName", "openInterstitial"}, {"adId", "9"}, {"width", "300"}, {"height", 450}});
    EXPECT_EQ(ads.shown(), nullptr);
}

TEST(AdCommands, RewardedVideosAnswerOnCloseAndTheRewardNeedsTheWholeVideo) {
    // This setting is the one difference from the empty settings of the test above, and it is what
    // makes advertisements available.
    Ads ads(Value{{"ad_test_fill", "1"}});
    auto reward = [](const std::string& text) { return BridgeHarness::answer("reward", text); };
    // Reads the engine's scripts anew on each use, so back() is the latest answer at that moment.
    auto scripts = [&] { return ads.harness.engine().evaluatedScripts(); };

    ads.call(
        {{"methodName", "loadRewardVideoAd"}, {"adId", 123}, {"num", "5"}, {"callbackMethod", "reward"}});
    ads.call({{"methodName", "showRewardVideoAd"}});
    // Closing after 6 is late enough for the reward, so the answer is "1"; the next video is
    // closed after 1 and answers "0".
    ads.closeShown(6);
    EXPECT_EQ(scripts().back(), reward("1"));

    // The next video starts without that verification: closed early, it answers "0".
    ads.call({{"methodName", "loadRewardVideoAd"}, {"adId", 123}, {"callbackMethod", "reward"}});
    ads.call({{"methodName", "showRewardVideoAd"}});
    ads.closeShown(1);
    EXPECT_EQ(scripts().back(), reward("0"));

    // The second SDK's video answers "1" on close, earned or not.
    ads.call({{"methodName", "TXLoadRewardVideoAD"}, {"posID", "p1"}, {"callbackMethod", "tx"}});
    ads.call({{"methodName", "TXShowRewardVideoAD"}});
    ads.closeShown(1);
    EXPECT_EQ(scripts().back(), BridgeHarness::answer("tx", "1"));

    // The express interstitial shows by itself once rendered.
    ads.call({{"methodName", "openInterstitial"}, {"adId", "9"}, {"width", 300}, {"height", "450"}});
    ads.harness.scheduler().runPending();
    EXPECT_NE(ads.shown(), nullptr);
}

} // namespace
} // namespace portico
