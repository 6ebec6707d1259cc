// Push payloads from the desktop (a file given to the program, or another program forwarding one
// over D-Bus): any bytes. Only a JSON dictionary within the size and depth limits is read, and its
// alert texts read without fault.
#include "FuzzInput.h"
#include "app/PushPayload.h"
#include "platform/foundation/Log.h"

using namespace portico;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A refused payload is logged; millions of those lines would only slow the run.
    static const bool quiet = (log::setSinkForTesting([](std::string_view) {}), true);
    (void)quiet;
    const std::string_view text = fuzz::text(data, size);
    const std::optional<fnd::Value> read = readPushPayload(text);
    if (!read) return 0;
    const fnd::Value& userInfo = *read;
    FUZZ_CHECK(userInfo.is_object());
    FUZZ_CHECK(text.size() <= kLongestPushPayload);
    FUZZ_CHECK(fnd::jsonNestingDepth(userInfo.dump()) <= kDeepestPushPayload);
    (void)pushAlertText(userInfo, "title");
    (void)pushAlertText(userInfo, "body");
    return 0;
}
