// Property lists from outside (the settings, the per-page settings list, Info.plist, the stored
// defaults and keychain): any bytes, XML or binary. What reads back must write and read again to
// the same values in both forms.
#include "platform/foundation/Plist.h"
#include "FuzzInput.h"

using namespace portico;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = fnd::plist::parse(fuzz::text(data, size));
    if (!parsed) return 0;
    auto fromXml = fnd::plist::parse(fnd::plist::toXml(*parsed));
    FUZZ_CHECK(fromXml && *fromXml == *parsed);
    auto fromBinary = fnd::plist::parse(fnd::plist::toBinary(*parsed));
    FUZZ_CHECK(fromBinary && *fromBinary == *parsed);
    return 0;
}
