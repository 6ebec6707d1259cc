/*
 * Takes a page's message through fixed stages: name, origin, body, table row, gate, and finally
 * the host's callback. Each stage can end the message with its own Outcome, so nothing later runs.
 */
#include "bridge/ScriptMessageDispatcher.h"

#include "platform/foundation/Log.h"

namespace portico {

// The table is kept by reference and must outlive the dispatcher; handlers plugged in later are
// seen.
ScriptMessageDispatcher::ScriptMessageDispatcher(const BridgeCommandTable& table, Host host)
    : m_table(table), m_host(std::move(host)) {}

ScriptMessageDispatcher::Outcome ScriptMessageDispatcher::dispatch(const BridgeMessage& message,
                                                                   const std::function<void()>& admitted) {
    const bool command = message.name == kBridgeMessageName;
    const bool video = message.name == kVideoMessageName;
    if (!command && !video) return Outcome::Ignored;

    // Asked for on each message, so changed hosts count at once. A missing policy refuses the
    // message.
    auto policy = m_host.originPolicy ? m_host.originPolicy() : nullptr;
    if (!policy || !policy->allowsMessage({message.origin, message.frameUrl, message.topUrl})) {
        log::warn("bridge", "refused a script message from the origin " + message.origin +
                                (message.topFrame ? "" : " (a child frame)"));
        return Outcome::Refused;
    }
    // Runs before the body is examined, so even a message that ends as Ignored or UnknownCommand
    // counts as admitted.
    if (admitted) admitted();
    if (!message.body.is_object()) return Outcome::Ignored;

    if (video) {
        auto url = fnd::find(message.body, "url");
        if (!url || !url->is_string() || url->get<std::string>().empty()) return Outcome::Ignored;
        if (m_host.playVideo) m_host.playVideo(url->get<std::string>());
        return Outcome::VideoPlayed;
    }

    auto methodName = fnd::find(message.body, "methodName");
    if (!methodName || !methodName->is_string()) return Outcome::Ignored;
    const BridgeCommand* row = m_table.find(methodName->get<std::string>());
    if (!row) return Outcome::UnknownCommand;

    // The settings are read only now, after a row is found.
    switch (evaluateGate(*row, m_host.settings)) {
    case GateDecision::ClosedWithAlert:
        if (m_host.showGateAlert) m_host.showGateAlert(row->form, row->alertText);
        return Outcome::GateAlert;
    case GateDecision::ClosedSilently:
        return Outcome::GateSilent;
    case GateDecision::Open:
        break;
    }
    // The outcome is Ran even when the host has no run callback.
    if (m_host.run) m_host.run(*row, message.body);
    return Outcome::Ran;
}

} // namespace portico
