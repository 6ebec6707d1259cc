/*
 * Address parsing and resolving are handed to libcurl's URL API, so both follow the same rules as
 * its transfers. Each call builds its own CURLU handle, which UrlHandle frees on every return
 * path, and no state is shared between calls. Failures come back as std::nullopt, never as a
 * half-filled result.
 */
#include "platform/net/HttpUrl.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace portico::net {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies the part out because curl allocates the text and it must go back through curl_free. A
// part that is absent gives std::nullopt, which callers tell apart from empty text.
std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) {
        return std::nullopt;
    }
    std::string result(text);
    curl_free(text);
    return result;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<HttpUrl> HttpUrl::parse(std::string_view url) {
    UrlHandle u(curl_url());
    if (!u) {
        return std::nullopt;
    }
    std::string text(url);
    // Schemes that libcurl cannot transfer still parse here, so a caller must ask isHttp() before
    // using the result.
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
        CURLUE_OK) {
        return std::nullopt;
    }
    HttpUrl result;
    auto scheme = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) {
        return std::nullopt;
    }
    result.scheme = lower(*scheme);
    result.host = lower(*host);
    // An IPv6 literal arrives bracketed: "[::1]" is stored as "::1", the form isIpAddress accepts.
    if (result.host.size() > 2 && result.host.front() == '[' && result.host.back() == ']') {
        result.host.pop_back();
        result.host.erase(result.host.begin());
    }
    // With no port in the address the scheme's default is returned, 443 for https; a scheme
    // without a known default leaves 0.
    if (auto port = part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
        result.port = std::atoi(port->c_str());
    }
    auto path = part(u.get(), CURLUPART_PATH);
    result.path = path && !path->empty() ? std::move(*path) : std::string(1, '/');
    result.query = part(u.get(), CURLUPART_QUERY).value_or("");
    return result;
}

std::optional<std::string> resolveUrl(std::string_view base, std::string_view relative) {
    UrlHandle u(curl_url());
    if (!u) {
        return std::nullopt;
    }
    std::string b(base);
    std::string r(relative);
    // Setting a second URL on a handle that already holds one resolves it against the first, so
    // the base must go in first.
    if (curl_url_set(u.get(), CURLUPART_URL, b.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_URL, r.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
            CURLUE_OK) {
        return std::nullopt;
    }
    return part(u.get(), CURLUPART_URL);
}

bool isIpAddress(std::string_view host) {
    std::string h(host);
    unsigned char buffer[16];
    return inet_pton(AF_INET, h.c_str(), buffer) == 1 || inet_pton(AF_INET6, h.c_str(), buffer) == 1;
}

} // namespace portico::net
