// The container's ways out to other applications: a browser named by the page or chosen by the
// settings, applications by URL scheme (the desktop's default handler of the scheme), and the
// customer-service chat.
#include "core/BrowserType.h"
#include "core/ReadUrlScheme.h"
#include "platform/device/Launcher.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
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

std::set<std::string> PWKWebView::otherAppSchemes() {
    std::set<std::string> schemes = {"weixin", "wechat", "alipay", "alipays"};
    const fnd::Value* listed = fnd::Bundle::main().objectForInfoDictionaryKey("LSApplicationQueriesSchemes");
    if (listed && listed->is_array())
        for (const auto& entry : *listed)
            if (entry.is_string()) {
                const std::string scheme = schemeOf(entry.get<std::string>() + ":");
                if (!scheme.empty()) schemes.insert(scheme);
            }
    for (const auto& own : {ReadUrlScheme::getQZMUrlScheme(), ReadUrlScheme::getmyUrlScheme(),
                            ReadUrlScheme::getBundleUrlScheme()})
        if (own) schemes.erase(schemeOf(*own + ":"));
    schemes.erase(std::string(CustomerSitePolicy::kLocalResourceScheme));
    return schemes;
}

std::string PWKWebView::allowedAppScheme(const std::string& address) {
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    std::string scheme = schemeOf(address);
    if (scheme.empty() || !otherAppSchemes().count(scheme)) return {};
    return scheme;
}

std::string PWKWebView::appAnswer(bool code, const std::string& scheme) {
    return std::string("{code:") + (code ? "1" : "0") + ",app:" + scheme + "}";
}

void PWKWebView::openUrl(const std::string& url, const std::string& browser, const std::string& function) {
    if (!isOpenOtherApp) {
        showGateAlert(AlertForm::A, kOtherAppsOff);
        return;
    }
    // The desktop may take its time to start a browser: that waits on a worker, the answer comes on
    // the main queue, to the container if it is still there.
    std::weak_ptr<PWKWebView> weak = self();
    fnd::Scheduler::main().global([weak, url, number = browserNumber(browser), function] {
        const std::int32_t code = BrowserType::openUrl(url, number);
        fnd::Scheduler::main().async([weak, code, function] {
            if (auto container = weak.lock()) container->answerPage(function, std::to_string(code));
        });
    });
}

void PWKWebView::openWithUrl(const std::string& url) {
    // "0" to "3"; a missing or empty setting is "0"; anything else opens nothing.
    const std::string type = settingText("BrowserType");
    static const std::array<std::string_view, 5> kTypes = {"", "0", "1", "2", "3"};
    if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) return;
    BrowserType browser;
    // Only what an address cannot hold is escaped; its own "%XX" stay.
    browser.setUrl(fnd::percentEncodeKeepingEscapes(url));
    // The browser starts on a worker: the desktop may take its time.
    fnd::Scheduler::main().global([browser, number = static_cast<std::int32_t>(fnd::intValue(type))]() mutable {
        browser.dealWithBrowserBType(number);
    });
}

void PWKWebView::jsCanOpenAppWithURLScheme(const std::string& scheme, const std::string& function) {
    const std::string name = allowedAppScheme(scheme);
    const bool can = !name.empty() && device::Launcher::shared().hasDefaultHandler(name);
    answerPage(function, appAnswer(can, scheme));
}

void PWKWebView::jsOpenAppWithURLScheme(const std::string& scheme, const std::string& function) {
    if (!isOpenOtherApp) {
        showGateAlert(AlertForm::A, kOtherAppsOff);
        return;
    }
    const std::string name = allowedAppScheme(scheme);
    if (name.empty()) {
        log::info("apps", "not handing an application address of a scheme the customer does not list to the "
                          "desktop");
        answerPage(function, appAnswer(false, scheme));
        return;
    }
    // Starting the other application waits on the desktop: on a worker, answered on the main queue.
    std::weak_ptr<PWKWebView> weak = self();
    fnd::Scheduler::main().global([weak, name, scheme, function] {
        auto& launcher = device::Launcher::shared();
        const bool opened = launcher.hasDefaultHandler(name) && launcher.openDefault(scheme);
        fnd::Scheduler::main().async([weak, opened, scheme, function] {
            if (auto container = weak.lock()) container->answerPage(function, appAnswer(opened, scheme));
        });
    });
}

void PWKWebView::initMeiqiaWithID(const std::string& customizedId) {
    sdk::MQChatViewManager chat;
    if (auto icon = fnd::Bundle::main().pathForResource("meiqia-icon", "png"))
        chat.setoutgoingDefaultAvatarImage(ui::Image::fromFile(*icon));
    chat.setLoginCustomizedId(customizedId);
    chat.pushMQChatViewControllerInViewController(viewController());
}

} // namespace portico
