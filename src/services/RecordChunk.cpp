#include "services/RecordChunk.h"

#include "platform/foundation/Base64.h"

namespace portico {

std::string recordChunkText(std::string_view pcm) {
    const std::string plain = fnd::base64Encode(pcm);
    std::string lines;
    lines.reserve(plain.size() + plain.size() / 32 + 2);
    for (std::size_t at = 0; at < plain.size(); at += 64) {
        if (at) lines += "\r\n";
        lines.append(plain, at, 64);
    }
    return fnd::base64Encode(lines);
}

} // namespace portico
