/*
 * Sends form POSTs and GETs and gives the caller a parsed JSON value or an error. Both senders
 * build a request and pass it to start, which checks for a network, performs the transfer and
 * decodes the answer on a worker, then posts the matching callback to the main queue. decode runs
 * check first, so an answer with a bad status or type is not parsed. decodeAnswer applies the same
 * reading to an operation that has already been performed.
 */
#include "core/DataRequest.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/Reachability.h"

#include <algorithm>
#include <memory>

namespace portico {

namespace {

constexpr std::string_view kLogArea = "DataRequest";

std::string reasonPhrase(long status) {
    switch (status) {
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 500:
        return "internal server error";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    default:
        return "status " + std::to_string(status);
    }
}

// Returns the first problem found, in the order transport error, status, content type. A 404 that
// carries an HTML page is therefore reported as "not found (404)", whatever types are accepted.
std::optional<fnd::Error> check(const net::HttpOperation& op, const std::vector<std::string>& acceptedTypes) {
    if (op.error) {
        return op.error;
    }
    const auto& response = op.response;
    if (!response.isSuccess()) {
        return fnd::Error{std::string(DataRequest::kResponseErrorDomain), DataRequest::kResponseStatusCode,
                          "Request failed: " + reasonPhrase(response.status) + " (" +
                              std::to_string(response.status) + ")"};
    }
    // An answer without a body has nothing to misread, so its type is not checked.
    if (!response.body.empty()) {
        std::string type = response.mimeType();
        if (std::find(acceptedTypes.begin(), acceptedTypes.end(), type) == acceptedTypes.end()) {
            return fnd::Error{std::string(DataRequest::kResponseErrorDomain),
                              DataRequest::kResponseContentTypeCode,
                              "Request failed: unacceptable content-type: " + type};
        }
    }
    return std::nullopt;
}

// Has three outcomes: an error, success without a value, and success with one. The JSON text
// "null" belongs to the last: the optional is filled and holds a null.
fnd::Result<std::optional<fnd::Value>> decode(const net::HttpOperation& op,
                                              const std::vector<std::string>& acceptedTypes) {
    if (auto error = check(op, acceptedTypes)) {
        return *error;
    }
    const std::string& body = op.response.body;
    // No body, or a single space, counts as success without a value; the parser would reject
    // either as malformed.
    if (body.empty() || body == " ") {
        return std::optional<fnd::Value>();
    }
    // The HTTP client has bounded its length already; the nesting is bounded here, so that no answer
    // makes the parser recurse without end.
    fnd::Value value = fnd::parseBoundedJson(body, body.size(), DataRequest::kDeepestAnswer);
    if (value.is_discarded()) {
        return fnd::Error{std::string(DataRequest::kJsonErrorDomain), DataRequest::kJsonErrorCode,
                          "The data couldn't be read because it isn't in the correct format."};
    }
    return std::optional<fnd::Value>(std::move(value));
}

} // namespace

fnd::Error DataRequest::offlineError() {
    return fnd::Error{std::string(kOfflineDomain), kOfflineCode, std::string(kOfflineMessage)};
}

bool DataRequest::isExistenceNetwork() {
    auto status = net::Reachability::shared().currentReachabilityStatus();
    // Any status other than these two counts as offline, and start then makes no transfer.
    return status == net::NetworkStatus::ReachableViaWiFi || status == net::NetworkStatus::ReachableViaWWAN;
}

fnd::Result<std::optional<fnd::Value>>
DataRequest::decodeAnswer(const net::HttpOperation& operation,
                          std::initializer_list<std::string_view> acceptedTypes) {
    std::vector<std::string> types(acceptedTypes.begin(), acceptedTypes.end());
    return decode(operation, types);
}

void DataRequest::start(net::HttpRequest request, std::vector<std::string> acceptedTypes, Success success,
                        Failure failure) const {
    request.timeout = timeoutInterval;
    // The block captures the request and the callbacks but not `this`, so the DataRequest may be
    // destroyed while the transfer is running.
    fnd::Scheduler::main().global([request = std::move(request), acceptedTypes = std::move(acceptedTypes),
                                   success = std::move(success), failure = std::move(failure)]() mutable {
        if (!isExistenceNetwork()) {
            // Delivered on the main queue like every other result, so failure blocks may touch
            // views directly.
            fnd::Scheduler::main().async([failure = std::move(failure)] {
                if (failure) {
                    // No transfer took place, so the operation is null here; a failure callback
                    // must test it before reading the response.
                    failure(nullptr, offlineError());
                }
            });
            return;
        }
        // The transfer and the reading of the answer both stay on this worker: a large answer read on
        // the main queue held it for tens of milliseconds.
        auto op = std::make_shared<const net::HttpOperation>(net::HttpClient::shared().perform(request));
        auto answer = decode(*op, acceptedTypes);
        if (!answer.ok()) log::debug(kLogArea, "request failed: " + answer.error().message);
        // The block is mutable so that the parsed value can be moved out to the success callback
        // instead of copied. The operation is shared and const, so a callback may keep it.
        fnd::Scheduler::main().async([op = std::move(op), answer = std::move(answer),
                                      success = std::move(success), failure = std::move(failure)]() mutable {
            if (answer.ok()) {
                if (success) success(op, std::move(answer.value()));
            } else if (failure) {
                failure(op, answer.error());
            }
        });
    });
}

void DataRequest::getForUrl(const std::string& url, Success success, Failure failure) const {
    net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    // Only "text/html" passes for a GET, although the body is parsed as JSON: a non-empty answer
    // labelled "application/json" ends in the content-type error.
    start(std::move(request), {"text/html"}, std::move(success), std::move(failure));
}

void DataRequest::PostForUrl(const std::string& url, const fnd::Value& dic, Success success,
                             Failure failure) const {
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = net::formEncode(dic);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // An empty userAgent adds no header, leaving the choice to the HTTP client.
    if (!userAgent.empty()) {
        request.setHeader("User-Agent", userAgent);
    }
    start(std::move(request), {"application/json", "text/json", "text/plain", "text/html"},
          std::move(success), std::move(failure));
}

} // namespace portico
