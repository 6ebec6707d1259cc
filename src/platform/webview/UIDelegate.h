// What a web view asks its UI delegate: new windows and the page's script panels. Every method has a
// default, so a delegate overrides only what it needs. Each completion handler must be called once;
// one that is dropped unanswered answers as the default does. Main queue only.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/webview/Navigation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace portico::webview {

class WebView;
class WebViewConfiguration;

// What lies under a long press (or a secondary click) in a page, as the engine's hit test found it,
// in any frame.
struct ElementInfo {
    std::string imageURL; // the source of the image pressed, "" for none
    std::string linkURL;  // the address of the link around the point, "" for none
    ui::Point location;   // in the web view
};

class UIDelegate {
public:
    virtual ~UIDelegate() = default;

    // A long press in the page. Return true when the application shows its own menu (or none): the
    // engine then shows nothing; false (the default) lets the engine show its own menu.
    virtual bool contextMenuForElement(WebView& webView, const ElementInfo& element) {
        (void)webView;
        (void)element;
        return false;
    }

    // A page asks for a new window. Return a new web view made with `configuration` to load the action
    // in it, or nullptr to open nothing (the default).
    virtual std::shared_ptr<WebView> createWebView(WebView& webView,
                                                   const WebViewConfiguration& configuration,
                                                   const NavigationAction& navigationAction,
                                                   const WindowFeatures& windowFeatures);

    // The user asks to go back (or forward) over the view in the desktop's own way: the mouse's back
    // and forward buttons, Alt+Left and Alt+Right. True when the delegate took it. Default: not taken.
    virtual bool historyGesture(WebView& webView, bool back) {
        (void)webView;
        (void)back;
        return false;
    }

    // A page asks to show its content (a video) full screen; false refuses. Default: allowed.
    virtual bool shouldEnterFullScreen(WebView& webView) {
        (void)webView;
        return true;
    }

    // alert(): default closes at once.
    virtual void runJavaScriptAlertPanel(WebView& webView, const std::string& message, const FrameInfo& frame,
                                         std::function<void()> completionHandler);
    // confirm(): default answers false.
    virtual void runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                           const FrameInfo& frame,
                                           std::function<void(bool)> completionHandler);
    // prompt(): default answers no text (as a cancelled prompt).
    virtual void
    runJavaScriptTextInputPanel(WebView& webView, const std::string& prompt, const std::string& defaultText,
                                const FrameInfo& frame,
                                std::function<void(std::optional<std::string>)> completionHandler);
};

} // namespace portico::webview
