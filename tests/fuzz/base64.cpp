// Base64 decoding in each of its readings, and the round trip of what it decodes.
#include "platform/foundation/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace portico::fnd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto input : {Base64Input::Standard, Base64Input::PaddingRequired, Base64Input::IgnoreUnknown}) {
        const auto bytes = base64Decode(text, input);
        if (bytes && base64Decode(base64Encode(*bytes), Base64Input::PaddingRequired) != bytes) std::abort();
    }
    return 0;
}
