/*
 * Converts the whole input with an iconv descriptor opened for this one call, growing the output
 * buffer as needed. It returns either the complete text or an error, never a partial result.
 */
#include "platform/foundation/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace portico::fnd::gbk {

Result<std::string> decodeGb18030(std::string_view bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return Error{"gbk", errno, "GB18030 conversion is not available"};
    std::string out;
    // A first guess, with 16 spare bytes for short input: 10 bytes get a buffer of 36.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    Result<std::string> result = Error{"gbk", 0, ""};
    for (;;) {
        // Worked out anew each round because resize() may move the buffer.
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t rc = ::iconv(cd, inLeft ? &in : nullptr, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1) && inLeft == 0) {
            out.resize(used);
            result = std::move(out);
            break;
        }
        if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) {
            // iconv has advanced the input past what it converted, so the next round continues
            // there and appends at the used offset.
            out.resize(out.size() * 2);
            continue;
        }
        // EINVAL means the input stops in the middle of a character.
        int err = rc == static_cast<std::size_t>(-1) ? errno : EILSEQ;
        result = Error{"gbk", err,
                       err == EINVAL ? "incomplete GB18030 sequence at the end" : "invalid GB18030 bytes"};
        break;
    }
    ::iconv_close(cd);
    return result;
}

} // namespace portico::fnd::gbk
