// Addresses from pages, servers and settings: parsing, writing back, percent coding, IDNA, host and
// domain checks and relative resolution. Each line of the input is one address; the first line is
// also the base the others are resolved against and the domain their hosts are checked with.
#include "platform/foundation/Url.h"
#include "FuzzInput.h"
#include "platform/foundation/Idna.h"

using namespace portico;

namespace {

void checkOne(std::string_view line, std::string_view base) {
    if (auto url = fnd::Url::parse(line)) {
        // What is written back reads as the same address.
        auto again = fnd::Url::parse(url->toString());
        FUZZ_CHECK(again && again->scheme == url->scheme && again->host == url->host &&
                   again->port == url->port && again->path == url->path && again->query == url->query &&
                   again->fragment == url->fragment);
        if (!url->host.empty()) (void)fnd::hostMatchesDomain(url->host, base);
        (void)fnd::idna::toAscii(url->host);
    }
    (void)fnd::isHttpUrl(line);
    (void)fnd::encodeUrlHost(line);

    const std::string encoded = fnd::percentEncode(line, fnd::kUrlQueryAllowed);
    FUZZ_CHECK(fnd::percentDecodeBytes(encoded) == std::string(line));
    (void)fnd::percentDecode(line);

    if (auto url = fnd::Url::parse(line); url && url->isHttp()) {
        FUZZ_CHECK(!url->host.empty() && !url->path.empty());
        (void)fnd::isIpAddress(url->host);
    }
    (void)fnd::resolveUrl(base, line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto all = fuzz::lines(fuzz::text(data, size));
    for (auto line : all)
        checkOne(line, all.front());
    return 0;
}
