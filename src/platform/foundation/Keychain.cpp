/*
 * Stores items in a property list that is read on first use and then served from memory. Changes
 * are made on a copy, written to disk and only then put in place of the cached items, so a failed
 * write leaves memory as it was. Each FileKeychain guards its items with its own mutex, while a
 * separate one guards the process-wide store that shared() creates and setShared() swaps.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"

#include <sys/stat.h>

namespace portico::fnd {

namespace {

struct Shared {
    std::mutex mutex;
    std::unique_ptr<Keychain> keychain;
};

Shared& sharedState() {
    static Shared state;
    return state;
}

std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

Keychain& Keychain::shared() {
    auto& state = sharedState();
    std::lock_guard lock(state.mutex);
    if (!state.keychain) state.keychain = std::make_unique<FileKeychain>(FileKeychain::defaultPath());
    return *state.keychain;
}

// Ownership of the previous store passes to the caller, so references obtained from shared()
// earlier last only as long as the returned pointer is kept.
std::unique_ptr<Keychain> Keychain::setShared(std::unique_ptr<Keychain> keychain) {
    auto& state = sharedState();
    std::lock_guard lock(state.mutex);
    auto previous = std::move(state.keychain);
    state.keychain = std::move(keychain);
    return previous;
}

FileKeychain::FileKeychain(std::string path) : m_path(std::move(path)) {}

std::string FileKeychain::defaultPath() {
    return joinPath(Paths::folder("Library/Keychain"), "keychain.plist");
}

Value& FileKeychain::load() {
    // Later calls do not look at the file again, so changes made to it by others go unnoticed.
    if (m_items) return *m_items;
    m_items = Value::object();
    if (fileExists(m_path)) {
        auto parsed = plist::parseFile(m_path);
        if (parsed && parsed->is_object())
            m_items = std::move(*parsed);
        else
            log::error("keychain", "the keychain file is unreadable");
    }
    return *m_items;
}

Status FileKeychain::save(const Value& items) {
    // The folder has to exist first, because the atomic write creates its temporary file there.
    auto folder = ensureDirectory(parentFolder(m_path), 0700);
    if (!folder) return folder;
    // The caller holds m_mutex, which keeps two saves of this store from overlapping.
    return writeFileAtomically(m_path, plist::toBinary(items), 0600);
}

std::optional<std::string> FileKeychain::get(std::string_view service, std::string_view account) {
    std::lock_guard lock(m_mutex);
    const Value* accounts = find(load(), service);
    const Value* item = accounts ? find(*accounts, account) : nullptr;
    if (!item || !item->is_string()) return std::nullopt;
    // Text that is not valid Base64 reads as a missing item.
    return base64Decode(item->get_ref<const std::string&>());
}

Status FileKeychain::set(std::string_view service, std::string_view account, std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    Value items = load();
    // Indexing adds a null entry for a new service, which the next line turns into a dictionary.
    Value& accounts = items[std::string(service)];
    if (!accounts.is_object()) accounts = Value::object();
    accounts[std::string(account)] = base64Encode(bytes);
    auto saved = save(items);
    if (saved) m_items = std::move(items);
    return saved;
}

Status FileKeychain::remove(std::string_view service, std::string_view account) {
    std::lock_guard lock(m_mutex);
    Value items = load();
    auto accounts = items.find(service);
    // Nothing to remove means nothing to write, so the file is left untouched.
    if (accounts == items.end() || !accounts->is_object() || !accounts->contains(account)) return Ok{};
    accounts->erase(std::string(account));
    // A service goes with its last account, so no empty dictionaries pile up in the file.
    if (accounts->empty()) items.erase(accounts);
    auto saved = save(items);
    if (saved) m_items = std::move(items);
    return saved;
}

} // namespace portico::fnd
