/*
 * Keeps values in the shared keychain as JSON text, and a launch flag in the user defaults. save()
 * and load() are a pair: what dump() writes, parse() reads back. The flag methods do not use the
 * keychain.
 */
#include "core/KeyChainStore.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace portico {

namespace {
constexpr const char* kFirstOpenKey = "firstOpen";
} // namespace

fnd::Value KeyChainStore::getKeychainQuery(std::string_view key) {
    return fnd::Value{{"kSecClass", "kSecClassGenericPassword"},
                      {"kSecAttrService", std::string(key)},
                      {"kSecAttrAccount", std::string(key)},
                      {"kSecAttrAccessible", "kSecAttrAccessibleAfterFirstUnlock"}};
}

void KeyChainStore::save(std::string_view key, const fnd::Value& data) {
    fnd::Keychain& keychain = fnd::Keychain::shared();
    (void)keychain.remove(key, key);
    (void)keychain.set(key, key, data.dump());
}

fnd::Value KeyChainStore::load(std::string_view key) {
    auto bytes = fnd::Keychain::shared().get(key, key);
    // A missing item and a stored JSON null look the same to the caller.
    if (!bytes) return nullptr;
    // With exceptions off, unreadable text yields a discarded value, which differs from null; so
    // damaged text is logged while a stored null is returned quietly.
    fnd::Value value = fnd::Value::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        log::warn("keychain", "Unarchive of " + std::string(key) + " failed: not an archived value");
        return nullptr;
    }
    return value;
}

void KeyChainStore::deleteKeyData(std::string_view key) {
    (void)fnd::Keychain::shared().remove(key, key);
}

void KeyChainStore::saveFirstLoad() {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standardUserDefaults();
    fnd::Value flag = defaults.objectForKey(kFirstOpenKey);
    // The type is tested first because get_ref() needs a string. The first call finds nothing and
    // writes "1", the second writes "0", and later calls change nothing.
    if (flag.is_string() && flag.get_ref<const std::string&>() == "1") {
        defaults.setObject(kFirstOpenKey, "0");
    } else if (flag.is_null()) {
        defaults.setObject(kFirstOpenKey, "1");
    }
    // Already "0", or any other value: unchanged.
}

std::optional<std::string> KeyChainStore::getFirstLoad() {
    return fnd::UserDefaults::standardUserDefaults().stringForKey(kFirstOpenKey);
}

} // namespace portico
