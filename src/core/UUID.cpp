/*
 * Gives the device a random identifier that lasts beyond the process because it is kept in the
 * keychain; a new one is made and saved only when no usable one can be loaded.
 */
#include "core/UUID.h"

#include "core/KeyChainStore.h"
#include "platform/foundation/Bundle.h"

#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <random>

namespace portico {

std::string UUID::makeIdentifier() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes reports success with 1 only. On any other result all 16 bytes are drawn again
    // from the system's random device.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    // The high half of the byte is replaced and the low half stays random: 0xAB becomes 0x0B, then
    // 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 digits, 4 hyphens and the closing zero byte make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string UUID::getUUID() {
    // Two first calls on different threads must not make two identifiers.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const std::string key = fnd::Bundle::main().bundleIdentifier() + "vorn";
    fnd::Value stored = KeyChainStore::load(key);
    // An entry that is empty or not a text counts as absent and is replaced below.
    if (stored.is_string() && !stored.get_ref<const std::string&>().empty()) return stored.get<std::string>();
    std::string identifier = makeIdentifier();
    KeyChainStore::save(key, identifier);
    return identifier;
}

} // namespace portico
