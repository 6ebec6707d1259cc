// A small PNG file that declares a picture of any size: its header and the start of its data, as a
// hostile server would send a picture of more pixels than it has bytes.
#pragma once

#include <cstdint>
#include <string>

namespace portico::testing {

namespace png {

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return bigEndian(static_cast<std::uint32_t>(data.size())) + body + bigEndian(crc32(body));
}

} // namespace png

// A PNG that declares width × height pixels.
inline std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           png::chunk("IHDR", png::bigEndian(width) + png::bigEndian(height) +
                                  std::string("\x08\x02\x00\x00\x00", 5)) +
           png::chunk("IDAT", std::string("\x78\x9c\x01\x00\x00\xff\xff", 7));
}

} // namespace portico::testing
