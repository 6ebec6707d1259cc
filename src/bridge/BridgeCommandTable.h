// The table of the script bridge's commands: one row per command name, with its feature gate (the
// settings key, the alert text and form, or a silent gate) and the handler that does the work.
//
// The rows are fixed; handlers are plugged into rows by name at start-up (bridge/handlers), and
// plugging a name the table does not hold, or a row that already has a handler, is refused. A row
// without a handler passes its gate and then does nothing.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCall.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "settings/SettingsReaders.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace portico {

// How a command's gate behaves.
enum class GateKind {
    None,        // the command always runs
    Alert,       // settings switch; off: the alert of the row, nothing else
    Silent,      // settings switch; off: nothing at all
    NotEqualTo3, // runs unless the setting's text equals "3"; otherwise nothing (silent)
};

// Form of the alert of a closed gate: A is an alert presented from the root view controller of the
// container's window; B is a stand-alone alert over whatever screen is on top.
enum class AlertForm { A, B };

struct BridgeCommand {
    std::string name;
    GateKind gate = GateKind::None;
    std::string gateKey;   // settings key of the gate (empty when there is none)
    std::string alertText; // message of the alert of a closed gate (GateKind::Alert only)
    AlertForm form = AlertForm::A;
    BridgeHandler handler; // empty until a handler is plugged in
};

// What the gate of a command says for the current settings.
enum class GateDecision { Open, ClosedWithAlert, ClosedSilently };

GateDecision evaluateGate(const BridgeCommand& command, const SettingsLookup& settings);

class BridgeCommandTable {
public:
    // The one table of the application, holding the standard rows; created on first use, without
    // handlers (the start-up plugs them).
    static BridgeCommandTable& shareInstance();

    // A table of the given rows; a name that occurs twice is an error.
    static fnd::Result<std::shared_ptr<BridgeCommandTable>> make(std::vector<BridgeCommand> rows);

    // The one hundred and thirty rows of the bridge, in dispatch order, without handlers.
    static std::vector<BridgeCommand> standardRows();

    // The row of a command name (exact, case-sensitive), or nullptr.
    const BridgeCommand* find(std::string_view name) const;

    // Plugs a handler into the row of that name. Errors: no such row, or the row has a handler.
    fnd::Status plug(std::string_view name, BridgeHandler handler);

    std::size_t size() const { return m_rows.size(); }
    const std::vector<BridgeCommand>& rows() const { return m_rows; }

private:
    BridgeCommandTable() = default;

    std::vector<BridgeCommand> m_rows;
    std::unordered_map<std::string, std::size_t> m_index;
};

namespace testing {
// Drops the shared table; the next shareInstance() builds a fresh one without handlers.
void resetBridgeCommandTable();
} // namespace testing

} // namespace portico
