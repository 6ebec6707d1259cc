// The settings store: one dictionary of the customer's settings, deciphered from the bundle
// resource "Setting.txt" on the first lookup of a run and kept here for the rest of the run.
//
// Every subsystem reads its switches, texts, colours and addresses at the moment it needs them
// (through the readers of SettingsReaders.h, or getObjectFormKey() for the raw value), so a lookup
// after a successful load is a plain read of the cached dictionary. A failed load leaves no store; every
// lookup then answers null and the next one tries to load again. Loads are serialised by a lock.
//
// Threads: any thread.
//
// The key and IV are configuration, never source (see SettingsCipher.h): the key file given to
// setKeyFile() (the program's --key-file), else PORTICO_SETTINGS_KEY / PORTICO_SETTINGS_IV, else
// the file "settings.key" in the bundle folder.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

class GetPlist {
public:
    GetPlist() = delete;

    // The stored value, or a null Value when the key is missing, its entry is null or no store
    // could be loaded. The value is a copy, so it stays valid whatever happens to the store;
    // convert it with fnd::boolValue / intValue / floatValue / describe / textOf as the reader
    // needs.
    static fnd::Value getObjectFormKey(std::string_view key);

    // The whole store (a dictionary), loading it when needed; a null Value when loading fails.
    // The reference stays valid until the store is replaced by a test hook.
    static const fnd::Value& getDicWithPlist();

    // Direction 1 with the configured key and IV: Base64 ciphertext → plaintext, or nothing.
    static std::optional<std::string> decryptWithText(std::string_view text);

    // encryptOrDecrypt 1 deciphers (Base64 text → plaintext), 0 enciphers (text → Base64 without
    // line breaks); AES-128-CBC with PKCS #7 padding. The first 16 bytes of key are the AES key,
    // the IV is the configured one. Nothing on any failure (wrong key, bad Base64, no IV).
    static std::optional<std::string> encrypt(std::string_view text, std::uint32_t encryptOrDecrypt,
                                              std::string_view key);

    // The key file named on the command line (--key-file); empty to forget it. Call before the
    // first lookup.
    static void setKeyFile(std::string path);

    // Changes whenever the store is loaded, installed or dropped. What is derived from the settings
    // (the customer-site policy) is rebuilt when it changes.
    static std::uint64_t storeGeneration();
};

namespace testing {
// Installs a settings dictionary directly, as if it had been loaded (the "Tabbar" rule is applied).
void installSettings(fnd::Value settings);
// Forgets the store and the key file: the next lookup loads from the bundle again.
void resetSettings();
} // namespace testing

} // namespace portico
