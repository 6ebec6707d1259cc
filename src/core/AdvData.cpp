#include "core/AdvData.h"

#include "platform/foundation/UserDefaults.h"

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
        for (const auto& element : value)
            if (!element.is_null()) out.push_back(withoutNulls(element));
        return out;
    }
    return value;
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
