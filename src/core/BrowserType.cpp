#include "core/BrowserType.h"

#include "platform/device/Launcher.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "settings/SettingsReaders.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace portico {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool openWithSystem(const std::string& address) {
    if (!BrowserType::isWebAddress(address)) {
        log::info("browser", "only http and https addresses are opened in a browser");
        return false;
    }
    return device::Launcher::shared().openDefault(address);
}

bool openWithChrome(const std::string& program, const std::string& address) {
    if (!BrowserType::isWebAddress(address)) return false;
    return device::Launcher::shared().spawn({program, address});
}

} // namespace

bool BrowserType::isWebAddress(std::string_view address) {
    std::string_view rest;
    if (startsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (startsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    // A host must follow, and no control characters anywhere.
    if (rest.empty() || rest.front() == '/') return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::optional<std::string> BrowserType::chromeProgram() {
    static constexpr std::array<const char*, 4> kPrograms = {"google-chrome", "google-chrome-stable",
                                                             "chromium", "chromium-browser"};
    for (const char* program : kPrograms)
        if (device::Launcher::shared().programExists(program)) return std::string(program);
    return std::nullopt;
}

void BrowserType::openWithUrl(const std::string& address) {
    const std::string type = settingText("BrowserType");
    static const std::array<std::string_view, 5> kTypes = {"", "0", "1", "2", "3"};
    if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) return;
    BrowserType browser;
    // Only what an address cannot hold is escaped; its own "%XX" stay.
    browser.setUrl(fnd::percentEncodeKeepingEscapes(address));
    browser.dealWithBrowserBType(static_cast<std::int32_t>(fnd::intValue(type)));
}

void BrowserType::dealWithBrowserBType(std::int32_t type) {
    // The desktop may take its time to start a browser: the main queue does not wait for it.
    fnd::Scheduler::main().global([address = url, type] {
        BrowserType browser;
        browser.setUrl(address);
        browser.openIn(type);
    });
}

void BrowserType::openIn(std::int32_t type) {
    switch (type) {
    case 0:
        goToSystemBrowser();
        break;
    case 1:
        goToUCBrowser();
        break;
    case 2:
        goToQQBrowser();
        break;
    case 3:
        goToGoogleBrowser();
        break;
    default:
        break;
    }
}

void BrowserType::goToSystemBrowser() {
    openWithSystem(url);
}

// No UC browser exists here: the platform cannot open "ucbrowser://", so the system browser is used.
void BrowserType::goToUCBrowser() {
    goToSystemBrowser();
}

// No QQ browser exists here either ("mttbrowser://url=").
void BrowserType::goToQQBrowser() {
    goToSystemBrowser();
}

void BrowserType::goToGoogleBrowser() {
    // Chrome takes the address itself; the phone platform's "googlechrome://" form dropped the
    // scheme, which a program argument needs.
    auto program = chromeProgram();
    if (program && isWebAddress(url) && openWithChrome(*program, url)) return;
    goToSystemBrowser();
}

std::int32_t BrowserType::openUrl(const fnd::Value& address, std::int32_t browser) {
    const std::string text = address.is_string() ? address.get<std::string>() : std::string();
    if (!isWebAddress(text)) return 2;
    switch (browser) {
    case 0:
        return device::Launcher::shared().openDefault(text) ? 0 : 1;
    case 3: {
        auto program = chromeProgram();
        if (!program) return 2;
        return device::Launcher::shared().spawn({*program, text}) ? 0 : 1;
    }
    default:
        return 2; // 1, 2: not installable here; others: no such browser
    }
}

} // namespace portico
