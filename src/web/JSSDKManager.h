// The script-bridge envelope: the scripts put into every page of every web view (the bundle's
// support scripts, the page-side function `QZMJSBridge`, the page-show hook) and the answer path
// through which the application calls a named page function with one text.
//
// Answers are exact strings: the text is encoded as a JavaScript string literal, so whatever the
// handler made ("'", "\", line breaks, "</script>", U+2028) reaches the page function unchanged. A
// callback name that is not a plain identifier path ("a", "a.b") gets no answer, and an answer
// whose page has meanwhile left the customer's origins is dropped.
//
// Threads: callBackWebView may be called from any thread (on the main queue it delivers at once,
// from other threads later on the main queue); everything else is main queue only, except the pure
// text functions (any thread).
#pragma once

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
    // in the frame that called last (the top window's `iframeOJB`) or in the top window. Does nothing
    // for a missing web view or an invalid name; drops the answer when the web view's page is no
    // longer one of the customer's.
    static void callBackWebView(std::shared_ptr<webview::WebView> webView, std::string jsMathodName,
                                std::string param);

    // --- Pure text functions ---

    // A plain identifier path: ^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$
    static bool isCallbackName(std::string_view name);
    // The answer script (param as a string literal, see webview::javaScriptStringLiteral), or
    // std::nullopt for an invalid name.
    static std::optional<std::string> answerScript(std::string_view jsMathodName, std::string_view param);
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
