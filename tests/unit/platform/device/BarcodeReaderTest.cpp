// Reading codes from pictures.
#include "platform/device/BarcodeReader.h"

#define ZX_USE_UTF8 1
#include <BitMatrix.h>
#include <MultiFormatWriter.h>

#include <gtest/gtest.h>

namespace portico::device {
namespace {

// A QR code of the text, black on white, with a white border of `margin` pixels.
std::shared_ptr<ui::Image> qrImage(const std::string& text, int size = 200) {
    const auto matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text, size, size);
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

TEST(BarcodeReaderTest, ReadsACodeAndNothingFromAPlainPicture) {
    EXPECT_EQ(BarcodeReader::decode(*qrImage("https://shop.example.com/offer?id=1")),
              std::optional<std::string>("https://shop.example.com/offer?id=1"));
    EXPECT_EQ(BarcodeReader::decode(*ui::Image::filled({64, 64}, ui::Color::whiteColor())), std::nullopt);
    EXPECT_EQ(BarcodeReader::decode(*ui::Image::filled({1, 1}, ui::Color::black())), std::nullopt);
}

} // namespace
} // namespace portico::device
