// A request to load and the response that answered it, as the web view and its delegates see them.
// Values only; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace portico::webview {

// Header names compare without regard to case, as in HTTP.
struct HeaderNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};
using HTTPHeaderFields = std::map<std::string, std::string, HeaderNameLess>;

struct URLRequest {
    std::string URL; // absolute address; empty: no address
    std::string HTTPMethod = "GET";
    HTTPHeaderFields allHTTPHeaderFields;

    URLRequest() = default;
    explicit URLRequest(std::string url) : URL(std::move(url)) {}

    // The value of a header field, or the empty text when the request has none.
    std::string valueForHTTPHeaderField(std::string_view name) const;
    void setValue(std::string value, std::string name) {
        allHTTPHeaderFields[std::move(name)] = std::move(value);
    }
};

struct URLResponse {
    std::string URL;
    int statusCode = 0; // 0 for responses that are not HTTP (files, custom schemes without a status)
    std::string MIMEType;
    std::string textEncodingName;
    std::int64_t expectedContentLength = -1;
    HTTPHeaderFields allHeaderFields;
};

} // namespace portico::webview
