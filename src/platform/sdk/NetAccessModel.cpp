#include "platform/sdk/NetAccessModel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SdkCalls.h"

#include <cctype>
#include <memory>

namespace portico::sdk {

namespace {

std::unique_ptr<NetAccessModel>& instance() {
    static std::unique_ptr<NetAccessModel> model;
    return model;
}

std::string formEscape(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

NetAccessModel& NetAccessModel::sharedInstance() {
    auto& model = instance();
    if (!model) model = std::make_unique<NetAccessModel>();
    return *model;
}

void NetAccessModel::getAccessTokenWithAK(const std::string& ak, const std::string& sk) {
    recordCall("NetAccessModel.getAccessTokenWithAK");
    if (!m_transport) {
        log::info("face", "no transport for the face service; token request skipped");
        return;
    }
    const std::string body =
        "client_id=" + formEscape(ak) + "&client_secret=" + formEscape(sk) + "&grant_type=client_credentials";
    m_transport(m_host + "/oauth/2.0/token", body, [](std::optional<std::string> answer) {
        if (!answer) return;
        const fnd::Value json = fnd::Value::parse(*answer, nullptr, false);
        if (const auto token = fnd::textOf(json, "access_token")) {
            if (auto& model = instance()) model->m_accessToken = *token;
        }
    });
}

namespace testing {
void resetNetAccessModel() {
    instance().reset();
}
} // namespace testing

} // namespace portico::sdk
