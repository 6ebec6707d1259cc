// What a web view is made with. A web view keeps its own copy; the process pool, data store and
// user content controller are shared objects. Main queue only.
#pragma once

#include "platform/webview/ProcessPool.h"
#include "platform/webview/URLSchemeHandler.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebsiteDataStore.h"

#include <map>
#include <memory>
#include <string>

namespace portico::webview {

enum class AudiovisualMediaTypes : unsigned { None = 0, Audio = 1, Video = 2, All = 3 };

class WebViewConfiguration {
public:
    // A fresh user content controller, the default process pool and the default data store.
    WebViewConfiguration();

    std::shared_ptr<ProcessPool> processPool;
    std::shared_ptr<WebsiteDataStore> websiteDataStore;
    std::shared_ptr<UserContentController> userContentController;
    AudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback = AudiovisualMediaTypes::All;
    bool allowsInlineMediaPlayback = false;
    bool allowsAirPlayForMediaPlayback = true; // kept for the design; there is no AirPlay here

    // Custom schemes: loads of "scheme:" addresses go to the handler. Schemes that the engine handles
    // itself (http, https, file, data, about, blob, ...) are refused with a log line.
    void setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& urlScheme);
    std::shared_ptr<URLSchemeHandler> urlSchemeHandlerForURLScheme(const std::string& urlScheme) const;
    const std::map<std::string, std::shared_ptr<URLSchemeHandler>>& urlSchemeHandlers() const {
        return m_schemeHandlers;
    }

    static bool isEngineHandledScheme(const std::string& urlScheme);

private:
    std::map<std::string, std::shared_ptr<URLSchemeHandler>> m_schemeHandlers;
};

} // namespace portico::webview
