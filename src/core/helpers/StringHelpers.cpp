/*
 * Converts text for addresses and digests, trims it, and keeps small text files in the Documents
 * folder. Each function works on its arguments alone, apart from the file functions, which meet at
 * the path built by documentsFile, and settingTextOr, which reads the settings and passes the
 * value through the trimmer before judging it empty.
 */
#include "core/helpers/StringHelpers.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Utf8.h"
#include "settings/SettingsReaders.h"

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
    return fnd::percentDecode(text);
}

std::string md5String(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success; on failure the result is "", which callers can tell from a
    // digest by its length.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char lower[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first, so 0x3F becomes "3f" and a leading zero is kept.
        out.push_back(lower[digest[i] >> 4]);
        out.push_back(lower[digest[i] & 15]);
    }
    return out;
}

std::string trimBlanksAndLineBreaks(std::string_view text) {
    // A fixed ASCII list, independent of the locale. Bytes of multi-byte UTF-8 characters are all
    // 0x80 or above, so trimming can't cut one apart.
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

void writeString(std::string_view text, std::string_view name) {
    auto path = documentsFile(name);
    if (!path) return;
    (void)fnd::writeFileAtomically(*path, text);
}

std::optional<std::string> readStringFromFile(std::string_view name) {
    auto path = documentsFile(name);
    if (!path) return std::nullopt;
    auto bytes = fnd::readFile(*path);
    // Bytes that are not UTF-8 count as no file, so callers don't have to check the encoding
    // themselves.
    if (!bytes || !fnd::isValidUTF8(*bytes)) return std::nullopt;
    return std::move(bytes.value());
}

std::string settingTextOr(std::string_view key, std::string_view fallback) {
    std::string text = trimBlanksAndLineBreaks(settingText(key));
    // Tested after trimming, so a setting of blanks alone also gives the fallback.
    return text.empty() ? std::string(fallback) : text;
}

} // namespace portico
