#include "accounts/SocialHandBack.h"

#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "platform/sdk/SocialClients.h"

namespace portico {

bool handleSocialOpenURL(const std::string& url) {
    return sdk::WXApi::handleOpenURL(url, WXLoginAndShare::loginAndShare()) ||
           sdk::WeiboSDK::handleOpenURL(url, WBLoginAndShare::loginAndShare());
}

} // namespace portico
