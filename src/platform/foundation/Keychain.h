// Generic password items: (service, account) → bytes. Keychain::shared() is a FileKeychain in the
// app home unless another store is installed (tests install a MemoryKeychain). Any thread.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

class Keychain {
public:
    virtual ~Keychain() = default;

    virtual std::optional<std::string> get(std::string_view service, std::string_view account) = 0;
    virtual Status set(std::string_view service, std::string_view account, std::string_view bytes) = 0;
    // Ok also when there was no such item.
    virtual Status remove(std::string_view service, std::string_view account) = 0;

    static Keychain& shared();
    // Installs a store (nullptr: back to the default file store); returns the previous one.
    static std::unique_ptr<Keychain> setShared(std::unique_ptr<Keychain> keychain);
};

// Items kept in one property list file of mode 0600 (folder 0700): a dictionary of services, each a
// dictionary of accounts whose values are the bytes in Base64. Every change is written atomically.
class FileKeychain : public Keychain {
public:
    explicit FileKeychain(std::string path);
    // <home>/Library/Keychain/keychain.plist
    static std::string defaultPath();

    std::optional<std::string> get(std::string_view service, std::string_view account) override;
    Status set(std::string_view service, std::string_view account, std::string_view bytes) override;
    Status remove(std::string_view service, std::string_view account) override;

private:
    Value& load(); // under m_mutex
    Status save(const Value& items);

    std::mutex m_mutex;
    std::string m_path;
    std::optional<Value> m_items;
};

} // namespace portico::fnd
