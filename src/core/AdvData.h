// The stored advertisement: the "datas" object of the last successful answer of the advertisement
// address ("api_adve"), kept in the user defaults under "advdata". The launch advertisement and the
// side menu's strip both write it, and the launch reads it.
//
// The answer may hold JSON nulls, which the defaults file cannot hold (one null would stop every
// later save of the defaults): they are left out when stored, so a key whose value was null reads as
// missing, as it did in the answer.
//
// Threads: any (as the user defaults).
#pragma once

#include "platform/foundation/Value.h"

namespace portico {

class AdvData {
public:
    AdvData() = delete;

    static constexpr const char* kKey = "advdata";

    // Stores the advertisement without its nulls; a null removes the entry.
    static void store(const fnd::Value& datas);
    // The stored advertisement; null when there is none.
    static fnd::Value stored();
    static void remove();

    // The value without nulls: members and list elements that are null are dropped, at any depth.
    static fnd::Value withoutNulls(const fnd::Value& value);

    // The longest countdown of the launch, in seconds. A number from a server or the settings beyond
    // it, or no number at all ("1e999" is infinite), would make a countdown that never ends.
    static constexpr double kLongestCountdown = 60;
    // "ad_delay_time" (milliseconds, a number or a numeric text) in seconds, within
    // 0...kLongestCountdown; 0 when missing or not a number.
    static double delaySeconds(const fnd::Value& ad);
    // A countdown in seconds (as the settings' "startPageTime"), within 0...kLongestCountdown.
    static int countdownSeconds(double seconds);
};

} // namespace portico
