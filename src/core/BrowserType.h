// Opening an address outside the application: in the system (default) browser, or in a chosen
// browser application, falling back to the system browser when that one is not installed.
//
// Browser numbers: 0 the system browser, 1 UC browser, 2 QQ browser, 3 Chrome. Only http and https
// addresses are handed to a browser; browsers are started by argument vector, never through a
// shell. UC and QQ browsers do not exist on this platform, so 1 and 2 always fall back; Chrome is
// started as the "google-chrome" (or "google-chrome-stable", "chromium", "chromium-browser")
// program when one is installed.
//
// Threads: main queue (it is user action); browsers start on a worker (the desktop may take its
// time), and the launcher itself is thread-safe.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

class BrowserType {
public:
    // The address to open (already percent-escaped where needed).
    std::string url;
    void setUrl(std::string address) { url = std::move(address); }

    // 0 goToSystemBrowser, 1 goToUCBrowser, 2 goToQQBrowser, 3 goToGoogleBrowser; any other
    // number does nothing. The browser starts on a worker; this returns at once.
    void dealWithBrowserBType(std::int32_t type);
    // The same, on the calling thread.
    void openIn(std::int32_t type);
    void goToSystemBrowser();
    void goToUCBrowser();
    void goToQQBrowser();
    void goToGoogleBrowser();

    // 0 opened; 1 the system refused to open it; 2 it cannot be opened (no such browser, a bad
    // address or an unknown browser number). A null or non-text address counts as "".
    static std::int32_t openUrl(const fnd::Value& address, std::int32_t browser);

    // Opens the address in the browser the setting "BrowserType" chooses ("0" to "3"; missing or
    // empty is "0"; anything else opens nothing). Only what an address cannot hold is escaped.
    static void openWithUrl(const std::string& address);

    // True for an absolute http or https address.
    static bool isWebAddress(std::string_view address);
    // The installed Chrome program, if any.
    static std::optional<std::string> chromeProgram();
};

} // namespace portico
