// The client of the cloud face-recognition service, as far as the start-up uses it: the access token
// fetched with the client id and secret. The HTTP exchange is given to it by the application
// (`setTransport`), so this layer stays free of the network code; without a transport every request
// fails and the previous token is kept.
//
// Threads: main queue; the transport's callback must come back on the main queue.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace portico::sdk {

class NetAccessModel {
public:
    // POSTs a form body to an address; calls back with the answer body, or nothing on an error.
    using Transport = std::function<void(const std::string& url, const std::string& formBody,
                                         std::function<void(std::optional<std::string> body)> done)>;

    static NetAccessModel& sharedInstance();

    void setTransport(Transport transport) { m_transport = std::move(transport); }
    // The service's base address (default "https://aip.baidubce.com").
    void setServiceHost(std::string host) { m_host = std::move(host); }

    // POSTs "grant_type=client_credentials", "client_id" and "client_secret" to "/oauth/2.0/token";
    // stores the answer's "access_token" when it arrives without error.
    void getAccessTokenWithAK(const std::string& ak, const std::string& sk);

    std::string accessToken() const { return m_accessToken; }

private:
    Transport m_transport;
    std::string m_host = "https://aip.baidubce.com";
    std::string m_accessToken;
};

namespace testing {
void resetNetAccessModel();
} // namespace testing

} // namespace portico::sdk
