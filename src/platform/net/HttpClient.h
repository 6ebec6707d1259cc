// The HTTP client of the system, on libcurl.
//
// Threads: send() and download() may be called from any thread. The transfer runs on a worker of
// fnd::Scheduler::main().global; the completion (and download progress) is delivered on the main
// queue with Scheduler::main().async. perform() runs the transfer on the calling thread and is meant
// for workers only.
//
// Every request has a time-out (60 s unless the request says otherwise), verifies TLS, speaks only
// http and https (redirects included), and takes its cookies from a CookieJar matched per domain,
// path and secure flag; cookies set by the answers go back into that jar.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portico::net {

class CookieJar;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr double kDefaultTimeout = 60.0;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HeaderList headers; // sent in this order; a "Cookie" header here replaces the jar's cookies
    std::string body;
    double timeout = kDefaultTimeout; // seconds for the whole exchange, redirects included
    bool handleCookies = true;        // send the jar's cookies for the address, store Set-Cookie
    int maxRedirects = 10;
    // The largest answer body accepted in memory, counted after the transfer's decompression; a
    // longer one fails the request with a log line (0: no limit). Every answer comes from outside,
    // so there is a limit unless a request sets its own.
    static constexpr std::size_t kDefaultMaxBodyBytes = 32u << 20;
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;

    // Value of the first header with this name (case-insensitive); empty when absent.
    std::string header(std::string_view name) const;
    void setHeader(std::string name, std::string value);
};

struct HttpResponse {
    long status = 0; // 0 when no answer arrived
    std::string url; // the address that answered (after redirects)
    HeaderList headers;
    std::string body; // empty for downloads (the body went to the file)

    std::string header(std::string_view name) const;
    // The content type without parameters, lower case ("text/html"); empty when absent.
    std::string mimeType() const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// One finished exchange: what was asked and what came back. `error` is set for transport failures
// (no answer, time-out, refused scheme, TLS failure); an HTTP error status is not a transport error.
struct HttpOperation {
    HttpRequest request;
    HttpResponse response;
    std::optional<fnd::Error> error;
};

// Error domain and codes of transport failures (the platform's URL loading codes).
inline constexpr std::string_view kUrlErrorDomain = "NSURLErrorDomain";
enum UrlErrorCode : long {
    kUrlErrorUnknown = -1,
    kUrlErrorCancelled = -999,
    kUrlErrorBadURL = -1000,
    kUrlErrorTimedOut = -1001,
    kUrlErrorUnsupportedURL = -1002,
    kUrlErrorCannotFindHost = -1003,
    kUrlErrorCannotConnectToHost = -1004,
    kUrlErrorNetworkConnectionLost = -1005,
    kUrlErrorHTTPTooManyRedirects = -1007,
    kUrlErrorNotConnectedToInternet = -1009,
    kUrlErrorBadServerResponse = -1011,
    kUrlErrorCannotWriteToFile = -3003,
    kUrlErrorSecureConnectionFailed = -1200,
    kUrlErrorServerCertificateUntrusted = -1202,
};

class HttpClient {
public:
    using Completion = std::function<void(std::shared_ptr<const HttpOperation>)>;
    // Fraction received (0..1) of a 2xx answer, delivered on the main queue; only when the size is
    // known.
    using Progress = std::function<void(float)>;

    // The jar must outlive the client; by default the shared jar.
    explicit HttpClient(CookieJar* jar = nullptr);

    // The shared client (any thread).
    static HttpClient& shared();

    // The agent sent when a request sets no "User-Agent" of its own.
    static std::string defaultUserAgent();

    void send(HttpRequest request, Completion completion);

    // Streams the answer body into a temporary file beside `path` and renames it to `path` only for
    // a 2xx answer that arrived whole; any other outcome leaves `path` as it was.
    void download(HttpRequest request, std::string path, Progress progress, Completion completion);

    // The transfer on the calling thread (workers only).
    HttpOperation perform(const HttpRequest& request) const;

    // What a streamed transfer reports and how it is stopped (see performInto).
    struct TransferControl {
        // Bytes of the answer body so far and in all (0 while unknown), told only for a 2xx answer
        // (never for an error page or a redirect's body); called on the transfer's thread.
        std::function<void(std::int64_t received, std::int64_t expected)> bytes;
        // Set to stop the transfer; it then ends with the error kUrlErrorCancelled.
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    // The transfer on the calling thread (workers only), the final answer's body written into the
    // file from its start (the body of a redirect never stays in it).
    HttpOperation performInto(const HttpRequest& request, std::FILE* file,
                              const TransferControl& control) const;

private:
    CookieJar* m_jar;
};

// URL-encoded form ("application/x-www-form-urlencoded") of a dictionary: pairs sorted by key,
// values as "%@" text, nested lists as key[]=v and dictionaries as key[sub]=v, every character
// other than letters, digits and "-._~/?" percent-escaped (a blank becomes %20).
std::string formEncode(const fnd::Value& parameters);
// One component escaped as formEncode escapes it.
std::string percentEscape(std::string_view text);

} // namespace portico::net
