// The container's script-message handler: every message of its windows goes to the dispatcher.
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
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

void PWKWebView::userContentController(webview::UserContentController&,
                                       const webview::ScriptMessage& message) {
    if (!m_dispatcher) return;
    // The top page is the web view's own address at this moment, whichever frame posted.
    m_dispatcher->dispatch(BridgeMessage{message.name, message.body, message.frameOrigin, message.isMainFrame,
                                         message.frameURL, message.webView ? message.webView->URL() : ""});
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
    JSSDKManager::callBackWebView(myWebView(), function, text);
}

void PWKWebView::payResult(const fnd::Value& object) {
    const fnd::Value* status = fnd::find(object, "resultStatus");
    JSSDKManager::callBackWebView(myWebView(), m_bridgeFields.apResultCallback,
                                  status ? fnd::describe(*status) : "(null)");
}

} // namespace portico
