/*
 * Turns an address and its parameters into one POST and boils the outcome down to an error, a body
 * or both. requestFor picks the encoding from the end of the address, and postDataWithPath sends
 * the request and sorts the answer: no operation, a transport error, an unsuccessful status
 * without JSON, or a body for the caller to read. A service error that comes as JSON therefore
 * arrives without an error, and callers must look into the body.
 */
#include "services/face/NetManager.h"

#include "platform/foundation/Log.h"

#include <memory>
#include <string_view>

namespace portico {

namespace {

// Matched at the end of the address because the base address is configurable.
constexpr std::string_view kTokenSuffix = "oauth/2.0/token";

bool endsWith(std::string_view text, std::string_view suffix) {
    // The length is compared first: with a shorter text the subtraction would wrap around and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isJson(const std::string& body) {
    return !fnd::Value::parse(body, nullptr, false).is_discarded();
}

} // namespace

std::string addressForLog(const std::string& address) {
    return address.substr(0, address.find_first_of("?#"));
}

NetManager& NetManager::sharedInstance() {
    static NetManager manager;
    return manager;
}

net::HttpRequest NetManager::requestFor(const std::string& path, const fnd::Value& parameters) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = path;
    request.timeout = kRequestTimeout;
    if (endsWith(path, kTokenSuffix)) {
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body = net::formEncode(parameters);
    } else {
        request.setHeader("Content-Type", "application/json");
        request.body = parameters.dump();
    }
    request.setHeader("Accept", "application/json, text/json, text/javascript, text/plain, text/html, "
                                "application/xhtml+xml, application/xml");
    return request;
}

void NetManager::postDataWithPath(const std::string& path, const fnd::Value& parameters,
                                  FaceCompletion completion) {
    // Shared, so that every copy of the callback empties the same completion.
    auto once = std::make_shared<FaceCompletion>(std::move(completion));
    net::HttpClient::shared().send(
        requestFor(path, parameters), [once](std::shared_ptr<const net::HttpOperation> operation) {
            if (!*once) return;
            // Taken out before it is called: a second run of the callback, even one started from
            // within the completion, finds it empty and returns.
            const FaceCompletion done = std::exchange(*once, nullptr);
            const std::string where = addressForLog(operation ? operation->request.url : std::string());
            if (!operation) {
                return done(fnd::Error{std::string(net::kUrlErrorDomain), net::kUrlErrorUnknown, "no answer"},
                            std::nullopt);
            }
            if (operation->error) {
                log::info("face", "request to " + where + " failed: " + operation->error->message);
                // A body that came along with the error is passed on, and an empty one becomes
                // nothing.
                std::optional<std::string> body;
                if (!operation->response.body.empty()) body = operation->response.body;
                return done(operation->error, body);
            }
            const auto& response = operation->response;
            // A success status passes whatever its body holds; JSON is asked for only when the
            // status is not a success.
            if (!response.isSuccess() && !isJson(response.body)) {
                log::info("face", "request to " + where + " answered status " +
                                      std::to_string(response.status) + " without JSON");
                return done(fnd::Error{std::string(net::kUrlErrorDomain), net::kUrlErrorBadServerResponse,
                                       "status " + std::to_string(response.status)},
                            std::nullopt);
            }
            done(std::nullopt, response.body);
        });
}

} // namespace portico
