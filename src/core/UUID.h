// The device identifier: an upper-case 8-4-4-4-12 hexadecimal text kept in the keychain under the
// bundle identifier followed by "vorn", created on first use. Any thread.
#pragma once

#include <string>

namespace portico {

class UUID {
public:
    UUID() = delete;

    static std::string getUUID();
    // A new random (version 4) identifier in upper case.
    static std::string makeIdentifier();
};

} // namespace portico
