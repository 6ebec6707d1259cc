// The script-bridge envelope: the scripts put into every page of every web view (the bundle's
// support scripts, the page-side function `QZMJSBridge`, the page-show hook) and the answer path
// through which the application calls a named page function with one text.
//
// Answers are exact strings: the text is encoded as a JavaScript string literal, so whatever the
// handler made ("'", "\", line breaks, "</script>", U+2028) reaches the page function unchanged. A
// callback name that is not a plain identifier path ("a", "a.b") gets no answer, and an answer
// whose page has meanwhile left the customer's origins is dropped. An answer goes to the frame that
// asked, through the application's private script world: the page itself never routes it.
//
// Threads: callBackWebView may be called from any thread (on the main queue it delivers at once,
// from other threads later on the main queue); everything else is main queue only, except the pure
// text functions (any thread).
#pragma once

#include "platform/webview/ScriptMessage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico::webview {
class UserContentController;
class WebView;
struct UserScript;
} // namespace portico::webview

namespace portico {

class JSSDKManager {
public:
    JSSDKManager() = delete;

    // Adds the bridge's user scripts to the content controller, in their order; reads
    // "interceptVideo" now. The container registers the message names itself.
    static void loadJSSDK(webview::UserContentController& controller);

    // The bridge's user scripts in the order they are added.
    static std::vector<webview::UserScript> bridgeScripts(bool interceptVideo);

    // The whole text of the bundle scripts "plz", "video_play_messenger" and "add_js_css" (type
    // "js"); std::nullopt when missing or unreadable.
    static std::optional<std::string> getSDKStr();
    static std::optional<std::string> getVStr();
    static std::optional<std::string> getJCStr();

    // Delivers an answer: on the main queue, calls the page function named jsMathodName with param
    // in the frame the target names (the frame that asked, in the document that asked), or, without
    // a target, in the top page. Does nothing for a missing web view or an invalid name; drops the
    // answer when the web view's page is no longer one of the customer's, when the document really
    // shown at the top is not the one the answer is for (a load has not replaced it yet), and when
    // the asking frame has since shown another document.
    static void callBackWebView(std::shared_ptr<webview::WebView> webView, std::string jsMathodName,
                                std::string param);
    static void callBackWebView(std::shared_ptr<webview::WebView> webView, webview::AnswerTarget target,
                                std::string jsMathodName, std::string param);

    // --- Pure text functions ---

    // A plain identifier path: ^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$
    static bool isCallbackName(std::string_view name);
    // The answer script for the top frame's bridge world (every text as a string literal, see
    // webview::UserContentController::answerScript), or std::nullopt for an invalid name.
    static std::optional<std::string> answerScript(const webview::AnswerTarget& target,
                                                   std::string_view jsMathodName, std::string_view param);
    // `window.webkit.messageHandlers.<name>.postMessage(...)` for the bridge's message names in the
    // page's world, for customers' scripts written against it: each relays like QZMJSBridge.
    static std::string messageHandlersScript();
    // The definition of the page-side function `QZMJSBridge`.
    static std::string bridgeFunctionScript();

    // The page-show hook: calls the page's `appFinishiLoad` each time the page is shown.
    static constexpr const char* kPageShowHook =
        "window.onpageshow = function (e) {if(typeof(appFinishiLoad) == 'function')appFinishiLoad()}";
};

} // namespace portico
