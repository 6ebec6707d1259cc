// The container's script-message handler: every message of its windows goes to the dispatcher.
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/webview/UserContentController.h"
#include "settings/SettingsReaders.h"
#include "web/JSSDKManager.h"
#include "web/PWKWebView.h"

namespace portico {

namespace {
PWKWebView::VideoPlayerFactory& videoPlayerFactory() {
    static PWKWebView::VideoPlayerFactory factory;
    return factory;
}
} // namespace

void PWKWebView::setVideoPlayerFactory(VideoPlayerFactory factory) {
    videoPlayerFactory() = std::move(factory);
}

bool PWKWebView::videoPlayerPlugged() {
    return static_cast<bool>(videoPlayerFactory());
}

namespace {

// A file page's address when the top page is one; the view's page is the top page then.
std::string topFilePage(const webview::ScriptMessage& message) {
    const std::string viewUrl = message.webView ? message.webView->URL() : "";
    return viewUrl.rfind("file:", 0) == 0 ? viewUrl : std::string();
}

bool isOpaqueOrigin(const std::string& origin) {
    return origin == "null" || origin == "file://";
}

// The top page's identity as an answer script compares it (UserContentController::identityOf): the
// private side reports origins already in that form, so the top page's address is not parsed again.
std::string topIdentityOf(const webview::ScriptMessage& message) {
    if (message.isMainFrame) return message.frameURL.empty() ? message.frameOrigin : message.frameURL;
    const std::string& top = message.topOrigin;
    if (top.empty() || !isOpaqueOrigin(top)) return top;
    return topFilePage(message);
}

} // namespace

std::string PWKWebView::topPageOf(const webview::ScriptMessage& message) {
    if (message.isMainFrame) return message.frameURL.empty() ? message.frameOrigin + "/" : message.frameURL;
    const std::string& top = message.topOrigin;
    if (top.empty()) return {};
    if (!isOpaqueOrigin(top)) return top + "/";
    // A file page at the top has an opaque origin; it is the view's page when that is a file page.
    return topFilePage(message);
}

void PWKWebView::userContentController(webview::UserContentController&,
                                       const webview::ScriptMessage& message) {
    if (!m_dispatcher) return;
    const BridgeMessage bridged{message.name,        message.body,     message.frameOrigin,
                                message.isMainFrame, message.frameURL, topPageOf(message)};
    // Answers to this message's function go to the frame that sent it, once the message is allowed.
    const fnd::Value* callback = fnd::find(message.body, "callbackMethod");
    if (!callback || !callback->is_string() || message.frameToken.empty()) {
        m_dispatcher->dispatch(bridged);
        return;
    }
    m_dispatcher->dispatch(bridged, [this, &message, callback] {
        m_askers.remember(callback->get<std::string>(), {topIdentityOf(message), message.frameToken,
                                                         message.frameOrigin, message.pageToken});
    });
}

void PWKWebView::playVideo(const std::string& url) {
    if (!videoPlayerFactory()) {
        log::info("bridge", "no video player to show a video");
        return;
    }
    auto window = myWebView();
    std::weak_ptr<PWKWebView> weak = self();
    window->evaluateJavaScript("document.title", [weak, url](fnd::Result<fnd::Value>) {
        auto container = weak.lock();
        if (!container || !videoPlayerFactory()) return;
        auto player = videoPlayerFactory()(url, container->myWebView()->title());
        if (!player) return;
        player->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        auto window = container->window();
        auto root = window ? window->rootViewController() : nullptr;
        if (root) root->presentViewController(player, ui::Animated::Yes);
    });
}

void PWKWebView::answerPage(const std::string& function, const std::string& text) {
    if (auto asker = m_askers.askerOf(function))
        JSSDKManager::callBackWebView(myWebView(), *asker, function, text);
    else
        JSSDKManager::callBackWebView(myWebView(), function, text);
}

void PWKWebView::payResult(const fnd::Value& object) {
    const fnd::Value* status = fnd::find(object, "resultStatus");
    answerPage(m_bridgeFields.apResultCallback, status ? fnd::describe(*status) : "(null)");
}

} // namespace portico
