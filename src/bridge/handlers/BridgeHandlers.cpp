/*
 * Fills the bridge's command table one family at a time. plugBridgeHandlers walks kFamilies in
 * order, each family hands its rows to plugRows, and a failed status travels back up and ends the
 * walk.
 */
#include "bridge/handlers/BridgeHandlers.h"

#include "bridge/handlers/Families.h"

#include <string>

namespace portico {

namespace handlers {

fnd::Status plugRows(BridgeCommandTable& table, std::initializer_list<Row> rows) {
    // Rows plugged before a failing one stay in the table.
    for (const auto& [name, handler] : rows)
        if (auto status = table.plug(name, handler); !status.ok()) return status;
    return fnd::Ok{};
}

} // namespace handlers

namespace {

struct Family {
    const char* name;
    fnd::Status (*plug)(BridgeCommandTable&);
};

constexpr Family kFamilies[] = {
    {"device and system", handlers::plugDeviceAndSystem},
    {"page, bar and window", handlers::plugPageBars},
    {"network", handlers::plugNetwork},
    {"push", handlers::plugPush},
    {"other application", handlers::plugOtherApps},
};

} // namespace

fnd::Status plugBridgeHandlers(BridgeCommandTable& table) {
    for (const auto& family : kFamilies) {
        // A failure in "push" comes back as "the push commands: " and the original message.
        auto status = family.plug(table);
        if (!status.ok())
            return fnd::Error{status.error().domain, status.error().code,
                              std::string("the ") + family.name + " commands: " + status.error().message};
    }
    return fnd::Ok{};
}

} // namespace portico
