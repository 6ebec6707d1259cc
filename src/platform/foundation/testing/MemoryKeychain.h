// A keychain that lives in memory, for tests. Any thread. failWrites makes set/remove fail, as a
// keychain that refuses the write would.
#pragma once

#include "platform/foundation/Keychain.h"

#include <map>
#include <utility>

namespace portico::fnd::testing {

class MemoryKeychain : public Keychain {
public:
    std::optional<std::string> get(std::string_view service, std::string_view account) override;
    Status set(std::string_view service, std::string_view account, std::string_view bytes) override;
    Status remove(std::string_view service, std::string_view account) override;

    std::size_t size() const;
    bool failWrites = false;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
};

// Installs a fresh MemoryKeychain as Keychain::shared() for the guard's lifetime.
class ScopedMemoryKeychain {
public:
    ScopedMemoryKeychain();
    ~ScopedMemoryKeychain();
    MemoryKeychain& operator*() { return *m_keychain; }
    MemoryKeychain* operator->() { return m_keychain; }

private:
    MemoryKeychain* m_keychain;
    std::unique_ptr<Keychain> m_previous;
};

} // namespace portico::fnd::testing
