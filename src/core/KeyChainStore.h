// Values kept as generic-password items of the keychain (service and account are both the key),
// and the first-launch flag "firstOpen" of the user defaults.
//
// Values are archived as JSON text, so any fnd::Value (a text, a number, a dictionary) survives.
// Any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

class KeyChainStore {
public:
    KeyChainStore() = delete;

    // The item's description: class, service, account and accessibility.
    static fnd::Value getKeychainQuery(std::string_view key);
    // Replaces the item for key with the archived value; failures are ignored.
    static void save(std::string_view key, const fnd::Value& data);
    // The unarchived value of the item, or null when there is none or it cannot be read.
    static fnd::Value load(std::string_view key);
    static void deleteKeyData(std::string_view key);

    // Updates the first-launch flag: "1" during the first run after installation, "0" afterwards.
    static void saveFirstLoad();
    // The user-defaults value of "firstOpen".
    static std::optional<std::string> getFirstLoad();
};

} // namespace portico
