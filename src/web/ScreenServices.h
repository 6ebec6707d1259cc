// What the web page screens use of the subsystems above the web layer, plugged in at start-up
// (AppDelegate): the share panel (accounts), the scanner and the photo browser (device and media
// services), the about page and the link router (navigation shell) and the payment's return window
// (the application delegate). The start-up checks that each is plugged (app/Seams) unless its
// feature is listed there as not built yet; while one is empty the screen logs that the action is
// not available and does nothing else.
//
// Threads: main queue only.
#pragma once

#include "core/ShareMsg.h"
#include "platform/ui/ViewController.h"
#include "platform/webview/WebView.h"
#include "web/NavigationDecision.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

class PWKWebView;

struct ScreenServices {
    // Opens the share panel for the record (the service checks its own share switch).
    std::function<void(PWKWebView& container, const ShareMsg& message)> share;
    // Opens the scanner; its result goes to the page function `callbackName` of the container.
    std::function<void(PWKWebView& container, const std::string& callbackName)> scanQRCode;
    // A new about page.
    std::function<ui::ViewControllerPtr()> makeAboutPage;
    // Shows the photos (addresses, "" where a text formed none) from `index` on.
    std::function<void(const std::vector<std::string>& urls, std::size_t index)> showPhotos;

    // Where a link of a native page or tab goes, seen from the screen `owner` (the link router).
    std::function<std::optional<NativeLinkRoute>(const std::string& link, const ui::ViewControllerPtr& owner)>
        nativeLinkRoute;
    // The window that the payment's return address reloads (the application delegate keeps it).
    std::function<void(std::weak_ptr<webview::WebView> window)> setPaymentWindow;

    static ScreenServices& shared();
};

namespace testing {
// Forgets what was plugged in.
void resetScreenServices();
} // namespace testing

} // namespace portico
