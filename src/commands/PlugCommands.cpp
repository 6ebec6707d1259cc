/*
 * Fills the bridge's command table at start-up, family by family in the order of kFamilies.
 * plugRows() plugs one family's rows and stops at the first one the table refuses; plugCommands()
 * then stops as well and passes the error up. Nothing here takes back rows plugged before a
 * failure.
 */
#include "commands/PlugCommands.h"

#include "commands/Families.h"

#include <string>

namespace portico {

namespace commands {

fnd::Status plugRows(BridgeCommandTable& table, std::initializer_list<Row> rows) {
    for (const auto& [name, handler] : rows)
        if (auto status = table.plug(name, handler); !status.ok()) return status;
    return fnd::Ok{};
}

} // namespace commands

namespace {

struct Family {
    const char* name;
    fnd::Status (*plug)(BridgeCommandTable&);
};

constexpr Family kFamilies[] = {
    {"device and system", commands::plugDevice},
    {"page, bar and window", commands::plugPageBars},
    {"network", commands::plugNetwork},
    {"push", commands::plugPush},
    {"other application", commands::plugOtherApps},
    {"face", commands::plugFace},
    {"share", commands::plugShare},
    {"sign-in and payment", commands::plugLoginPay},
    {"scan", commands::plugScan},
    {"place and motion", commands::plugPlace},
    {"media", commands::plugMedia},
    {"speech", commands::plugSpeech},
    {"advertisement", commands::plugAds},
    {"contacts", commands::plugContacts},
    {"recording", commands::plugRecord},
};

} // namespace

fnd::Status plugCommands(BridgeCommandTable& table) {
    for (const auto& family : kFamilies) {
        auto status = family.plug(table);
        // Domain and code pass through unchanged; only the message gains the label, as in "the
        // push commands: " before the table's own text.
        if (!status.ok())
            return fnd::Error{status.error().domain, status.error().code,
                              std::string("the ") + family.name + " commands: " + status.error().message};
    }
    return fnd::Ok{};
}

} // namespace portico
