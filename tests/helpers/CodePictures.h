// Pictures of barcodes for the scanner's tests: a code drawn black on white by the barcode writer, and
// several pictures placed side by side on one white canvas.
#pragma once

#include "platform/ui/Image.h"

#define ZX_USE_UTF8 1
#include <BitMatrix.h>
#include <CharacterSet.h>
#include <MultiFormatWriter.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace portico::testing {

inline ui::ImagePtr codePicture(const std::string& text,
                                ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode, int width = 200,
                                int height = 200) {
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(10);
    if (format == ZXing::BarcodeFormat::QRCode) writer.setEncoding(ZXing::CharacterSet::UTF8);
    const auto matrix = writer.encode(text, width, height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(matrix.width()) * matrix.height() * 4);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            const std::uint8_t v = matrix.get(x, y) ? 0 : 255;
            const std::size_t at = (static_cast<std::size_t>(y) * matrix.width() + x) * 4;
            rgba[at] = rgba[at + 1] = rgba[at + 2] = v;
            rgba[at + 3] = 255;
        }
    }
    return ui::Image::fromRGBA(matrix.width(), matrix.height(), rgba);
}

// The pictures left to right on a white canvas `width` × `height` pixels, each at its x offset and
// centred vertically.
struct Placed {
    ui::ImagePtr image;
    int x;
};
inline ui::ImagePtr canvasWith(int width, int height, const std::vector<Placed>& pictures) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    for (const auto& p : pictures) {
        const int top = (height - p.image->pixelHeight()) / 2;
        for (int y = 0; y < p.image->pixelHeight(); ++y)
            for (int x = 0; x < p.image->pixelWidth(); ++x) {
                const int cx = p.x + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
                const auto c = p.image->pixelAt(x, y);
                const std::size_t at = (static_cast<std::size_t>(cy) * width + cx) * 4;
                rgba[at] = rgba[at + 1] = rgba[at + 2] = static_cast<std::uint8_t>(std::lround(c.red * 255));
            }
    }
    return ui::Image::fromRGBA(width, height, rgba);
}

} // namespace portico::testing
