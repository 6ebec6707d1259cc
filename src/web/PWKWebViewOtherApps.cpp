// The container's ways out to other applications: a browser named by the page or chosen by the
// settings, applications by URL scheme (the desktop's default handler of the scheme), and the
// customer-service chat.
#include "core/BrowserType.h"
#include "platform/device/Launcher.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/sdk/ChatService.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace portico {

namespace {

constexpr const char* kOtherAppsOff = "没有开启打开其他APP功能";

// The lower-case scheme of "scheme:..." ("" when the text has none).
std::string schemeOf(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::int32_t browserNumber(const std::string& name) {
    if (name == "UC") return 1;
    if (name == "QQ") return 2;
    if (name == "Google") return 3;
    return 0;
}

} // namespace

bool PWKWebView::isRefusedAppScheme(const std::string& scheme) {
    static const std::array<std::string_view, 14> kRefused = {"file",
                                                              "data",
                                                              "javascript",
                                                              "about",
                                                              "blob",
                                                              "smb",
                                                              "sftp",
                                                              "ftp",
                                                              "dav",
                                                              "davs",
                                                              "afp",
                                                              "nfs",
                                                              CustomerSitePolicy::kLocalResourceScheme,
                                                              ""};
    return std::find(kRefused.begin(), kRefused.end(), scheme) != kRefused.end();
}

std::string PWKWebView::appAnswer(bool code, const std::string& scheme) {
    return std::string("{code:") + (code ? "1" : "0") + ",app:" + scheme + "}";
}

void PWKWebView::openUrl(const std::string& url, const std::string& browser, const std::string& function) {
    if (!isOpenOtherApp) {
        showGateAlert(AlertForm::A, kOtherAppsOff);
        return;
    }
    answerPage(function, std::to_string(BrowserType::openUrl(url, browserNumber(browser))));
}

void PWKWebView::openWithUrl(const std::string& url) {
    // "0" to "3"; a missing or empty setting is "0"; anything else opens nothing.
    const std::string type = settingText("BrowserType");
    static const std::array<std::string_view, 5> kTypes = {"", "0", "1", "2", "3"};
    if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) return;
    BrowserType browser;
    // Only what an address cannot hold is escaped; its own "%XX" stay.
    browser.setUrl(fnd::percentEncodeKeepingEscapes(url));
    browser.dealWithBrowserBType(static_cast<std::int32_t>(fnd::intValue(type)));
}

void PWKWebView::jsCanOpenAppWithURLScheme(const std::string& scheme, const std::string& function) {
    const std::string name = schemeOf(scheme);
    const bool can = !isRefusedAppScheme(name) && device::Launcher::shared().hasDefaultHandler(name);
    answerPage(function, appAnswer(can, scheme));
}

void PWKWebView::jsOpenAppWithURLScheme(const std::string& scheme, const std::string& function) {
    if (!isOpenOtherApp) {
        showGateAlert(AlertForm::A, kOtherAppsOff);
        return;
    }
    const std::string name = schemeOf(scheme);
    bool opened = false;
    if (isRefusedAppScheme(name))
        log::info("apps", "not handing a \"" + name + "\" address to the desktop");
    else if (device::Launcher::shared().hasDefaultHandler(name))
        opened = device::Launcher::shared().openDefault(scheme);
    answerPage(function, appAnswer(opened, scheme));
}

void PWKWebView::initMeiqiaWithID(const std::string& customizedId) {
    sdk::MQChatViewManager chat;
    if (auto icon = fnd::Bundle::main().pathForResource("meiqia-icon", "png"))
        chat.setoutgoingDefaultAvatarImage(ui::Image::fromFile(*icon));
    chat.setLoginCustomizedId(customizedId);
    chat.pushMQChatViewControllerInViewController(viewController());
}

} // namespace portico
