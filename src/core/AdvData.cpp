/*
 * Keeps one advertisement object in the user defaults, stripped of nulls on its way in, and turns
 * delays into bounded seconds for a countdown.
 */
#include "core/AdvData.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace portico {

fnd::Value AdvData::withoutNulls(const fnd::Value& value) {
    if (value.is_object()) {
        fnd::Value out = fnd::Value::object();
        for (const auto& [key, member] : value.items())
            if (!member.is_null()) out[key] = withoutNulls(member);
        return out;
    }
    if (value.is_array()) {
        fnd::Value out = fnd::Value::array();
        // Later elements move up when a null is dropped: [1, null, 2] becomes [1, 2], so positions
        // may differ from the answer's.
        for (const auto& element : value)
            if (!element.is_null()) out.push_back(withoutNulls(element));
        return out;
    }
    return value;
}

double AdvData::delaySeconds(const fnd::Value& ad) {
    const fnd::Value* value = fnd::find(ad, "ad_delay_time");
    const double seconds = value ? fnd::floatValue(*value) / 1000 : 0;
    if (!(seconds > 0)) return 0; // NaN too
    return std::min(seconds, kLongestCountdown);
}

int AdvData::countdownSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    // Limiting comes before the cast because converting an infinite double to int is undefined.
    // The cast drops the fraction: 3.9 gives 3, 0.5 gives 0.
    return static_cast<int>(std::min(seconds, kLongestCountdown));
}

void AdvData::store(const fnd::Value& datas) {
    fnd::UserDefaults::standardUserDefaults().setObject(kKey, withoutNulls(datas));
}

fnd::Value AdvData::stored() {
    return fnd::UserDefaults::standardUserDefaults().objectForKey(kKey);
}

void AdvData::remove() {
    fnd::UserDefaults::standardUserDefaults().removeObjectForKey(kKey);
}

} // namespace portico
