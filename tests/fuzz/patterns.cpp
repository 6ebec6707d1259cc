// Address patterns from the bundle and the settings matched against addresses that pages supply:
// the per-page settings list ("PreloadSetting", a property list of entries whose "Url" is a regular
// expression) and the link router's native page patterns. The first line of the input is the
// address, the rest the list. No pattern may crash, hang or leak, whatever it is matched against.
#include "FuzzInput.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Regex.h"
#include "shell/PrimitiveTool.h"

using namespace portico;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    const auto cut = input.find('\n');
    if (cut == std::string_view::npos) return 0;
    const std::string address(input.substr(0, cut));
    auto list = fnd::plist::parse(input.substr(cut + 1));
    if (!list || !list->is_array()) return 0;
    for (const auto& entry : *list) {
        const auto pattern = fnd::textOf(entry, "Url");
        if (!pattern) continue;
        (void)fnd::Regex::matches(*pattern, address);
        (void)regexpress::getRegExpressResult(address, pattern);
        (void)regexpress::jiequRegExpressResult(address, *pattern);
    }
    return 0;
}
