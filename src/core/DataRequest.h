// The HTTP helper: every JSON request to the customer's server or the maker's service.
//
// A caller makes a new helper for each request, may set `userAgent`, and calls getForUrl() or
// PostForUrl(). The helper first checks that the network is reachable, then sends the request with
// the HTTP client and delivers exactly one of its two blocks, once, on the main queue:
// - success: the exchange and the decoded JSON answer (std::nullopt for an empty body or a body of
//   one blank; arrays, scalars and nulls as decoded);
// - failure: the exchange (nullptr when the network was unreachable and nothing was sent) and the
//   error: the offline error ("NetWorkWrong", -1, "网络已断开"), a transport error, an HTTP status
//   outside 200-299, a content type not accepted, or a body that is not JSON.
//
// Cookies go only to the addresses they belong to: the shared cookie jar's cookies for the address
// (domain, path, secure flag) are sent with every request.
//
// Threads: the operations may be called from any thread; the transfer and the reading of the answer
// run on a worker, the blocks on the main queue. The helper copies what it needs, so it may be released
// as soon as the call returns.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

class DataRequest {
public:
    using Operation = std::shared_ptr<const net::HttpOperation>;
    // The answer is handed over: a block may keep it (take it by value) or read it (take it by reference).
    using Success = std::function<void(Operation operation, std::optional<fnd::Value> answer)>;
    using Failure = std::function<void(Operation operation, const fnd::Error& error)>;

    static constexpr std::string_view kOfflineDomain = "NetWorkWrong";
    static constexpr long kOfflineCode = -1;
    static constexpr std::string_view kOfflineMessage = "网络已断开";
    // Errors of the answer check (status, content type) and of the JSON reading.
    static constexpr std::string_view kResponseErrorDomain = "com.alamofire.error.serialization.response";
    static constexpr long kResponseStatusCode = -1011;
    static constexpr long kResponseContentTypeCode = -1016;
    static constexpr std::string_view kJsonErrorDomain = "NSCocoaErrorDomain";
    static constexpr long kJsonErrorCode = 3840;
    // Lists and dictionaries nested deeper than this in an answer make it unreadable.
    static constexpr int kDeepestAnswer = 256;

    // When not empty, the "User-Agent" of PostForUrl(); otherwise the client's default agent.
    std::string userAgent;
    // Seconds before a request gives up.
    double timeoutInterval = net::kDefaultTimeout;

    // Fields for an interpreted answer; the helper itself neither fills nor reads them.
    int code = 0;
    std::string msg;
    fnd::Value data;
    fnd::Value dataArray = fnd::Value::array();
    bool hasMore = false;

    // GET of the address as given; accepts answers served as "text/html" only.
    void getForUrl(const std::string& url, Success success, Failure failure) const;
    // POST of the parameters (a dictionary, or null for none) as a URL-encoded form; accepts
    // "application/json", "text/json", "text/plain" and "text/html".
    void PostForUrl(const std::string& url, const fnd::Value& dic, Success success, Failure failure) const;

    // Whether the network is reachable through Wi-Fi or a cellular connection.
    static bool isExistenceNetwork();

    // The offline error.
    static fnd::Error offlineError();

    // Checks an answer the way the helper does: status, content type, JSON. Exposed for reuse.
    static fnd::Result<std::optional<fnd::Value>>
    decodeAnswer(const net::HttpOperation& operation, std::initializer_list<std::string_view> acceptedTypes);

private:
    void start(net::HttpRequest request, std::vector<std::string> acceptedTypes, Success success,
               Failure failure) const;
};

} // namespace portico
