// Property lists from outside (the settings, the per-page settings list, Info.plist, the stored
// defaults and keychain): any bytes, XML or binary. What reads back must write and read again to
// the same values in both forms.
#include "platform/foundation/Plist.h"
#include "FuzzInput.h"

#include <cmath>

using namespace portico;

namespace {

// Value's == follows IEEE: a NaN real never equals itself, although both forms carry it and read
// it back. Here two NaNs are the same value; everything else compares as Value does.
bool sameValue(const fnd::Value& a, const fnd::Value& b) {
    if (a.is_number_float() && b.is_number_float()) {
        double x = a.get<double>(), y = b.get<double>();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other)) return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = fnd::plist::parse(fuzz::text(data, size));
    if (!parsed) return 0;
    auto fromXml = fnd::plist::parse(fnd::plist::toXml(*parsed));
    FUZZ_CHECK(fromXml && sameValue(*fromXml, *parsed));
    auto fromBinary = fnd::plist::parse(fnd::plist::toBinary(*parsed));
    FUZZ_CHECK(fromBinary && sameValue(*fromBinary, *parsed));
    return 0;
}
