// The enciphered settings: Base64, the cipher and the property list inside, then every reader on
// every key. The input is used twice: as the resource text itself (almost always refused by the
// padding check), and as the plaintext, enciphered with the fixture's key so that the list inside
// reaches the readers.
#include "FuzzInput.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Utf8.h"
#include "settings/GetPlist.h"
#include "settings/SettingsCipher.h"
#include "settings/SettingsReaders.h"

using namespace portico;

namespace {

const SettingsKey kKey{"0123456789abcdef", "fedcba9876543210"};

void readEveryKey(const fnd::Value& settings) {
    testing::installSettings(settings);
    for (const auto& [key, value] : settings.items()) {
        (void)value;
        (void)setting(key);
        (void)settingOn(key);
        (void)settingInt(key);
        (void)settingFloat(key);
        (void)settingText(key);
        (void)settingColor(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    (void)SettingsCipher::crypt(input, SettingsCipher::kDecrypt, kKey);

    auto cipher = SettingsCipher::crypt(input, SettingsCipher::kEncrypt, kKey);
    FUZZ_CHECK(cipher);
    auto plain = SettingsCipher::crypt(*cipher, SettingsCipher::kDecrypt, kKey);
    // Deciphering gives back the text exactly, or refuses a text that is not UTF-8.
    FUZZ_CHECK(plain ? *plain == input : !fnd::isValidUTF8(input));
    if (!plain) return 0;
    auto parsed = fnd::plist::parse(*plain);
    if (parsed && parsed->is_object()) readEveryKey(*parsed);
    return 0;
}
