// portico-settings: enciphers a customer's settings plist into the bundle resource "Setting.txt",
// and deciphers it back.
//
//   portico-settings encrypt|decrypt [--key-file FILE] IN OUT
//
// The key file holds two lines: the 16-character key, then the 16-character IV. Without
// --key-file the key and IV come from PORTICO_SETTINGS_KEY and PORTICO_SETTINGS_IV.
#include "platform/foundation/Files.h"
#include "settings/SettingsCipher.h"

#include <openssl/crypto.h>

#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Returns the exit status 2 so that main can report a wrong command line in one statement;
// failures while working return 1.
int usage() {
    std::cerr << "usage: portico-settings encrypt|decrypt [--key-file FILE] IN OUT\n"
                 "  without --key-file the key and IV come from PORTICO_SETTINGS_KEY and "
                 "PORTICO_SETTINGS_IV\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace portico;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> keyFile;
    std::vector<std::string> positional;
    // Options may stand before, between or after the positional arguments. An unknown option is
    // counted as positional, so it usually ends in the count check below.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key-file") {
            if (i + 1 >= args.size()) return usage();
            keyFile = args[++i];
        } else if (args[i] == "-h" || args[i] == "--help") {
            // Help that was asked for prints the same text but counts as success, so the status
            // from usage() is dropped.
            usage();
            return 0;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) return usage();
    const std::string& command = positional[0];
    std::uint32_t direction;
    if (command == "encrypt")
        direction = SettingsCipher::kEncrypt;
    else if (command == "decrypt")
        direction = SettingsCipher::kDecrypt;
    else
        return usage();

    // A key file replaces the environment entirely: if it cannot be used, the variables are not
    // tried.
    std::optional<SettingsKey> key =
        keyFile ? SettingsCipher::keyFromFile(*keyFile) : SettingsCipher::keyFromEnvironment();
    if (!key) {
        if (keyFile)
            std::cerr << "portico-settings: " << *keyFile
                      << ": cannot read a key file of two lines of 16 characters (key, then IV)\n";
        else
            std::cerr << "portico-settings: set PORTICO_SETTINGS_KEY and PORTICO_SETTINGS_IV (16 characters "
                         "each) or give --key-file\n";
        return 1;
    }

    auto input = fnd::readFile(positional[1]);
    if (!input.ok()) {
        std::cerr << "portico-settings: cannot read " << positional[1] << "\n";
        return 1;
    }
    auto output = SettingsCipher::crypt(*input, direction, *key);
    // Wiped before the result is checked, so the failure path is covered too; when enciphering,
    // this buffer holds the plain settings. OPENSSL_cleanse is used because a plain memset on a
    // buffer that is not read again may be optimised away.
    OPENSSL_cleanse(input->data(), input->size());
    // A failure returns before anything is written, so an existing OUT file stays as it was.
    if (!output) {
        std::cerr << "portico-settings: " << command << " failed"
                  << (direction == SettingsCipher::kDecrypt
                          ? " (not Base64, wrong key or IV, or not UTF-8 text)"
                          : "")
                  << "\n";
        return 1;
    }
    // Only the enciphered text gets a closing newline; deciphered text is written exactly as
    // crypt() returned it.
    if (direction == SettingsCipher::kEncrypt) output->push_back('\n');
    // Deciphered settings hold the customer's secrets: readable by the owner only.
    mode_t mode = direction == SettingsCipher::kDecrypt ? 0600 : 0644;
    // The outcome is kept in a variable so that the output buffer is wiped whether or not the
    // write succeeded.
    bool written = fnd::writeFileAtomically(positional[2], *output, mode).ok();
    OPENSSL_cleanse(output->data(), output->size());
    if (!written) {
        std::cerr << "portico-settings: cannot write " << positional[2] << "\n";
        return 1;
    }
    return 0;
}
