/*
 * Stores secrets in a map keyed by service and account, with each map access under one mutex, and
 * lets a scoped guard swap such a store in as the shared keychain and put the previous one back.
 */
#include "platform/foundation/testing/MemoryKeychain.h"

namespace portico::fnd::testing {

std::optional<std::string> MemoryKeychain::get(std::string_view service, std::string_view account) {
    std::lock_guard lock(m_mutex);
    auto it = m_items.find({std::string(service), std::string(account)});
    if (it == m_items.end()) return std::nullopt;
    return it->second;
}

Status MemoryKeychain::set(std::string_view service, std::string_view account, std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    // Tested before the map is touched, so a refused write leaves the old entry intact.
    if (failWrites) return Error{"keychain", -25299, "write refused"};
    m_items[{std::string(service), std::string(account)}] = std::string(bytes);
    return Ok{};
}

Status MemoryKeychain::remove(std::string_view service, std::string_view account) {
    std::lock_guard lock(m_mutex);
    if (failWrites) return Error{"keychain", -25299, "write refused"};
    // Erasing an absent entry still returns Ok.
    m_items.erase({std::string(service), std::string(account)});
    return Ok{};
}

std::size_t MemoryKeychain::size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

ScopedMemoryKeychain::ScopedMemoryKeychain() {
    auto keychain = std::make_unique<MemoryKeychain>();
    // Taken before the move below empties the unique_ptr; the guard's accessors use it without
    // owning it.
    m_keychain = keychain.get();
    m_previous = Keychain::setShared(std::move(keychain));
}

ScopedMemoryKeychain::~ScopedMemoryKeychain() {
    Keychain::setShared(std::move(m_previous));
}

} // namespace portico::fnd::testing
