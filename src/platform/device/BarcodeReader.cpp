/*
 * Turns an image or a camera frame into a packed 8-bit grey buffer and lets ZXing look for a code
 * in it. Both decode overloads check the picture's size, convert the region to a pixel box and
 * pass decodeBox a function giving the luminance of one pixel; they differ only in how that pixel
 * is read. No state is kept between calls.
 */
#include "platform/device/BarcodeReader.h"

// Must stand before the ZXing header, which reads it to make text() return a UTF-8 std::string.
#define ZX_USE_UTF8 1
#include <ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace portico::device {
namespace {

struct PixelBox {
    int left, top, width, height;
};

// The region in whole pixels of a width × height picture; empty when nothing of it lies inside.
PixelBox pixelBox(ScanRegion region, int width, int height) {
    // Both edges are rounded, not the width, so adjoining regions share a border: x 0.25 and width
    // 0.5 of 101 pixels give edges 25 and 76, a box 51 wide. A NaN or infinite edge becomes 0.
    auto edge = [](double fraction, int size) {
        if (!std::isfinite(fraction)) return 0;
        return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * size));
    };
    const int left = edge(region.x, width);
    const int top = edge(region.y, height);
    const int right = edge(region.x + region.width, width);
    const int bottom = edge(region.y + region.height, height);
    // A region with negative width or height ends as an empty box, which decodeBox turns away.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

ZXing::BarcodeFormats zxingFormats(BarcodeFormats formats) {
    using F = ZXing::BarcodeFormat;
    ZXing::BarcodeFormats out;
    if (formats & static_cast<unsigned>(BarcodeFormat::QRCode)) out |= F::QRCode;
    if (formats & static_cast<unsigned>(BarcodeFormat::EAN13)) out |= F::EAN13;
    if (formats & static_cast<unsigned>(BarcodeFormat::EAN8)) out |= F::EAN8;
    if (formats & static_cast<unsigned>(BarcodeFormat::Code128)) out |= F::Code128;
    return out;
}

// Decodes the box of a picture whose luminance at (x, y) `lumAt` gives (0...255).
std::optional<std::string> decodeBox(PixelBox box, BarcodeFormats formats,
                                     const std::function<std::uint8_t(int x, int y)>& lumAt) {
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    // Rows are packed with no padding, so the image view below needs no row stride.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(box.width) * box.height);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            luminance[static_cast<std::size_t>(y) * box.width + x] = lumAt(box.left + x, box.top + y);
    ZXing::DecodeHints hints;
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    // For the value 0 the hints keep ZXing's default, which is to try all its formats.
    if (formats != kAnyBarcodeFormat) hints.setFormats(zxingFormats(formats));
    try {
        const ZXing::Result result = ZXing::ReadBarcode(
            ZXing::ImageView(luminance.data(), box.width, box.height, ZXing::ImageFormat::Lum), hints);
        if (!result.isValid()) return std::nullopt;
        return result.text();
    } catch (const std::exception&) {
        // A picture the reader cannot take holds no code for us.
        return std::nullopt;
    }
}

// Takes components from 0 to 1. The weights add up to 1, so white gives 255, and pure green gives
// 0.587 * 255, rounded to 150.
std::uint8_t luminanceOf(double red, double green, double blue) {
    const double lum = 0.299 * red + 0.587 * green + 0.114 * blue;
    return static_cast<std::uint8_t>(std::lround(std::clamp(lum, 0.0, 1.0) * 255));
}

} // namespace

std::optional<std::string> BarcodeReader::decode(const ui::Image& image, BarcodeFormats formats,
                                                 ScanRegion region) {
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    if (width <= 0 || height <= 0) return std::nullopt;
    // Luminance over white, so transparent pixels read as paper.
    return decodeBox(pixelBox(region, width, height), formats, [&image](int x, int y) {
        const ui::Color c = image.pixelAt(x, y);
        // Black at alpha 0.25 becomes 0.75, and at alpha 0 the result is 1 whatever the colour.
        auto over = [&c](double v) { return v * c.alpha + (1 - c.alpha); };
        return luminanceOf(over(c.red), over(c.green), over(c.blue));
    });
}

std::optional<std::string> BarcodeReader::decode(const CameraFrame& frame, BarcodeFormats formats,
                                                 ScanRegion region) {
    // Negative sizes are raised to 0 before they multiply, since as std::size_t they would wrap to
    // huge values. A 2 by 2 frame needs 16 bytes; a shorter buffer is refused, which keeps the
    // pixel reads below in bounds.
    const std::size_t pixels = static_cast<std::size_t>(std::max(frame.width, 0)) * std::max(frame.height, 0);
    if (pixels == 0 || frame.bgra.size() < pixels * 4) return std::nullopt;
    return decodeBox(pixelBox(region, frame.width, frame.height), formats, [&frame](int x, int y) {
        // In a frame 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. The bytes run blue,
        // green, red, hence the reversed indices.
        const std::uint8_t* p = frame.bgra.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
        return luminanceOf(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0);
    });
}

} // namespace portico::device
