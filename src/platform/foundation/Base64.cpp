/*
 * Converts bytes to padded Base64 text and back. The encoder works in groups of three bytes; the
 * decoder uses a bit buffer that takes six bits a symbol and gives out a byte once eight are
 * there. The decoder's reverse table is built at compile time from the encoder's alphabet, so the
 * two cannot disagree. The input mode decides how strictly foreign characters and padding are
 * treated.
 */
#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace portico::fnd {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeReverse() {
    std::array<int, 256> table{};
    // -1 marks characters outside the alphabet, '=' included; 0 would not do, as it is the value
    // of 'A'.
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kReverse = makeReverse();

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs under two bytes. "Man"
    // gives the indices 19, 22, 5 and 46, which is "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                          (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                          static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text, Base64Input input) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    int symbols = 0;
    int padding = 0;
    for (char c : text) {
        if (isWhiteSpace(c)) continue;
        int v = kReverse[static_cast<unsigned char>(c)];
        // In this mode '=' is skipped here too, as its table value is -1, so symbols after padding
        // are still decoded.
        if (v < 0 && input == Base64Input::IgnoreUnknown) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (v < 0 || padding > 0) return std::nullopt; // not in the alphabet, or data after padding
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    if (input == Base64Input::IgnoreUnknown) return out;
    int tail = symbols % 4;
    // One symbol over carries six bits, too few for a byte. Padding, when present, must complete
    // the group: "TWE=" has tail 3 and padding 1 and gives "Ma", while "TWE==" fails.
    if (tail == 1 || padding > 2 || (padding > 0 && (tail + padding) % 4 != 0)) return std::nullopt;
    if (input == Base64Input::PaddingRequired && tail != 0 && padding == 0) return std::nullopt;
    return out;
}

} // namespace portico::fnd
