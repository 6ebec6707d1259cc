// The cipher of the settings resource: AES-128 in CBC mode with PKCS #7 padding, the ciphertext
// carried as Base64 text. The key and the initialisation vector are configuration, never source:
// they come from a key file (two lines: the key, then the IV) or from the environment variables
// PORTICO_SETTINGS_KEY and PORTICO_SETTINGS_IV, 16 characters each.
//
// The same code serves the application's settings store and the portico-settings tool.
// Any thread; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

struct SettingsKey {
    std::string key; // 16 bytes
    std::string iv;  // 16 bytes

    // Both parts exactly 16 bytes.
    bool valid() const;
};

namespace SettingsCipher {

inline constexpr const char* kKeyEnv = "PORTICO_SETTINGS_KEY";
inline constexpr const char* kIvEnv = "PORTICO_SETTINGS_IV";
inline constexpr std::uint32_t kEncrypt = 0;
inline constexpr std::uint32_t kDecrypt = 1;

// The key from PORTICO_SETTINGS_KEY and PORTICO_SETTINGS_IV; nothing when either is missing or not
// 16 bytes long.
std::optional<SettingsKey> keyFromEnvironment();
// The key from a key file: the first line is the key, the second the IV (a trailing carriage return
// and trailing blanks are dropped). Nothing when the file cannot be read or a line is not 16 bytes.
std::optional<SettingsKey> keyFromFile(const std::string& path);

// Direction kDecrypt: Base64 text (white space skipped, "=" padding required) → plaintext; nothing
// when the Base64 is invalid, the key is wrong (the padding check fails) or the plaintext is not
// valid UTF-8. Direction kEncrypt: text → Base64 ciphertext without line breaks. Any other
// direction or an invalid key: nothing.
std::optional<std::string> crypt(std::string_view text, std::uint32_t direction, const SettingsKey& key);

} // namespace SettingsCipher
} // namespace portico
