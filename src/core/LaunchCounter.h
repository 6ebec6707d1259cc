// The day's launch counter ("isTodayOpenNumber"): counts the launches of one day in the user defaults
// "appOpenNumber" and "dateRecord", restarting at 1 on a new day, or when the count has reached the cap
// "todayOpenNumber" (0: no cap). The page learns the count through `todayOpenAppNumber` after a load.
//
// Main queue (the user defaults themselves may be used from any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace portico {

class LaunchCounter {
public:
    static constexpr const char* kDateKey = "dateRecord";
    static constexpr const char* kCountKey = "appOpenNumber";

    struct State {
        std::optional<std::string> dateRecord; // the day the count last started at 1
        std::int64_t count = 0;                // the day's launch count (0 when none is stored)
        bool operator==(const State&) const = default;
    };

    // The day of a wall-clock time as "yyyy-MM-dd" in the fixed zone GMT+8.
    static std::string dayText(double secondsSinceEpoch);

    // One launch: the state after it, given today's day text and the cap.
    static State next(const State& stored, const std::string& today, std::int64_t cap);

    // Reads the stored state from the standard user defaults, counts this launch at the scheduler's
    // wall-clock time and writes the result back. Returns the new count.
    static std::int64_t getAppOpenNum();
};

} // namespace portico
