/*
 * Converts and checks text (percent coding, MD5, UTF-8, trimming) and keeps small texts as files
 * in the documents folder. Both file functions build their path through documentsFile, so a name
 * is reduced to its base name first. Decoding and reading share isValidUTF8, so neither returns
 * bytes that are not valid UTF-8.
 */
#include "app/helpers/StringHelpers.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"

#include <openssl/evp.h>

#include <cstdint>

namespace portico {

namespace {

// Documents/<base name of name>, or nothing when the name has no safe base name.
std::optional<std::string> documentsFile(std::string_view name) {
    auto base = fnd::safeBaseName(name);
    if (!base) return std::nullopt;
    return fnd::joinPath(fnd::Paths::documents(), *base);
}

} // namespace

std::string URLEncodedString(std::string_view text) {
    return fnd::percentEncode(text, fnd::kUrlQueryAllowed);
}

std::optional<std::string> URLDecodedString(std::string_view text) {
    // Checked with isValidUTF8, which, unlike fnd::percentDecode, lets "%00" through.
    auto out = fnd::percentDecodeBytes(text);
    if (!out || !isValidUTF8(*out)) return std::nullopt;
    return out;
}

std::string md5String(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 fills 16 bytes, giving 32 characters; a failed digest gives an empty string.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char lower[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        out.push_back(lower[digest[i] >> 4]);
        out.push_back(lower[digest[i] & 15]);
    }
    return out;
}

bool isValidUTF8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The remaining length includes the lead byte, so it must exceed extra. This also keeps
        // s[i + k] in range.
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses values written longer than needed, such as C0 80 for 0, as well as surrogates
        // and values above the Unicode range.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string trimBlanksAndLineBreaks(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    // Text of blanks alone is already empty here, and the test for empty keeps back() from being
    // called on it.
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

void writeString(std::string_view text, std::string_view name) {
    auto path = documentsFile(name);
    // The caller hears neither of a refused name nor of a failed write.
    if (!path) return;
    (void)fnd::writeFileAtomically(*path, text);
}

std::optional<std::string> readStringFromFile(std::string_view name) {
    auto path = documentsFile(name);
    if (!path) return std::nullopt;
    auto bytes = fnd::readFile(*path);
    // A file that cannot be read and one that is not UTF-8 give the same empty result.
    if (!bytes || !isValidUTF8(*bytes)) return std::nullopt;
    return std::move(bytes.value());
}

} // namespace portico
