/*
 * Starts the sign-in a page asks for and brings its result back to that page. jsLoginMsg picks the
 * platform, checks that its app id is configured, starts the login on the platform's shared object
 * and leaves a handler there. When the login ends, the handler either loads the forward address or
 * calls the page's function. Pages are held weakly throughout, so a result for a closed page is
 * dropped.
 */
#include "accounts/PageLogin.h"

#include "accounts/QQLoginAndShare.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "core/AlertView.h"
#include "core/ReadUrlScheme.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/sdk/SdkScript.h"
#include "platform/webview/URLRequest.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"

#include <algorithm>
#include <cctype>

namespace portico {

namespace {

constexpr const char* kLogArea = "login";

bool isSet(const std::optional<std::string>& id) {
    return id && !id->empty();
}

void load(const std::weak_ptr<PWKWebView>& weak, const std::string& address) {
    auto container = weak.lock();
    // The container may be gone, or still exist without a web view; in both cases nothing is
    // loaded.
    auto page = container ? container->myWebView() : nullptr;
    if (page) page->loadRequest(webview::URLRequest(address));
}

void answer(const std::weak_ptr<PWKWebView>& weak, const std::string& function, const std::string& text) {
    if (auto container = weak.lock()) container->answerPage(function, text);
}

} // namespace

std::string PageLogin::usableForwardUrl(const std::string& forwardurl) {
    if (forwardurl.empty()) return {};
    // The address comes from the page, and loginForwardAddress puts the user's fields, tokens
    // included, into its query. Without this check they could be sent to a host outside the
    // customer's site.
    if (!fnd::isHttpUrl(forwardurl) || !CustomerSitePolicy::current()->allowsUrl(forwardurl)) {
        log::info(kLogArea, "a forward address outside the customer's site is not used");
        return {};
    }
    return forwardurl;
}

LoginFinish PageLogin::bridgeLoginResultHandler(std::weak_ptr<PWKWebView> container, LoginMsg message,
                                                std::string platformText, Containers containers) {
    return [container = std::move(container), message = std::move(message),
            platformText = std::move(platformText), containers](bool success, fnd::Value user) {
        // Checked when the result arrives, so the site policy in force at that moment decides. A
        // refused address counts as none, and the result goes to the page's function instead.
        const std::string forward = usableForwardUrl(message.forwardurl);
        if (success && !forward.empty()) {
            load(container, loginForwardAddress(forward, platformText, user, containers));
        } else if (success) {
            answer(container, message.callbackMethod, loginAnswerText(std::move(user), platformText));
        } else if (!forward.empty()) {
            // A failed login loads the address as given, without "platform" or any field; the
            // page's function gets an empty text in the same case.
            load(container, forward);
        } else {
            answer(container, message.callbackMethod, "");
        }
    };
}

void PageLogin::jsLoginMsg(BridgeContainer& bridge, LoginMsg message) {
    auto* web = dynamic_cast<PWKWebView*>(&bridge);
    if (!web) return; // only a web page container shares, signs in and scans
    PWKWebView& container = *web;
    std::string platform = message.platform;
    // Makes the comparison independent of case, so "weixin" and "WeiXin" both match "WEIXIN". The
    // unsigned parameter matters because toupper is undefined for negative values. A platform that
    // matches none of the branches does nothing.
    std::transform(platform.begin(), platform.end(), platform.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The cast needs no further test, since the dynamic_cast above has already shown the type.
    std::weak_ptr<PWKWebView> weak = std::static_pointer_cast<PWKWebView>(container.shared_from_this());
    if (platform == "WEIXIN") {
        // Without an app id the user sees an alert, no login starts, and the page's function is
        // not called; the other two platforms do the same.
        if (!isSet(ReadUrlScheme::getWXID())) {
            showAlertView("没有设置微信APPID", "");
            return;
        }
        auto& wx = WXLoginAndShare::loginAndShare();
        wx.wxLoginWithScope("snsapi_userinfo", sdk::randomNonce());
        // The shared object has one handler field, so a login started before the previous one ends
        // takes over its result.
        wx.longinFinishi = bridgeLoginResultHandler(weak, message, "weixin", Containers::AsText);
    } else if (platform == "QQ") {
        if (!isSet(ReadUrlScheme::getQQID())) {
            showAlertView("没有设置腾讯APPID", "");
            return;
        }
        auto& qq = QQLoginAndShare::loginAndShare();
        qq.authorize(QQLoginAndShare::loginPermissions());
        qq.longinFinishi = bridgeLoginResultHandler(weak, message, "qq", Containers::AsText);
    } else if (platform == "SINA") {
        if (!isSet(ReadUrlScheme::getWBID())) {
            showAlertView("没有设置微博APPKEY", "");
            return;
        }
        auto& wb = WBLoginAndShare::loginAndShare();
        wb.wbLoginWithRedirectURI(settingText("SinaRedirectURL"), fnd::Value());
        // Skip affects only the forward address; the JSON answer to the page's function still
        // contains nested values.
        wb.longinFinishi = bridgeLoginResultHandler(weak, message, "sina", Containers::Skip);
    }
}

} // namespace portico
