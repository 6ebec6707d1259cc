/*
 * Offers an incoming address to the clients in turn and stops at the first that takes it; the two
 * QQ entry points share one delegate.
 */
#include "accounts/SocialHandBack.h"

#include "accounts/QQLoginAndShare.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "platform/sdk/SocialClients.h"

namespace portico {

bool handleSocialOpenURL(const std::string& url) {
    return sdk::WXApi::handleOpenURL(url, WXLoginAndShare::loginAndShare()) ||
           sdk::WeiboSDK::handleOpenURL(url, WBLoginAndShare::loginAndShare()) ||
           sdk::TencentOAuth::HandleOpenURL(url, QQLoginAndShare::loginAndShare()) ||
           sdk::QQApiInterface::handleOpenURL(url, QQLoginAndShare::loginAndShare());
}

} // namespace portico
