// One cookie of a web view's data store. Values only; any thread.
#pragma once

#include <optional>
#include <string>

namespace portico::webview {

struct HTTPCookie {
    std::string name;
    std::string value;
    std::string domain; // a leading "." means the domain and its subdomains
    std::string path = "/";
    bool secure = false;
    bool HTTPOnly = false;
    std::optional<double> expiresDate; // seconds since the Unix epoch; none: a session cookie

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    bool operator==(const HTTPCookie&) const = default;
};

} // namespace portico::webview
