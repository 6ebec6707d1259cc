/*
 * Serves settings lookups from one cached dictionary, loaded on demand. The first lookup takes the
 * lock, picks a key, reads and deciphers the resource, parses it, applies the tab rule and
 * publishes the result; later lookups see the loaded flag and skip the lock. Replacing the store
 * also advances a generation counter, by which code that derives data from the settings can tell
 * that its copy is stale. The text cipher calls share the key selection but never touch the
 * dictionary.
 */
#include "settings/GetPlist.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "settings/SettingsCipher.h"

#include <openssl/crypto.h>

#include <atomic>
#include <mutex>

namespace portico {

namespace {

// Not recursive: configuredKey() and replaceStore() rely on the caller holding it and must not
// lock it themselves.
std::mutex g_loadLock;
std::atomic<bool> g_loaded{false};
std::atomic<std::uint64_t> g_generation{0};
std::string g_keyFile; // guarded by g_loadLock
// The decrypted settings dictionary, or null while unloaded. Written under g_loadLock only; read
// without it once g_loaded is set.
fnd::Value g_store;

// Replaces the store; the caller holds g_loadLock.
void replaceStore(fnd::Value store, bool loaded) {
    g_store = std::move(store);
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    // Set last, with release order: a reader that sees true through the acquire load in
    // getDicWithPlist() also sees the complete dictionary and the new generation.
    g_loaded.store(loaded, std::memory_order_release);
}

const fnd::Value& nullValue() {
    static const fnd::Value null;
    return null;
}

// The "Tabbar" rule: without tabs there is no bottom menu, whatever the settings say.
void applyTabbarRule(fnd::Value& store) {
    const fnd::Value* tabbar = fnd::find(store, "Tabbar");
    // A missing entry, an empty list or dictionary and an empty text count as no tabs; a number
    // does not.
    bool empty = !tabbar || ((tabbar->is_array() || tabbar->is_object()) && tabbar->empty()) ||
                 (tabbar->is_string() && tabbar->get_ref<const std::string&>().empty());
    if (empty) store["is_bottom_menu"] = false;
}

// The bundle resource "Setting" of type "txt".
std::string settingsResourcePath() {
    return fnd::Bundle::main().pathForResource("Setting", "txt").value_or("");
}

// "settings.key" in the bundle folder.
std::string bundleKeyPath() {
    return fnd::Bundle::main().pathForResource("settings", "key").value_or("");
}

std::optional<SettingsKey> configuredKey() {
    // A named key file is decisive: if it yields no valid key, the other sources are not tried. An
    // incomplete or wrongly sized environment pair, in contrast, falls through to the bundle's
    // file.
    if (!g_keyFile.empty()) return SettingsCipher::keyFromFile(g_keyFile);
    if (auto key = SettingsCipher::keyFromEnvironment()) return key;
    std::string path = bundleKeyPath();
    if (path.empty()) return std::nullopt;
    return SettingsCipher::keyFromFile(path);
}

// Reads, deciphers and parses the settings resource. Nothing on any failure; nothing is logged and
// the plaintext never leaves memory.
std::optional<fnd::Value> loadStore() {
    std::optional<SettingsKey> key = configuredKey();
    if (!key) return std::nullopt;
    std::string path = settingsResourcePath();
    if (path.empty()) return std::nullopt;
    auto text = fnd::readFile(path);
    if (!text) return std::nullopt;
    auto plain = SettingsCipher::crypt(*text, SettingsCipher::kDecrypt, *key);
    if (!plain) return std::nullopt;
    auto parsed = fnd::plist::parse(*plain);
    // Wiped before the parse result is checked, so a failed parse also leaves no plaintext in this
    // buffer.
    OPENSSL_cleanse(plain->data(), plain->size());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return std::move(parsed.value());
}

} // namespace

const fnd::Value& GetPlist::getDicWithPlist() {
    if (g_loaded.load(std::memory_order_acquire)) return g_store;
    std::lock_guard lock(g_loadLock);
    // Another thread may have finished loading while this one waited; loading again would replace
    // a store to which references were already handed out.
    if (g_loaded.load(std::memory_order_relaxed)) return g_store;
    auto store = loadStore();
    if (!store) return nullValue();
    // Must come before publication, since readers then use the dictionary without the lock.
    applyTabbarRule(*store);
    replaceStore(std::move(*store), true);
    return g_store;
}

fnd::Value GetPlist::getObjectFormKey(std::string_view key) {
    const fnd::Value& store = getDicWithPlist();
    if (const fnd::Value* value = fnd::find(store, key)) return *value;
    return nullptr;
}

std::optional<std::string> GetPlist::decryptWithText(std::string_view text) {
    std::optional<SettingsKey> key;
    {
        // The lock covers only the choice of key, which reads g_keyFile; the cipher works on a
        // local copy.
        std::lock_guard lock(g_loadLock);
        key = configuredKey();
    }
    if (!key) return std::nullopt;
    return SettingsCipher::crypt(text, SettingsCipher::kDecrypt, *key);
}

std::optional<std::string> GetPlist::encrypt(std::string_view text, std::uint32_t encryptOrDecrypt,
                                             std::string_view key) {
    std::optional<SettingsKey> configured;
    {
        std::lock_guard lock(g_loadLock);
        configured = configuredKey();
    }
    // A configured key is required even though only its IV is used here. A 20-byte key argument is
    // cut to its first 16 bytes, a 15-byte one gives nothing.
    if (!configured || key.size() < 16) return std::nullopt;
    SettingsKey used{std::string(key.substr(0, 16)), configured->iv};
    return SettingsCipher::crypt(text, encryptOrDecrypt, used);
}

void GetPlist::setKeyFile(std::string path) {
    std::lock_guard lock(g_loadLock);
    // A store that is already loaded stays in place; the new path counts for later loads and
    // cipher calls.
    g_keyFile = std::move(path);
}

std::uint64_t GetPlist::storeGeneration() {
    return g_generation.load(std::memory_order_acquire);
}

namespace testing {

void installSettings(fnd::Value settings) {
    std::lock_guard lock(g_loadLock);
    // The tab rule writes by key and so needs a dictionary; a null value, for example, ends up as
    // a dictionary holding just "is_bottom_menu" = false.
    if (!settings.is_object()) settings = fnd::Value::object();
    applyTabbarRule(settings);
    replaceStore(std::move(settings), true);
}

void resetSettings() {
    std::lock_guard lock(g_loadLock);
    g_keyFile.clear();
    replaceStore(nullptr, false);
}

} // namespace testing

} // namespace portico
