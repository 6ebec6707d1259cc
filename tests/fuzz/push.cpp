// Push payloads from the desktop (a file given to the program, or another program forwarding one
// over D-Bus): any bytes. Only a JSON dictionary within the size and depth limits is read, and its
// alert texts read without fault.
#include "FuzzInput.h"
#include "app/PushPayload.h"

using namespace portico;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text(data, size);
    const fnd::Value userInfo = fnd::parseBoundedJson(text, kLongestPushPayload, kDeepestPushPayload);
    if (!userInfo.is_object()) return 0;
    FUZZ_CHECK(text.size() <= kLongestPushPayload);
    FUZZ_CHECK(fnd::jsonNestingDepth(userInfo.dump()) <= kDeepestPushPayload);
    (void)pushAlertText(userInfo, "title");
    (void)pushAlertText(userInfo, "body");
    return 0;
}
