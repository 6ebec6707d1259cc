#include "core/ImageLoader.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

namespace portico {

bool ImageLoader::isWebAddress(const std::string& url) {
    const auto parsed = fnd::Url::parse(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

void ImageLoader::loadData(const std::string& url, std::function<void(std::optional<std::string>)> done,
                           double timeout) {
    if (!isWebAddress(url)) {
        if (done) fnd::Scheduler::main().async([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    net::HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    net::HttpClient::shared().send(std::move(request),
                                   [done = std::move(done)](std::shared_ptr<const net::HttpOperation> op) {
                                       if (!done) return;
                                       if (!op || op->error || !op->response.isSuccess())
                                           return done(std::nullopt);
                                       done(op->response.body);
                                   });
}

void ImageLoader::loadImage(const std::string& url, std::function<void(ui::ImagePtr)> done, double timeout) {
    loadData(
        url,
        [done = std::move(done)](std::optional<std::string> bytes) {
            if (!done) return;
            if (!bytes || bytes->empty()) return done(nullptr);
            fnd::Scheduler::main().global([done, bytes = std::move(*bytes)] {
                auto image = ui::Image::fromData(bytes);
                fnd::Scheduler::main().async([done, image] { done(image); });
            });
        },
        timeout);
}

} // namespace portico
