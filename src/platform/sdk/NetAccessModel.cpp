/*
 * Fetches a token through the injected transport and stores it on the one shared model. The model
 * is made on first use and can be destroyed again, so a reference from sharedInstance() must not
 * be kept across resetNetAccessModel().
 */
#include "platform/sdk/NetAccessModel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SdkCalls.h"

#include <memory>

namespace portico::sdk {

namespace {

std::unique_ptr<NetAccessModel>& instance() {
    static std::unique_ptr<NetAccessModel> model;
    return model;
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
    // Escapes '&' and '=' in the credentials, which could otherwise be read as the borders of a
    // form field.
    const auto formValue = [](const std::string& text) {
        return fnd::percentEncode(text, fnd::kUrlUnreserved);
    };
    const std::string body =
        "client_id=" + formValue(ak) + "&client_secret=" + formValue(sk) + "&grant_type=client_credentials";
    m_transport(m_host + "/oauth/2.0/token", body, [](std::optional<std::string> answer) {
        if (!answer) return;
        const fnd::Value json = fnd::Value::parse(*answer, nullptr, false);
        if (const auto token = fnd::textOf(json, "access_token")) {
            // Looks the model up again instead of capturing this: an answer that arrives after a
            // reset finds no model and is dropped, or goes to a newer one.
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
