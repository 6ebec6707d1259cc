#include "core/LaunchCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace portico {
namespace {

TEST(LaunchCounterTest, DayTextIsTakenInGmtPlus8) {
    // 2026-12-16 15:59:59 UTC is 23:59:59 in GMT+8; one second later it is the next day there.
    EXPECT_EQ(LaunchCounter::dayText(1797436799), "2026-12-16");
    EXPECT_EQ(LaunchCounter::dayText(1797436800), "2026-12-17");
    // The last days of December keep their calendar year.
    EXPECT_EQ(LaunchCounter::dayText(1798675200), "2026-12-31");
    EXPECT_EQ(LaunchCounter::dayText(0), "1970-01-01");
}

std::vector<std::int64_t> launches(LaunchCounter::State state, const std::vector<std::string>& days,
                                   std::int64_t cap) {
    std::vector<std::int64_t> counts;
    for (const auto& day : days) {
        state = LaunchCounter::next(state, day, cap);
        counts.push_back(state.count);
    }
    return counts;
}

TEST(LaunchCounterTest, CountsPerDayWithAndWithoutCap) {
    const std::string d1 = "2026-12-16", d2 = "2026-12-17";
    // Cap 3 on one day: reaching the cap starts again at 1.
    EXPECT_EQ(launches({}, {d1, d1, d1, d1, d1, d1, d1}, 3),
              (std::vector<std::int64_t>{1, 2, 3, 1, 2, 3, 1}));
    // No cap: rises per launch on the same day, restarts on a new day.
    EXPECT_EQ(launches({}, {d1, d1, d1, d2, d2}, 0), (std::vector<std::int64_t>{1, 2, 3, 1, 2}));
    // Below the cap a new day restarts too.
    EXPECT_EQ(launches({}, {d1, d1, d2}, 5), (std::vector<std::int64_t>{1, 2, 1}));
}

TEST(LaunchCounterTest, CountAboveALoweredCapStays) {
    const LaunchCounter::State stored{"2026-12-16", 5};
    EXPECT_EQ(LaunchCounter::next(stored, "2026-12-16", 3), stored);
    EXPECT_EQ(LaunchCounter::next(stored, "2026-12-17", 3), stored);
}

TEST(LaunchCounterTest, ReachingTheCapRestartsWhateverTheDay) {
    const auto next = LaunchCounter::next({"2026-12-10", 3}, "2026-12-16", 3);
    EXPECT_EQ(next, (LaunchCounter::State{"2026-12-16", 1}));
}

} // namespace
} // namespace portico
