#include "platform/device/BarcodeReader.h"

#define ZX_USE_UTF8 1
#include <ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace portico::device {

std::optional<std::string> BarcodeReader::decode(const ui::Image& image) {
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    if (width <= 0 || height <= 0) return std::nullopt;
    // Luminance over white, so transparent pixels read as paper.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ui::Color c = image.pixelAt(x, y);
            const double lum = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
            const double over = lum * c.alpha + (1 - c.alpha);
            luminance[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(std::lround(std::clamp(over, 0.0, 1.0) * 255));
        }
    }
    ZXing::DecodeHints hints;
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    try {
        const ZXing::Result result = ZXing::ReadBarcode(
            ZXing::ImageView(luminance.data(), width, height, ZXing::ImageFormat::Lum), hints);
        if (!result.isValid()) return std::nullopt;
        return result.text();
    } catch (const std::exception&) {
        // A picture the reader cannot take holds no code for us.
        return std::nullopt;
    }
}

} // namespace portico::device
