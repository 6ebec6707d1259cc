/*
 * Encrypts text with AES-128-CBC into base64 and turns such base64 back into text, with a key and
 * IV read from the environment or from a file. Encrypting runs the cipher and then the encoder;
 * decrypting runs the decoder, the cipher and a UTF-8 check, in that order. A failing step ends
 * the call with std::nullopt, so no partial result gets out.
 */
#include "app/SettingsCipher.h"

#include "app/helpers/StringHelpers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace portico {

// OpenSSL receives bare pointers without lengths and reads 16 bytes from each, so a shorter key or
// IV would be read past its end.
bool SettingsKey::valid() const {
    return key.size() == 16 && iv.size() == 16;
}

namespace SettingsCipher {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position of the character in kAlphabet, or -1 for a character outside it: 'b' is 1 + 26 =
// 27.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Cuts the end of the line only, such as the '\r' of a CRLF file. Leading blanks stay and count
// towards the 16 bytes.
std::string trimLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Expects a key that has passed valid(). When encrypting, the padding adds 1 to 16 bytes: 5 bytes
// become 16, and 16 become 32. When decrypting, input that is not a whole number of blocks fails
// in the final step.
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
        // The buffer may already hold decrypted text, so it is wiped before its memory is given
        // back.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // The final step checks the padding: a wrong key or IV fails here.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &last) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // The update and the final step report their lengths separately; their sum cuts off the unused
    // room.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

} // namespace

// The values are taken as they are, without the trimming of keyFromFile, so each must be exactly
// 16 bytes long.
std::optional<SettingsKey> keyFromEnvironment() {
    const char* key = std::getenv(kKeyEnv);
    const char* iv = std::getenv(kIvEnv);
    if (!key || !iv) return std::nullopt;
    SettingsKey result{key, iv};
    if (!result.valid()) return std::nullopt;
    return result;
}

// The key is the first line and the IV the second; later lines are not read.
std::optional<SettingsKey> keyFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string keyLine;
    std::string ivLine;
    if (!std::getline(in, keyLine) || !std::getline(in, ivLine)) return std::nullopt;
    SettingsKey result{trimLine(std::move(keyLine)), trimLine(std::move(ivLine))};
    if (!result.valid()) return std::nullopt;
    return result;
}

// Collects four characters into 24 bits and writes up to three bytes. "TWE=" gives 19, 22, 4 and
// one padding, hence the two bytes "Ma". Blanks are skipped wherever they stand, and empty text
// gives an empty string.
std::optional<std::string> base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::array<int, 4> quad{};
    std::size_t filled = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (isBlank(c)) continue;
        if (c == '=') {
            // Padding only in the last two places of a quad, and nothing but padding after it.
            if (filled < 2) return std::nullopt;
            quad[filled++] = 0;
            ++padding;
        } else {
            if (padding > 0) return std::nullopt;
            int v = sextet(c);
            if (v < 0) return std::nullopt;
            quad[filled++] = v;
        }
        if (filled == 4) {
            std::uint32_t bits =
                (static_cast<std::uint32_t>(quad[0]) << 18) | (static_cast<std::uint32_t>(quad[1]) << 12) |
                (static_cast<std::uint32_t>(quad[2]) << 6) | static_cast<std::uint32_t>(quad[3]);
            out.push_back(static_cast<char>((bits >> 16) & 0xFF));
            if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
            if (padding < 1) out.push_back(static_cast<char>(bits & 0xFF));
            filled = 0;
            if (padding > 0) padding = 3; // marks the end: any further character fails
        }
    }
    if (filled != 0) return std::nullopt; // missing "=" padding or a cut quad
    return out;
}

// Whole groups of three bytes go through the loop. Two bytes left over give three characters and
// "=", one gives two characters and "==".
std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t bits = (static_cast<unsigned char>(bytes[i]) << 16) |
                             (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                             static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(bits >> 18) & 63]);
        out.push_back(kAlphabet[(bits >> 12) & 63]);
        out.push_back(kAlphabet[(bits >> 6) & 63]);
        out.push_back(kAlphabet[bits & 63]);
    }
    if (i < bytes.size()) {
        std::uint32_t bits = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) bits |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(bits >> 18) & 63]);
        out.push_back(kAlphabet[(bits >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kAlphabet[(bits >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> crypt(std::string_view text, std::uint32_t direction, const SettingsKey& key) {
    if (!key.valid()) return std::nullopt;
    if (direction == kEncrypt) {
        auto cipher = runCipher(text, true, key);
        if (!cipher) return std::nullopt;
        return base64Encode(*cipher);
    }
    if (direction != kDecrypt) return std::nullopt;
    auto bytes = base64Decode(text);
    if (!bytes) return std::nullopt;
    auto plain = runCipher(*bytes, false, key);
    if (!plain) return std::nullopt;
    // A wrong key can by chance leave valid padding; bytes that are not UTF-8 are then refused
    // here.
    if (!isValidUTF8(*plain)) {
        OPENSSL_cleanse(plain->data(), plain->size());
        return std::nullopt;
    }
    return plain;
}

} // namespace SettingsCipher
} // namespace portico
