// Cookies from answers: the first line is the address that answered, every other line one
// Set-Cookie header. Whatever the jar keeps goes back only where it belongs.
#include "FuzzInput.h"
#include "platform/foundation/Url.h"
#include "platform/net/CookieJar.h"

using namespace portico;

namespace {

void checkSent(const net::CookieJar& jar, const std::string& address) {
    auto url = fnd::Url::parse(address);
    if (!url || !url->isHttp()) return;
    for (const auto& cookie : jar.cookiesForUrl(address)) {
        FUZZ_CHECK(!cookie.secure || url->isSecure());
        FUZZ_CHECK(cookie.hostOnly ? cookie.domain == url->host
                                   : net::domainMatches(url->host, cookie.domain));
        FUZZ_CHECK(net::pathMatches(url->path, cookie.path));
    }
    (void)jar.cookieHeaderForUrl(address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto all = fuzz::lines(fuzz::text(data, size));
    const std::string address(all.front());
    net::CookieJar jar([] { return 1.7e9; });
    for (std::size_t i = 1; i < all.size(); ++i) {
        jar.setCookieFromHeader(address, all[i]);
        (void)net::parseCookieDate(all[i]);
    }
    checkSent(jar, address);
    if (auto url = fnd::Url::parse(address); url && url->isHttp()) {
        // The same host over the other scheme, at the root, and under a parent domain.
        const std::string other = url->isSecure() ? "http://" : "https://";
        checkSent(jar, other + url->host + url->path);
        checkSent(jar, other + url->host + "/");
        if (auto dot = url->host.find('.'); dot != std::string::npos)
            checkSent(jar, "https://" + url->host.substr(dot + 1) + "/");
    }
    return 0;
}
