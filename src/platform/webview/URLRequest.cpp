/*
 * Looks up request headers by name without regard to case, with the ordering that the header map
 * uses.
 */
#include "platform/webview/URLRequest.h"

#include <algorithm>
#include <cctype>

namespace portico::webview {

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts are needed because tolower is undefined for negative char values.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string URLRequest::valueForHTTPHeaderField(std::string_view name) const {
    auto it = allHTTPHeaderFields.find(name);
    return it == allHTTPHeaderFields.end() ? std::string() : it->second;
}

} // namespace portico::webview
