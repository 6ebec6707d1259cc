/*
 * Answers a local-resource request by resolving the address to a file, reading it on a worker and
 * reporting the result on the main queue. A task ends in exactly one of two ways: an error, or
 * response, data and finish in that order.
 */
#include "web/LocalResourceSchemeHandler.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/Navigation.h"
#include "web/LocalResource.h"

namespace portico {

void LocalResourceSchemeHandler::startURLSchemeTask(webview::WebView&,
                                                    std::shared_ptr<webview::URLSchemeTask> task) {
    const std::string url = task->request().URL;
    auto file = localResourceFileForUrl(url, fnd::Bundle::main());
    if (!file) {
        task->didFailWithError(fnd::Error{webview::kURLErrorDomain, webview::kURLErrorFileDoesNotExist,
                                          "no such local resource"});
        return;
    }
    // Capturing the shared pointer by value keeps the task alive through both queue hops, after
    // this method has returned.
    fnd::Scheduler::main().global([task, url, path = *file] {
        auto bytes = fnd::readFile(path);
        // The task is called back on the main queue, so the worker does nothing but read.
        fnd::Scheduler::main().async([task, url, path, bytes = std::move(bytes)] {
            if (!bytes.ok()) {
                log::warn("web", "a local resource could not be read");
                task->didFailWithError(fnd::Error{webview::kURLErrorDomain,
                                                  webview::kURLErrorFileDoesNotExist, bytes.error().message});
                return;
            }
            webview::URLResponse response;
            response.URL = url;
            response.statusCode = 200;
            response.MIMEType = mimeTypeForPath(path);
            // Text is declared as UTF-8 so that the engine need not guess the encoding; bundle
            // text files must therefore be saved as UTF-8.
            if (response.MIMEType.starts_with("text/") || response.MIMEType == "application/json")
                response.textEncodingName = "utf-8";
            response.expectedContentLength = static_cast<std::int64_t>(bytes->size());
            task->didReceiveResponse(response);
            task->didReceiveData(*bytes);
            task->didFinish();
        });
    });
}

} // namespace portico
