// Reading codes from pictures.
#include "platform/device/BarcodeReader.h"

#include "helpers/CodePictures.h"

#include <gtest/gtest.h>

namespace portico::device {
namespace {

using portico::testing::codePicture;

// The whole text must come back, query included. A picture without a code gives no value, even one
// of a single pixel, which is too small to hold any pattern.
TEST(BarcodeReaderTest, ReadsACodeAndNothingFromAPlainPicture) {
    EXPECT_EQ(BarcodeReader::decode(*codePicture("https://shop.example.com/offer?id=1")),
              std::optional<std::string>("https://shop.example.com/offer?id=1"));
    EXPECT_EQ(BarcodeReader::decode(*ui::Image::filled({64, 64}, ui::Color::whiteColor())), std::nullopt);
    EXPECT_EQ(BarcodeReader::decode(*ui::Image::filled({1, 1}, ui::Color::black())), std::nullopt);
}

} // namespace
} // namespace portico::device
