// The dispatcher of script messages: every message that a page of one web page container posts
// arrives here, is routed by its name, and a command message runs its row of the command table
// after the row's gate.
//
// Only the customer's pages may use the bridge: a message is refused with a log line and no answer
// unless the policy allows both the frame that posted it and the top page of its web view.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCommandTable.h"
#include "settings/CustomerSitePolicy.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

// The message names the container registers on every web view.
inline constexpr const char* kBridgeMessageName = "local_tevlan_obj";
inline constexpr const char* kVideoMessageName = "VideoIsPlaying";
inline constexpr const char* kNewWindowsMessageName = "ATagNewWindows";

// One script message as the private-world relay delivers it.
struct BridgeMessage {
    std::string name;   // the handler name it was posted to
    fnd::Value body;    // the object the page posted
    std::string origin; // the true origin of the frame that posted it
    bool topFrame = true;
    std::string frameUrl; // the frame's own address when it is a file page
    std::string topUrl;   // the address of the top page of the web view that received it
};

class ScriptMessageDispatcher {
public:
    // What the dispatcher needs of its container.
    struct Host {
        SettingsLookup settings;                                                 // read per message
        std::function<std::shared_ptr<const CustomerSitePolicy>()> originPolicy; // the allowed origins now
        std::function<void(AlertForm form, const std::string& message)> showGateAlert;
        std::function<void(const BridgeCommand& command, const fnd::Value& body)> run;
        std::function<void(const std::string& url)> playVideo; // "VideoIsPlaying"
    };

    enum class Outcome {
        Ignored,        // not a command message, no body dictionary or no methodName
        Refused,        // the frame or the top page may not use the bridge
        UnknownCommand, // not in the table
        GateAlert,      // the gate is closed; its alert was shown
        GateSilent,     // the gate is closed silently
        Ran,            // the command ran (or has no handler yet)
        VideoPlayed,    // "VideoIsPlaying" with a non-empty url
    };

    ScriptMessageDispatcher(const BridgeCommandTable& table, Host host);

    // `admitted`, when given, runs once the message has passed the origin check, before anything of
    // it runs: the one place where the caller learns that the message is the customer's.
    Outcome dispatch(const BridgeMessage& message, const std::function<void()>& admitted = {});

private:
    const BridgeCommandTable& m_table;
    Host m_host;
};

} // namespace portico
