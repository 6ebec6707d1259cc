/*
 * Turns a host name into ASCII with ICU's UTS #46 mapper. The input is checked first, then mapped
 * by one shared instance, and the errors ICU reports are filtered so that hyphen and length faults
 * do not reject a name.
 */
#include "platform/foundation/Idna.h"

#include "platform/foundation/Utf8.h"

#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <memory>

namespace portico::fnd::idna {

namespace {

// Browsers check neither hyphens nor lengths of labels.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                    UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                    UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// Made once, on first use. A failure is remembered as nullptr, and toAscii() then returns
// std::nullopt for each name.
const icu::IDNA* mapper() {
    // An IDNA instance is immutable and may be shared between threads.
    static const std::unique_ptr<icu::IDNA> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::IDNA> made(icu::IDNA::createUTS46Instance(
            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return instance.get();
}

} // namespace

std::optional<std::string> toAscii(std::string_view host) {
    if (host.empty() || host.find('\0') != std::string_view::npos || !isValidUTF8(host)) return std::nullopt;
    const icu::IDNA* idna = mapper();
    if (!idna) return std::nullopt;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    icu::IDNAInfo info;
    UErrorCode status = U_ZERO_ERROR;
    idna->nameToASCII_UTF8(icu::StringPiece(host.data(), static_cast<int32_t>(host.size())), sink, info,
                           status);
    // The status tells whether the call worked, the info what is wrong with the name. A name whose
    // only error is an overlong label passes, as the mask clears that bit; a disallowed character
    // keeps its bit and fails. Empty labels are ignored too, so a name made only of characters
    // that map to nothing, such as a soft hyphen, is caught by the last test.
    if (U_FAILURE(status) || (info.getErrors() & ~kIgnoredErrors) != 0 || out.empty()) return std::nullopt;
    return out;
}

} // namespace portico::fnd::idna
