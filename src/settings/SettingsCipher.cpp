/*
 * Turns settings text into ciphertext and back, and obtains the key pair for it. Both key sources
 * return a pair only after valid() accepts it, and crypt() checks again before any cipher work.
 * Enciphering runs the cipher and then encodes to Base64; deciphering decodes first, runs the
 * cipher and then tests the plaintext as UTF-8.
 */
#include "settings/SettingsCipher.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Utf8.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace portico {

// OpenSSL takes the key and IV as bare pointers without lengths, so shorter strings would be read
// past their end.
bool SettingsKey::valid() const {
    return key.size() == 16 && iv.size() == 16;
}

namespace SettingsCipher {

namespace {

// Trims the end only; leading blanks count towards the 16 bytes.
std::string trimLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> runCipher(std::string_view input, bool encrypt, const SettingsKey& key) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.key.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(key.iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Room for the input plus one block, as the padding may add (or check) a whole block.
    std::string out(input.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(input.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written, src, static_cast<int>(input.size())) != 1) {
        // When deciphering, the buffer may already hold plaintext, so it is wiped before it is
        // released.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // The final step checks the padding: a wrong key or IV fails here.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // Enciphering 20 bytes writes 16 in the update and 16 in the final step, 32 in all;
    // deciphering those 32 writes 16 and then 4, which restores the 20.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

} // namespace

std::optional<SettingsKey> keyFromEnvironment() {
    const char* key = std::getenv(kKeyEnv);
    const char* iv = std::getenv(kIvEnv);
    if (!key || !iv) return std::nullopt;
    SettingsKey result{key, iv};
    if (!result.valid()) return std::nullopt;
    return result;
}

std::optional<SettingsKey> keyFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string keyLine;
    std::string ivLine;
    // Both lines must be present; the second needs no line break at its end, and further lines are
    // ignored.
    if (!std::getline(in, keyLine) || !std::getline(in, ivLine)) return std::nullopt;
    SettingsKey result{trimLine(std::move(keyLine)), trimLine(std::move(ivLine))};
    if (!result.valid()) return std::nullopt;
    return result;
}

std::optional<std::string> crypt(std::string_view text, std::uint32_t direction, const SettingsKey& key) {
    if (!key.valid()) return std::nullopt;
    if (direction == kEncrypt) {
        auto cipher = runCipher(text, true, key);
        if (!cipher) return std::nullopt;
        return fnd::base64Encode(*cipher);
    }
    if (direction != kDecrypt) return std::nullopt;
    auto bytes = fnd::base64Decode(text, fnd::Base64Input::PaddingRequired);
    if (!bytes) return std::nullopt;
    auto plain = runCipher(*bytes, false, key);
    if (!plain) return std::nullopt;
    // Padding can come out right by chance under a wrong key, so this is a second test of the
    // result.
    if (!fnd::isValidUTF8(*plain)) {
        OPENSSL_cleanse(plain->data(), plain->size());
        return std::nullopt;
    }
    return plain;
}

} // namespace SettingsCipher
} // namespace portico
