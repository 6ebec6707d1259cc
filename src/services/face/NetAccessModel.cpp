/*
 * Talks to the face service on behalf of the face screens. getAccessTokenWithAK has to have
 * succeeded before a registration or a search can carry a token; both then put the stored token
 * into the address and send a body built by registerParameters or searchParameters through
 * NetManager. The base address is worked out anew for each call, so an override takes effect from
 * the next request on. The token and the hashed group live in one lazily created instance, which
 * the test reset can drop.
 */
#include "services/face/NetAccessModel.h"

#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/sdk/SdkCalls.h"
#include "settings/SettingsReaders.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace portico {

namespace {

constexpr const char* kPublicHost = "https://aip.baidubce.com";

// Guards g_hostOverride alone.
std::mutex g_hostLock;
std::string g_hostOverride;

// Hands out the holder rather than the model, so that a caller can see that no model exists
// without creating one, and the reset can empty it.
std::unique_ptr<NetAccessModel>& instance() {
    static std::unique_ptr<NetAccessModel> model;
    return model;
}

// A text such as "example.com" without a scheme fails here, as does an address without a host.
bool isWebHost(const std::string& host) {
    const auto url = fnd::Url::parse(host);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

} // namespace

NetAccessModel& NetAccessModel::sharedInstance() {
    auto& model = instance();
    if (!model) model.reset(new NetAccessModel());
    return *model;
}

NetAccessModel::NetAccessModel() {
    // Hashed once at construction: a group setting that changes later is not seen by an existing
    // model.
    if (const auto group = fnd::textOf(setting("baidu_face_group_id"))) m_groupID = md5String(*group);
}

std::string NetAccessModel::serviceHost() {
    std::string host;
    {
        // The lock covers the copy only; the environment and bundle lookups below run without it.
        std::lock_guard lock(g_hostLock);
        host = g_hostOverride;
    }
    if (host.empty()) {
        // A variable that is set but empty counts as not set, so the bundle entry gets its turn.
        if (const char* env = std::getenv("PORTICO_FACE_HOST"); env && *env) host = env;
    }
    if (host.empty())
        host = fnd::textOf(fnd::Bundle::main().infoDictionary(), "PorticoFaceHost").value_or("");
    // One check serves all three sources. A rejected address leads straight to the public one, not
    // to the next source in line.
    if (!host.empty() && !isWebHost(host)) {
        log::info("face", "the face service address is not an http(s) address; the public one is used");
        host.clear();
    }
    if (host.empty()) host = kPublicHost;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

void NetAccessModel::setServiceHost(std::string host) {
    std::lock_guard lock(g_hostLock);
    g_hostOverride = std::move(host);
}

void NetAccessModel::getAccessTokenWithAK(const std::string& ak, const std::string& sk,
                                          std::function<void()> handled) {
    sdk::recordCall("NetAccessModel.getAccessTokenWithAK");
    fnd::Value form = fnd::Value::object();
    form["grant_type"] = "client_credentials";
    form["client_id"] = ak;
    form["client_secret"] = sk;
    NetManager::sharedInstance().postDataWithPath(
        serviceHost() + kTokenPath, form,
        [handled](const std::optional<fnd::Error>& error, const std::optional<std::string>& data) {
            // Looks the model up when the answer arrives instead of capturing this, because a
            // reset may have destroyed the model that sent the request. `handled` runs in that
            // case too.
            auto& model = instance();
            if (!model) {
            } else if (error) {
                log::info("face", "the access token request failed; the token stays as it was");
            } else {
                // Parsing without exceptions turns a malformed answer into a value that yields no
                // token, so it ends like an answer that lacks one.
                const fnd::Value json = fnd::Value::parse(data.value_or(""), nullptr, false);
                model->m_accessToken = fnd::textOf(json, "access_token");
                if (!model->m_accessToken) log::info("face", "the token answer holds no access token");
            }
            if (handled) handled();
        });
}

std::string NetAccessModel::faceAddress(const char* path) const {
    // Without a token the parameter is still sent, with an empty value. The escaping keeps
    // characters such as "+" or "&" in a token from changing the query.
    return serviceHost() + path + "?access_token=" + net::percentEscape(m_accessToken.value_or(""));
}

fnd::Value NetAccessModel::registerParameters(const std::string& image, const std::string& userName) const {
    fnd::Value body = fnd::Value::object();
    // Must be the same hash that searchParameters uses, or a search within one user would not find
    // the face registered here.
    body["user_id"] = md5String(userName);
    body["user_info"] = userName;
    body["group_id"] = m_groupID.value_or("");
    body["image_type"] = "BASE64";
    body["liveness_control"] = "NORMAL";
    body["quality_control"] = "NORMAL";
    body["image"] = image;
    return body;
}

fnd::Value NetAccessModel::searchParameters(const std::string& image,
                                            const std::optional<std::string>& userName) const {
    fnd::Value body = fnd::Value::object();
    body["image"] = image;
    body["image_type"] = "BASE64";
    body["liveness_control"] = "NORMAL";
    body["quality_control"] = "NORMAL";
    body["group_id_list"] = m_groupID.value_or("");
    // Left out entirely without a name, which is what widens the search to the whole group.
    if (userName) body["user_id"] = md5String(*userName);
    return body;
}

void NetAccessModel::registerFaceWithImageBaseString(const std::string& image, const std::string& userName,
                                                     FaceCompletion completion) {
    NetManager::sharedInstance().postDataWithPath(faceAddress(kRegisterPath),
                                                  registerParameters(image, userName), std::move(completion));
}

void NetAccessModel::searchFaceWithImageBaseString(const std::string& image,
                                                   const std::optional<std::string>& userName,
                                                   FaceCompletion completion) {
    NetManager::sharedInstance().postDataWithPath(faceAddress(kSearchPath), searchParameters(image, userName),
                                                  std::move(completion));
}

namespace testing {
// Clears the override along with the model, so the next sharedInstance call starts from the
// settings and the configured address.
void resetNetAccessModel() {
    instance().reset();
    NetAccessModel::setServiceHost({});
}
} // namespace testing

} // namespace portico
