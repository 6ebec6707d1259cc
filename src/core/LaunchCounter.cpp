/*
 * Counts launches per GMT+8 day and keeps the day and the count in the user defaults.
 * getAppOpenNum() reads the stored pair, has next() work out the new state from the day text and
 * the cap, and writes it back if it differs.
 */
#include "core/LaunchCounter.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "settings/SettingsReaders.h"

#include <cmath>
#include <cstdio>

namespace portico {

namespace {

constexpr std::int64_t kGmtPlus8 = 28800;

// Days since 1970-01-01 to a proleptic Gregorian civil date.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Shifts day 0 to 1 March of year 0, so that a leap day ends the counted year. For 1970-01-01,
    // z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10; that gives day 1, month 1 and
    // year 1969, which the last step raises to 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

} // namespace

std::string LaunchCounter::dayText(double secondsSinceEpoch) {
    const auto local = static_cast<std::int64_t>(std::floor(secondsSinceEpoch)) + kGmtPlus8;
    std::int64_t days = local / 86400;
    // Division truncates towards zero, so a time before the epoch needs one day less: local -1
    // gives 0 with remainder -1, hence day -1, 1969-12-31.
    if (local % 86400 < 0) --days;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buffer;
}

LaunchCounter::State LaunchCounter::next(const State& stored, const std::string& today, std::int64_t cap) {
    // Tested before the day, so a count at the cap restarts even on the same day: with cap 3 the
    // launches count 1, 2, 3, 1.
    if (cap != 0 && stored.count == cap) return State{today, 1};
    if (cap != 0 && stored.count > cap) return stored;
    if (stored.dateRecord && *stored.dateRecord == today) return State{stored.dateRecord, stored.count + 1};
    return State{today, 1};
}

std::int64_t LaunchCounter::getAppOpenNum() {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    State stored;
    stored.dateRecord = defaults.stringForKey(kDateKey);
    stored.count = defaults.integerForKey(kCountKey);
    const std::int64_t cap = settingInt("todayOpenNumber");
    const State next = LaunchCounter::next(stored, dayText(fnd::Scheduler::main().wallTime()), cap);
    // Nothing is written when the state stays equal, as with a count above the cap, or a cap of 1
    // already reached today.
    if (next == stored) return stored.count;
    if (cap != 0 && stored.count == cap) defaults.removeObjectForKey(kCountKey);
    if (next.dateRecord != stored.dateRecord && next.dateRecord)
        defaults.setObject(kDateKey, *next.dateRecord);
    defaults.setInteger(kCountKey, next.count);
    return next.count;
}

} // namespace portico
