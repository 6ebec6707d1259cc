// The maker's statistics service: one form POST to "/public/adv/index/appcount" at the maker's host
// for every report the application sends, answered with the current red-packet offer (or, for the
// network advertisement's request, the advertisement).
//
// Every field is a text; a setting that is missing is sent as "". The senders and their "type":
//   "98" the root container's launch report      inid, deviceid, type, mark
//   "99" a red-packet tap (screen, tab bar, menu) inid, deviceid, type, mark, redpacket_id
//   "3"  the network advertisement's request      inid, mark, type, advtype "1", data
//   "1"  the network advertisement's impression   inid, mark, type, redpacket_id
//
// The maker's host is configuration: the environment variable PORTICO_SERVICE_HOST, else the
// Info.plist entry "PorticoServiceHost". Without either nothing is sent (the sender's offer stays as
// it is). Only http and https hosts are used.
//
// Threads: post() from any thread; its completion runs on the main queue.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

class MakerService {
public:
    MakerService() = delete;

    static constexpr const char* kAppCountPath = "/public/adv/index/appcount";

    // A red-packet offer: the answer's top-level "title", "url" and "redpacket_id" ("" when missing
    // or not a text).
    struct Offer {
        std::string title;
        std::string url;
        std::string redpacketID;
        bool operator==(const Offer&) const = default;
    };

    // The maker's base address ("http://host:port"); empty when none is configured or it is not
    // http(s).
    static std::string serviceHost();
    // Overrides the configured host (tests; empty to go back to the configuration).
    static void setServiceHost(std::string host);

    // The fields every report carries: "inid" (setting "inid"), "mark" (setting "hb_mark") and
    // "type".
    static fnd::Value baseFields(std::string_view type);
    // The fields of a red-packet report ("98" or "99"): the base fields and "deviceid", plus
    // "redpacket_id" when one is given.
    static fnd::Value redPacketFields(std::string_view type, const std::optional<std::string>& redpacketID);

    // Sends the fields. done(answer) on the main queue: the decoded JSON answer, or nothing when the
    // request failed. False (and no call of done) when no host is configured.
    static bool post(const fnd::Value& fields, std::function<void(const std::optional<fnd::Value>&)> done);

    // The offer of a successful answer ("code" "200", or the number 200); nothing for any other.
    static std::optional<Offer> offerFromAnswer(const std::optional<fnd::Value>& answer);

    // A red-packet tap ("99" with the offer's identifier); done gets the next offer, or nothing when
    // the answer was not a success or the request failed. False when no host is configured.
    static bool reportRedPacketTap(const std::string& redpacketID,
                                   std::function<void(const std::optional<Offer>&)> done);
    // The launch report ("98"); done as above.
    static bool reportLaunch(std::function<void(const std::optional<Offer>&)> done);
};

} // namespace portico
