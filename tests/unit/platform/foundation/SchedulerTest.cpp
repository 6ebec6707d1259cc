#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace portico::fnd {
namespace {

using testing::ScopedVirtualScheduler;
using testing::VirtualScheduler;

TEST(VirtualSchedulerTest, AsyncRunsOnlyWhenDrainedAndInOrder) {
    VirtualScheduler scheduler;
    std::vector<int> order;
    scheduler.async([&] {
        order.push_back(1);
        scheduler.async([&] { order.push_back(3); });
    });
    scheduler.async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    scheduler.runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualSchedulerTest, TimersRunInTimeOrderThenSetOrder) {
    VirtualScheduler scheduler;
    std::vector<std::string> order;
    scheduler.after(2, [&] { order.push_back("b@" + std::to_string(scheduler.now())); });
    scheduler.after(1, [&] { order.push_back("a1"); });
    scheduler.after(1, [&] {
        order.push_back("a2");
        scheduler.async([&] { order.push_back("a2-async"); });
    });
    scheduler.after(0, [&] { order.push_back("zero"); });
    scheduler.runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"zero"}));
    scheduler.advance(0.5);
    EXPECT_EQ(order.size(), 1u);
    scheduler.advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"zero", "a1", "a2", "a2-async"}));
    scheduler.advance(5);
    EXPECT_EQ(order.back(), "b@2.000000");
    EXPECT_DOUBLE_EQ(scheduler.now(), 6.0);
}

TEST(VirtualSchedulerTest, RepeatingTimerAndCancel) {
    VirtualScheduler scheduler;
    std::vector<double> fired;
    Scheduler::TimerId id = scheduler.every(1, [&] { fired.push_back(scheduler.now()); });
    EXPECT_NE(id, 0u);
    scheduler.advance(3.5);
    EXPECT_EQ(fired, (std::vector<double>{1, 2, 3}));
    scheduler.cancel(id);
    scheduler.advance(3);
    EXPECT_EQ(fired.size(), 3u);

    // A timer cancelling itself while it runs does not come back; cancelling twice is harmless.
    int count = 0;
    Scheduler::TimerId self = 0;
    self = scheduler.every(1, [&] {
        if (++count == 2) scheduler.cancel(self);
    });
    scheduler.advance(10);
    EXPECT_EQ(count, 2);
    scheduler.cancel(self);

    int oneShot = 0;
    Scheduler::TimerId later = scheduler.after(1, [&] { ++oneShot; });
    scheduler.cancel(later);
    scheduler.advance(2);
    EXPECT_EQ(oneShot, 0);
}

TEST(VirtualSchedulerTest, WallTimeFollowsTheVirtualClock) {
    VirtualScheduler scheduler;
    scheduler.setWallTime(1000);
    scheduler.advance(2.5);
    EXPECT_DOUBLE_EQ(scheduler.wallTime(), 1002.5);
}

TEST(VirtualSchedulerTest, RunUntilWaitsForPostsFromAnotherThread) {
    ScopedVirtualScheduler scheduler(false);
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    Scheduler::main().global([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Scheduler::main().async([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    });
    EXPECT_TRUE(scheduler->runUntil([&] { return done.load(); }, std::chrono::seconds(5)));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(scheduler->runUntil([] { return false; }, std::chrono::milliseconds(20)));

    // State a worker changes without posting anything is seen well before the time-out.
    std::atomic<bool> flag{false};
    Scheduler::main().global([&] { flag = true; });
    EXPECT_TRUE(scheduler->runUntil([&] { return flag.load(); }, std::chrono::seconds(5)));
}

// A worker's answer arrives, the test sees it and drops the scheduler while the worker may still
// be inside async(): the worker must not touch the scheduler after its task is queued.
TEST(VirtualSchedulerTest, SchedulerMayGoWhileAPosterFinishes) {
    for (int i = 0; i < 300; ++i) {
        auto scheduler = std::make_unique<VirtualScheduler>();
        VirtualScheduler* target = scheduler.get();
        std::atomic<bool> ran{false};
        std::thread poster([target, &ran] { target->async([&ran] { ran = true; }); });
        ASSERT_TRUE(scheduler->runUntil([&] { return ran.load(); }, std::chrono::seconds(5)));
        scheduler.reset();
        poster.join();
    }
}

TEST(VirtualSchedulerTest, ThrowingTaskDoesNotStopTheQueue) {
    testing::LogCapture capture;
    VirtualScheduler scheduler;
    bool ran = false;
    scheduler.async([] { throw std::runtime_error("boom"); });
    scheduler.async([&] { ran = true; });
    scheduler.runPending();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(capture.contains("main task threw: boom"));
}

TEST(VirtualSchedulerTest, ScopedInstallRestoresThePrevious) {
    Scheduler* before = &Scheduler::main();
    {
        ScopedVirtualScheduler scheduler;
        EXPECT_EQ(&Scheduler::main(), &*scheduler);
    }
    EXPECT_EQ(&Scheduler::main(), before);
}

// Spins the default main context until pred() or a short real time-out.
bool spin(const std::function<bool()>& pred, int timeoutMs = 3000) {
    gint64 deadline = g_get_monotonic_time() + timeoutMs * 1000;
    while (!pred() && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, FALSE) || (g_usleep(500), true);
    return pred();
}

TEST(GLibSchedulerTest, AsyncIsDeferredAndRunsOnTheLoopThread) {
    GLibScheduler scheduler;
    bool ran = false;
    scheduler.async([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(spin([&] { return ran; }));

    std::atomic<bool> fromThread{false};
    std::thread::id ranOn;
    std::thread([&] {
        scheduler.async([&] {
            ranOn = std::this_thread::get_id();
            fromThread = true;
        });
    }).join();
    EXPECT_TRUE(spin([&] { return fromThread.load(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(GLibSchedulerTest, TimersGlobalAndCancel) {
    testing::LogCapture capture;
    GLibScheduler scheduler;
    bool fired = false;
    bool cancelled = false;
    int repeats = 0;
    scheduler.after(0.01, [&] { fired = true; });
    auto id = scheduler.after(0.01, [&] { cancelled = true; });
    scheduler.cancel(id);
    Scheduler::TimerId every = 0;
    every = scheduler.every(0.005, [&] {
        if (++repeats == 3) scheduler.cancel(every);
    });
    EXPECT_TRUE(spin([&] { return fired && repeats >= 3; }));
    spin([] { return false; }, 30);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(repeats, 3);

    // A task that throws is logged and the pool goes on; tasks run off the calling thread.
    std::atomic<bool> threw{false};
    scheduler.global([&] {
        threw = true;
        throw std::runtime_error("caught by the pool");
    });
    EXPECT_TRUE(spin([&] { return threw && capture.contains("global task threw: caught by the pool"); }));
    std::atomic<bool> onCaller{true};
    std::atomic<bool> globalRan{false};
    auto caller = std::this_thread::get_id();
    scheduler.global([&] {
        onCaller = std::this_thread::get_id() == caller;
        globalRan = true;
    });
    EXPECT_TRUE(spin([&] { return globalRan.load(); }));
    EXPECT_FALSE(onCaller);
    EXPECT_GT(scheduler.wallTime(), 1.6e9);
    double earlier = scheduler.now();
    double later = scheduler.now();
    EXPECT_LE(earlier, later); // monotonic
}

} // namespace
} // namespace portico::fnd
