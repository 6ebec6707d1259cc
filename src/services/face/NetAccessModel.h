// The client of the cloud face-recognition service: the access token fetched with the client
// credentials, the registration of a face under a user of the application's face group, and the
// search of the group (every user, or one user to verify an account).
//
// A user travels as the MD5 of its name ("user_id"); the name itself only as "user_info" at
// registration. The group is the MD5 of the setting "baidu_face_group_id" ("" without it). The token
// lives in memory only and is never logged; it rides in the query of the face calls, percent-encoded.
//
// The service's base address is configuration: PORTICO_FACE_HOST in the environment, else the
// Info.plist entry "PorticoFaceHost", else the public service; only http(s) addresses are used.
//
// Threads: main queue; completions run on the main queue.
#pragma once

#include "services/face/NetManager.h"

#include <optional>
#include <string>

namespace portico {

class NetAccessModel {
public:
    using FaceCompletion = NetManager::FaceCompletion;

    static constexpr const char* kTokenPath = "/oauth/2.0/token";
    static constexpr const char* kRegisterPath = "/rest/2.0/face/v3/faceset/user/add";
    static constexpr const char* kSearchPath = "/rest/2.0/face/v3/search";

    static NetAccessModel& sharedInstance();

    // The base address in use (no trailing "/").
    static std::string serviceHost();
    // Overrides the configured base address (tests, demo; empty: back to the configuration).
    static void setServiceHost(std::string host);

    // POSTs the client credentials (form body); a successful answer's "access_token" replaces the
    // token (an answer without one clears it); a failed request keeps the old token. `handled` runs
    // after the answer has been dealt with (the start-up passes none).
    void getAccessTokenWithAK(const std::string& ak, const std::string& sk,
                              std::function<void()> handled = {});
    // Registers a Base64 face picture under the user name.
    void registerFaceWithImageBaseString(const std::string& image, const std::string& userName,
                                         FaceCompletion completion);
    // Searches the group for a Base64 face picture: among all users without a name, within one with.
    void searchFaceWithImageBaseString(const std::string& image, const std::optional<std::string>& userName,
                                       FaceCompletion completion);

    // The bodies the calls send.
    fnd::Value registerParameters(const std::string& image, const std::string& userName) const;
    fnd::Value searchParameters(const std::string& image, const std::optional<std::string>& userName) const;

    const std::optional<std::string>& accessToken() const { return m_accessToken; }
    const std::optional<std::string>& groupID() const { return m_groupID; }

private:
    NetAccessModel();
    std::string faceAddress(const char* path) const;

    std::optional<std::string> m_accessToken;
    std::optional<std::string> m_groupID;
};

namespace testing {
void resetNetAccessModel();
} // namespace testing

} // namespace portico
