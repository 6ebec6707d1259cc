// Recording commands through the bridge: chunks answered as they are captured, one capture per
// container, the stop's "1", the permission's answers, and a capture that stops with its page.
#include "helpers/BridgeHarness.h"

#include "platform/device/testing/FakeMicrophone.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/GSAudioCapture.h"
#include "services/RecordChunk.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

#include <thread>

namespace portico {
namespace {

using device::MicrophoneAuthorization;
using fnd::Value;
using testing::BridgeHarness;

// Shows a page's container in a visible window and records through a fake microphone, so that
// starts, chunks and stops take the same path as for a real page. Commands and chunks go through
// run, which returns just the scripts they caused once the main queue is idle. The page can be
// closed and opened again within one test by calling TearDown and open. The last test leaves the
// bridge out and drives GSAudioCapture directly.
class RecordCommandsTest : public ::testing::Test {
protected:
    // The container must sit in a visible window before a test starts. Running the queue at the
    // end clears whatever showing the page has posted, so it is not mistaken for a command's
    // effect.
    void open() {
        harness = std::make_unique<BridgeHarness>();
        screen = std::make_shared<ui::ViewController>();
        screen->view()->addSubview(harness->container().shared_from_this());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        harness->scheduler().runPending();
    }
    void SetUp() override { open(); }
    // The window and screen let go of the container before its harness is destroyed. Some tests
    // call this themselves; the framework's later call then resets empty pointers, which does
    // nothing.
    void TearDown() override {
        window.reset();
        screen.reset();
        harness.reset();
    }
    // Everything answered from now until the main queue is idle.
    std::vector<std::string> run(const std::function<void()>& action) {
        // The script list is cumulative, so the size before the action marks where its own answers
        // begin.
        const auto before = harness->engine().evaluatedScripts().size();
        action();
        harness->scheduler().runPending();
        const auto scripts = harness->engine().evaluatedScripts();
        return {scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end()};
    }
    std::vector<std::string> call(const Value& body) {
        return run([&] { harness->call(body); });
    }
    // A chunk handed over on a streaming thread of its own.
    std::vector<std::string> chunk(const std::string& pcm) {
        // Joining the thread before the queue runs means that whatever the delivery posted is
        // already waiting there.
        return run([&] { std::thread([&] { mic.deliver(pcm); }).join(); });
    }

    device::testing::FakeMicrophone mic;
    std::unique_ptr<BridgeHarness> harness;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
};

TEST_F(RecordCommandsTest, ChunksReachThePageUntilTheStopAnswersOne) {
    // The start itself is not answered; the function is kept for the chunks.
    EXPECT_TRUE(call({{"methodName", "StartRecord"}, {"callbackMethod", "rec"}}).empty());
    EXPECT_EQ(mic.lastSampleRate(), 48000);
    EXPECT_EQ(mic.lastChannels(), 1);
    const std::string pcm(100, '\x07');
    EXPECT_EQ(chunk(pcm), (std::vector<std::string>{BridgeHarness::answer("rec", recordChunkText(pcm))}));
    // Started again while recording: the same capture goes on.
    call({{"methodName", "StartRecord"}, {"callbackMethod", "rec2"}});
    // The second start creates and starts nothing new but does replace the function: the chunk
    // "ab" goes to "rec2" and no longer to "rec".
    EXPECT_EQ(mic.made(), 1);
    EXPECT_EQ(mic.starts(), 1);
    EXPECT_EQ(chunk("ab"), (std::vector<std::string>{BridgeHarness::answer("rec2", recordChunkText("ab"))}));
    // A start without a function: the chunks are dropped.
    call({{"methodName", "StartRecord"}});
    EXPECT_TRUE(chunk("cd").empty());

    EXPECT_EQ(call({{"methodName", "StopRecord"}, {"callbackMethod", "stop"}}),
              (std::vector<std::string>{BridgeHarness::answer("stop", "1")}));
    EXPECT_EQ(mic.running(), 0);
    // With the input stopped there is nobody to take the chunk, which the fake reports as false.
    EXPECT_FALSE(mic.deliver("late"));
    // The kept capture records again.
    call({{"methodName", "StartRecord"}, {"callbackMethod", "rec"}});
    // One capture was made in total, while the count of starts rises to 2.
    EXPECT_EQ(mic.made(), 1);
    EXPECT_EQ(mic.starts(), 2);
}

TEST_F(RecordCommandsTest, AStopWithoutARecordingOrMicrophoneStillAnswersOne) {
    EXPECT_EQ(call({{"methodName", "StopRecord"}, {"callbackMethod", "stop"}}),
              (std::vector<std::string>{BridgeHarness::answer("stop", "1")}));
    // Without a device the start fails: the failure is announced once through the notification
    // centre, and the stop that follows is answered as usual.
    mic.setAvailable(false);
    int failures = 0;
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(GSAudioCapture::kComponentFailed,
                                                                         [&](const auto&) { ++failures; });
    call({{"methodName", "StartRecord"}, {"callbackMethod", "rec"}});
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(call({{"methodName", "StopRecord"}, {"callbackMethod", "stop"}}),
              (std::vector<std::string>{BridgeHarness::answer("stop", "1")}));
}

TEST_F(RecordCommandsTest, RecordingWaitsForThePermission) {
    struct Case {
        const char* name;
        MicrophoneAuthorization status;
        // The user's reply if asked. It has no effect when no request is made: the denied case has
        // true here and still expects 0 starts.
        bool grant;
        int requests, starts;
    };
    const Case cases[] = {
        {"authorised", MicrophoneAuthorization::Authorized, true, 0, 1},
        {"asked and granted", MicrophoneAuthorization::NotDetermined, true, 1, 1},
        {"asked and refused", MicrophoneAuthorization::NotDetermined, false, 1, 0},
        {"denied: not asked", MicrophoneAuthorization::Denied, true, 0, 0},
        {"restricted: not asked", MicrophoneAuthorization::Restricted, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case takes over from the fixture's microphone, so the request and
        // start counts begin at 0.
        device::testing::FakeMicrophone fake;
        fake.setAuthorization(c.status);
        fake.setGrant(c.grant);
        EXPECT_TRUE(call({{"methodName", "StartRecord"}, {"callbackMethod", "rec"}}).empty());
        EXPECT_EQ(fake.requests(), c.requests);
        EXPECT_EQ(fake.starts(), c.starts);
        call({{"methodName", "StopRecord"}});
        // The container keeps its capture between recordings, so each case needs a new page. The
        // open after the last case leaves one for the framework's TearDown.
        TearDown();
        open();
    }
}

TEST_F(RecordCommandsTest, ThePermissionCommandAsksOrLeadsToTheSettings) {
    mic.setAuthorization(MicrophoneAuthorization::NotDetermined);
    // Another permission name must not lead to a microphone request.
    call({{"methodName", "SetJsPermission"}, {"permission", "CAMERA"}});
    EXPECT_EQ(mic.requests(), 0);
    call({{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}});
    EXPECT_EQ(mic.requests(), 1);
    EXPECT_FALSE(ui::testing::lastAlert());
    // Once denied, the user is not asked again but gets an alert with cancel first and the way to
    // the settings second.
    mic.setAuthorization(MicrophoneAuthorization::Denied);
    call({{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}});
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您还没有允许麦克风权限");
    EXPECT_EQ(alert->message(), "去设置一下吧");
    // Both buttons are indexed next, so any other number has to end the test here.
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title, "取消");
    EXPECT_EQ(alert->actions()[1]->title, "去设置");
}

TEST_F(RecordCommandsTest, TheCaptureStopsWhenItsPageHasGone) {
    // The main queue that outlives the page's harness.
    TearDown();
    // Declared inside the test, it is destroyed before the framework's TearDown, which by then
    // finds the page already closed.
    fnd::testing::ScopedVirtualScheduler outer;
    open();
    call({{"methodName", "StartRecord"}, {"callbackMethod", "rec"}});
    ASSERT_EQ(mic.running(), 1);
    TearDown();
    // The chunk comes from a streaming thread after the page has gone. Once the outer queue has
    // run, the microphone must be off without any StopRecord.
    std::thread([&] { mic.deliver("x"); }).join();
    outer->runPending();
    EXPECT_EQ(mic.running(), 0);
}

// setRunning only records the wish, and the scheduler carries it out later; the start counts
// before and after runPending show the difference. Several changes made before the queue runs are
// judged by their outcome.
TEST(GSAudioCaptureTest, MutedBuffersAreZerosAndAnInterruptionKeepsTheWish) {
    fnd::testing::ScopedVirtualScheduler scheduler;
    device::testing::FakeMicrophone mic;
    struct Heard : GSAudioCaptureDelegate {
        std::vector<std::string> data;
        void captureOutput(GSAudioCapture&, std::string audioData) override {
            data.push_back(std::move(audioData));
        }
    };
    auto heard = std::make_shared<Heard>();
    auto capture =
        GSAudioCapture::initWithAudioConfiguration(GSLiveAudioConfiguration::defaultConfiguration());
    capture->setDelegate(heard);
    // Asking twice before the queue runs must lead to a single start.
    capture->setRunning(true);
    capture->setRunning(true);
    EXPECT_EQ(mic.starts(), 0); // a moment later, once
    scheduler->runPending();
    EXPECT_EQ(mic.starts(), 1);
    EXPECT_TRUE(capture->isRunning());
    // Muting does not hold chunks back: two bytes in give two zero bytes out, so the length is
    // kept.
    capture->setMuted(true);
    mic.deliver("\x01\x02");
    ASSERT_EQ(heard->data.size(), 1u);
    EXPECT_EQ(heard->data[0], std::string(2, '\0'));
    // The device went away: the input stops, the wish and the state stay.
    mic.interrupt("the device was unplugged");
    EXPECT_EQ(mic.running(), 0);
    EXPECT_TRUE(capture->running());
    EXPECT_TRUE(capture->isRunning());
    // The wish is still true after the interruption, so setting it again changes nothing. Only
    // false followed by true brings the second start, even with both set before the queue runs.
    capture->setRunning(true); // nothing until the wish has been NO
    scheduler->runPending();
    EXPECT_EQ(mic.starts(), 1);
    capture->setRunning(false);
    capture->setRunning(true);
    scheduler->runPending();
    EXPECT_EQ(mic.starts(), 2);
    // A stop asked before the start came: the microphone stays off.
    capture->setRunning(false);
    capture->setRunning(true);
    capture->setRunning(false);
    scheduler->runPending();
    EXPECT_EQ(mic.starts(), 2);
    EXPECT_EQ(mic.running(), 0);
    // Recording is started again so that there is a running microphone for the destructor to stop.
    // The queue is not run after the reset, so the stop must happen during destruction.
    capture->setRunning(true);
    scheduler->runPending();
    // Destroying the capture stops the microphone.
    capture.reset();
    EXPECT_EQ(mic.running(), 0);
}

} // namespace
} // namespace portico
