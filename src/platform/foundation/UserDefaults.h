// The user's defaults: a dictionary kept in <home>/Library/Preferences/<bundle id>.plist.
// Any thread (one mutex). Changes are written atomically by synchronize()/flush(), by a save one
// second after a change (on the main queue), when the instance goes away and at process exit.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

class UserDefaults {
public:
    // Loads the plist at path (an unreadable or missing file gives empty defaults).
    explicit UserDefaults(std::string path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static UserDefaults& standardUserDefaults();
    // Drops the shared instance without writing it (tests).
    static void resetStandardUserDefaults();

    // A copy of the entry; null when absent.
    Value objectForKey(std::string_view key) const;
    // A null value removes the entry.
    void setObject(std::string_view key, Value value);
    void removeObjectForKey(std::string_view key);

    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // A text entry as it is, a number as its "%@" text; std::nullopt otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value);

    // A copy of every entry.
    Value dictionaryRepresentation() const;

    // Writes pending changes; true when the file is up to date.
    bool synchronize();
    void flush() { synchronize(); }

    const std::string& path() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace portico::fnd
