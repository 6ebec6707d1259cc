// What the web page container tells the screen that shows it. Every operation is optional: the
// defaults do nothing (or answer "not implemented"), so a screen overrides only what it serves.
//
// The screen is normally a ui::ViewController as well; the container then uses its view, its
// navigation controller and its tab bar controller.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/webview/URLRequest.h"

#include <optional>
#include <string>

namespace portico {

class PWKWebView;

class PWKWebViewDelegate {
public:
    virtual ~PWKWebViewDelegate() = default;

    // An ordinary navigation may go on: true or false; std::nullopt when the screen has no word
    // (the navigation is then allowed and the later checks are skipped).
    virtual std::optional<bool> webViewShouldStartLoadWithRequest(PWKWebView& webView,
                                                                  const webview::URLRequest& request) {
        (void)webView;
        (void)request;
        return std::nullopt;
    }
    // A page started in any window, or a window became current after a close or going home.
    virtual void webViewDidStartLoad(PWKWebView&) {}
    virtual void webViewDidFinishLoad(PWKWebView&) {}
    virtual void webViewDidFailLoad(PWKWebView&, const fnd::Error& error) { (void)error; }
    // The estimated progress of a window changed.
    virtual void webViewLoading(PWKWebView&) {}
    // The current window's document title changed. WebKitGTK tells a page's title when it next draws
    // the page, which may come after the last progress change and after the load's end.
    virtual void webViewTitleDidChange(PWKWebView&) {}
    // Scrolling of a window.
    virtual void webViewWillBeginDragging(PWKWebView&) {}
    virtual void webViewDidScroll(PWKWebView&) {}
    virtual void webViewDidEndDragging(PWKWebView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void webViewDidEndDecelerating(PWKWebView&) {}
    // An extra window is about to open: the title shown now, remembered for the covered window
    // (std::nullopt: not implemented, or no title).
    virtual std::optional<std::string> webViewTitle() { return std::nullopt; }
    // A window closed or the container went home: the remembered title of the window now current
    // (std::nullopt when none was remembered).
    virtual void setVCTitle(const std::optional<std::string>& title) { (void)title; }
};

} // namespace portico
