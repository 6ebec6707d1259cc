#include "platform/foundation/Idna.h"

#include "platform/foundation/Utf8.h"

#include <glib.h>

namespace portico::fnd::idna {

std::optional<std::string> toAscii(std::string_view host) {
    if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
    if (!isValidUTF8(host)) return std::nullopt;
    const std::string input(host);
    char* ascii = g_hostname_to_ascii(input.c_str());
    if (!ascii) return std::nullopt;
    std::string out(ascii);
    g_free(ascii);
    return out;
}

std::string encodeUrlHost(std::string_view url) {
    std::string text(url);
    auto scheme = text.find("://");
    if (scheme == std::string::npos) return text;
    std::size_t start = scheme + 3;
    std::size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos) end = text.size();
    // The host sits after any user info and before any port.
    auto at = text.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= start) start = at + 1;
    if (start < end && text[start] == '[') return text; // an IPv6 literal is ASCII already
    std::size_t hostEnd = end;
    auto colon = text.rfind(':', end == 0 ? 0 : end - 1);
    if (colon != std::string::npos && colon >= start) hostEnd = colon;
    std::string_view host(text.data() + start, hostEnd - start);
    bool ascii = true;
    for (unsigned char c : host)
        ascii = ascii && c < 0x80;
    if (host.empty() || ascii) return text;
    auto converted = toAscii(host);
    if (!converted) return text;
    return text.substr(0, start) + *converted + text.substr(hostEnd);
}

} // namespace portico::fnd::idna
