/*
 * Asks a web view of zero size for navigator.userAgent and hands the text to the completion. The
 * view is held in m_webView from the call until the script has answered.
 */
#include "core/GetUserAgentObject.h"

#include "platform/foundation/Log.h"

namespace portico {

std::shared_ptr<GetUserAgentObject> GetUserAgentObject::create() {
    return std::shared_ptr<GetUserAgentObject>(new GetUserAgentObject());
}

void GetUserAgentObject::getUserAgentString(Completion completion) {
    m_webView = std::make_shared<webview::WebView>(ui::Rect{});
    // The object owns the view, so its callback holds the object weakly to avoid an ownership
    // cycle. If the object has gone by then, the completion is not called.
    std::weak_ptr<GetUserAgentObject> weak = weak_from_this();
    m_webView->evaluateJavaScript("navigator.userAgent", [weak, completion](fnd::Result<fnd::Value> result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (result.ok() && result.value().is_string()) {
            self->userAgent = result.value().get<std::string>();
        } else {
            log::warn("GetUserAgentObject", "the web engine told no user agent");
        }
        self->m_webView.reset();
        if (completion) {
            completion(self->userAgent);
        }
    });
}

} // namespace portico
