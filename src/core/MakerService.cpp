/*
 * Builds the maker's reports, posts them and turns the answers into offers. reportLaunch() and
 * reportRedPacketTap() take their fields from redPacketFields(), which extends baseFields(), and
 * pass them to post() with a handler that decodes the offer. post() works out the host again on
 * each call, so a changed override applies from the next report on.
 */
#include "core/MakerService.h"

#include "core/DataRequest.h"
#include "core/UUID.h"
#include "core/helpers/DictionaryHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "settings/SettingsReaders.h"

#include <cstdlib>
#include <mutex>

namespace portico {

namespace {

// Guards g_hostOverride, which post() may read on one thread while setServiceHost() replaces it on
// another.
std::mutex g_hostLock;
std::string g_hostOverride;

bool isWebHost(const std::string& host) {
    const auto url = fnd::Url::parse(host);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

std::string configuredHost() {
    {
        // The inner block releases the lock before the environment and the bundle are read. The
        // override wins over both.
        std::lock_guard lock(g_hostLock);
        if (!g_hostOverride.empty()) return g_hostOverride;
    }
    // A variable that is set but empty counts as missing, and the Info.plist entry is used.
    if (const char* env = std::getenv("PORTICO_SERVICE_HOST"); env && *env) return env;
    return fnd::textOf(fnd::Bundle::main().infoDictionary(), "PorticoServiceHost").value_or("");
}

} // namespace

std::string MakerService::serviceHost() {
    std::string host = configuredHost();
    // A host that is not configured is a normal state and returns without the log line that an
    // unusable one gets.
    if (host.empty()) return host;
    if (!isWebHost(host)) {
        log::info("maker", "the maker's host is not an http(s) address; nothing is sent");
        return {};
    }
    // kAppCountPath starts with a slash, so trailing ones are dropped to avoid a doubled slash in
    // the address.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

void MakerService::setServiceHost(std::string host) {
    std::lock_guard lock(g_hostLock);
    g_hostOverride = std::move(host);
}

fnd::Value MakerService::baseFields(std::string_view type) {
    fnd::Value fields = fnd::Value::object();
    fields["inid"] = settingText("inid");
    fields["mark"] = settingText("hb_mark");
    fields["type"] = std::string(type);
    return fields;
}

fnd::Value MakerService::redPacketFields(std::string_view type,
                                         const std::optional<std::string>& redpacketID) {
    fnd::Value fields = baseFields(type);
    fields["deviceid"] = UUID::getUUID();
    // Without an identifier the key is left out altogether, not sent as an empty text.
    if (redpacketID) fields["redpacket_id"] = *redpacketID;
    return fields;
}

bool MakerService::post(const fnd::Value& fields,
                        std::function<void(const std::optional<fnd::Value>&)> done) {
    // Read once, so that the check and the request address use the same host even if the override
    // changes meanwhile.
    const std::string host = serviceHost();
    if (host.empty()) return false;
    DataRequest request;
    // Both callbacks need done, so each captures its own copy.
    request.PostForUrl(
        host + kAppCountPath, fields,
        [done](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
            if (done) done(answer);
        },
        [done](DataRequest::Operation, const fnd::Error& error) {
            log::info("maker", "statistics request failed: " + error.message);
            if (done) done(std::nullopt);
        });
    return true;
}

std::optional<MakerService::Offer> MakerService::offerFromAnswer(const std::optional<fnd::Value>& answer) {
    // Must come first, because the lines below dereference answer, and a failed request arrives
    // here as nothing.
    if (!answerSucceeded(answer)) return std::nullopt;
    return Offer{stringForKey_qzm(*answer, "title"), stringForKey_qzm(*answer, "url"),
                 stringForKey_qzm(*answer, "redpacket_id")};
}

namespace {
// Adapts an offer callback to the answer callback post() expects. A failed request and an
// unsuccessful answer both reach done as nothing, so the caller cannot tell them apart.
std::function<void(const std::optional<fnd::Value>&)>
offerHandler(std::function<void(const std::optional<MakerService::Offer>&)> done) {
    return [done = std::move(done)](const std::optional<fnd::Value>& answer) {
        if (done) done(MakerService::offerFromAnswer(answer));
    };
}
} // namespace

bool MakerService::reportRedPacketTap(const std::string& redpacketID,
                                      std::function<void(const std::optional<Offer>&)> done) {
    return post(redPacketFields("99", redpacketID), offerHandler(std::move(done)));
}

bool MakerService::reportLaunch(std::function<void(const std::optional<Offer>&)> done) {
    return post(redPacketFields("98", std::nullopt), offerHandler(std::move(done)));
}

} // namespace portico
