// Biometric commands against a fake reader: what the sensor check answers and how a confirmation ends.
#include "helpers/BridgeHarness.h"
#include "platform/device/testing/FakeDevices.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using device::BiometryType;
using device::VerifyOutcome;
using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;

// A harness with the fingerprint gate open and its container placed in a key window, so that a
// prompt has a screen to appear on.
struct Finger {
    Finger() : harness(Value{{"is_fingerprint", "1"}}) {
        auto owner = std::make_shared<ui::ViewController>();
        owner->view()->addSubview(std::static_pointer_cast<ui::View>(harness.container().shared_from_this()));
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(owner);
        window->makeKeyAndVisible();
    }
    Answers call(const char* name) { return harness.call({{"methodName", name}, {"callbackMethod", "cb"}}); }
    // Runs the queued work and returns only the scripts it added: with 2 evaluated before and 3
    // after, just the third comes back.
    Answers settle() {
        const auto before = harness.engine().evaluatedScripts().size();
        harness.scheduler().runPending();
        auto scripts = harness.engine().evaluatedScripts();
        return Answers(scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
    }
    // Declared before the harness, so the fake devices exist before it and are destroyed after it.
    device::testing::ScopedFakeDevices devices;
    BridgeHarness harness;
    std::shared_ptr<ui::Window> window;
};

Answers biometricsAnswered(const std::string& text) {
    return {BridgeHarness::answer("cb", text)};
}

TEST(BiometricsCommands, SensorType) {
    for (const auto& [type, text] : std::vector<std::pair<BiometryType, std::string>>{
             {BiometryType::None, "0"}, {BiometryType::Fingerprint, "1"}, {BiometryType::Face, "2"}}) {
        // A fresh set per row, so that no prompt or reader state carries over.
        Finger f;
        f.devices.biometrics().type = type;
        EXPECT_EQ(f.call("CheckBiometrics"), biometricsAnswered(text));
    }
}

TEST(BiometricsCommands, ConfirmationOutcomes) {
    for (const auto& [outcome, text] : std::vector<std::pair<VerifyOutcome, std::string>>{
             {VerifyOutcome::Match, "1"}, {VerifyOutcome::NoMatch, "0"}, {VerifyOutcome::Unavailable, "0"}}) {
        Finger f;
        // Nothing is answered while the reader waits; the answer comes only once the verification
        // ends.
        EXPECT_EQ(f.call("fingerprint"), Answers{});
        ASSERT_TRUE(f.devices.biometrics().verifying());
        auto prompt = ui::testing::lastAlert();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->title(), "按指纹");
        // Only queues the outcome as far as the page is concerned: settle has to run before the
        // answer shows. NoMatch and Unavailable both answer "0", so the page cannot tell them
        // apart.
        f.devices.biometrics().finishVerify(outcome);
        EXPECT_EQ(f.settle(), biometricsAnswered(text));
        EXPECT_TRUE(ui::testing::presentedAlerts().empty()); // the prompt went away
    }
}

TEST(BiometricsCommands, CancelOnThePromptAnswersNo) {
    Finger f;
    f.call("fingerprint");
    auto prompt = ui::testing::lastAlert();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->tapAction("取消"));
    EXPECT_EQ(f.settle(), biometricsAnswered("0"));
    // The tap must also stop the reader, and exactly once; answering the page alone would leave it
    // verifying.
    EXPECT_EQ(f.devices.biometrics().cancels, 1);
}

TEST(BiometricsCommands, NoUsableReaderOnlyLogs) {
    Finger f;
    f.devices.biometrics().type = BiometryType::None;
    fnd::testing::LogCapture log;
    // Unlike a cancel, which answers "0", a missing reader gives the page no answer at all.
    EXPECT_EQ(f.call("fingerprint"), Answers{});
    EXPECT_TRUE(log.contains("TouchID设备不可用"));
    // The type is checked before anything starts, so neither a verification nor a prompt came
    // about.
    EXPECT_EQ(f.devices.biometrics().verifies, 0);
    EXPECT_TRUE(ui::testing::alertHistory().empty());
}

} // namespace
} // namespace portico
