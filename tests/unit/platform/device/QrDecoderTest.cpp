// Codes read for the scanner: formats, the rectangle of interest, and pictures too large to decode.
#include "platform/device/QrDecoder.h"

#include "platform/foundation/testing/VirtualScheduler.h"

#include "helpers/CodePictures.h"
#include "helpers/PngHeader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace portico::device {
namespace {

using portico::testing::canvasWith;
using portico::testing::codePicture;
using portico::testing::pngHeader;
using ZXing::BarcodeFormat;

// The device:: prefix matters: the using-declaration above makes a plain BarcodeFormat mean
// ZXing's enum, which codePicture takes, while the decoder's sets are built from the device one.
constexpr BarcodeFormats kQR = static_cast<BarcodeFormats>(device::BarcodeFormat::QRCode);
constexpr BarcodeFormats kScanner = device::BarcodeFormat::QRCode | device::BarcodeFormat::EAN13 |
                                    device::BarcodeFormat::EAN8 | device::BarcodeFormat::Code128;

TEST(BarcodeFormatsTest, TheScannerReadsItsFourFormatsAndTheAlbumOnlyQRCodes) {
    struct Case {
        const char* name;
        ui::ImagePtr picture;
        std::string text;
    };
    const Case cases[] = {
        {"QR", codePicture("https://shop.example.com/a?b=1&c=2"), "https://shop.example.com/a?b=1&c=2"},
        {"QR in Chinese", codePicture("扫码成功"), "扫码成功"},
        {"EAN-13", codePicture("9780201379624", BarcodeFormat::EAN13, 300, 120), "9780201379624"},
        {"EAN-8", codePicture("96385074", BarcodeFormat::EAN8, 240, 120), "96385074"},
        {"Code 128", codePicture("PORTICO-128", BarcodeFormat::Code128, 400, 120), "PORTICO-128"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BarcodeReader::decode(*c.picture, kScanner), c.text) << c.name;
        const auto asQR = BarcodeReader::decode(*c.picture, kQR);
        // rfind with position 0 is a prefix test: cases whose name starts with "QR" must be read
        // by the QR-only set as well, and the bar codes must give nothing there.
        if (std::string(c.name).rfind("QR", 0) == 0)
            EXPECT_EQ(asQR, c.text) << c.name;
        else
            EXPECT_EQ(asQR, std::nullopt) << c.name << " is not read as a QR code";
    }
}

TEST(BarcodeFormatsTest, OnlyTheRegionIsRead) {
    // A code in the right half of a wide picture.
    const auto picture = canvasWith(640, 240, {{codePicture("right"), 420}});
    // The region is x, y, width and height as fractions of the picture. On 640 pixels {0.5, 0,
    // 0.5, 1} covers 320 to 639, which holds the code placed at 420; the left half on the next
    // line holds none.
    EXPECT_EQ(BarcodeReader::decode(*picture, kQR, {0.5, 0, 0.5, 1}), "right");
    EXPECT_EQ(BarcodeReader::decode(*picture, kQR, {0, 0, 0.5, 1}), std::nullopt);
    // Regions outside the picture or empty read nothing, and do not fail.
    EXPECT_EQ(BarcodeReader::decode(*picture, kQR, {1.5, 0, 1, 1}), std::nullopt);
    EXPECT_EQ(BarcodeReader::decode(*picture, kQR, {0.5, 0.5, 0, 0}), std::nullopt);
    // The camera's frames are read the same way.
    const CameraFrame frame = CameraFrame::fromImage(*picture);
    // The same two halves through the frame overload, now with all four formats allowed: the wider
    // set must not find anything in the empty half either.
    EXPECT_EQ(BarcodeReader::decode(frame, kScanner, {0.5, 0, 0.5, 1}), "right");
    EXPECT_EQ(BarcodeReader::decode(frame, kScanner, {0, 0, 0.5, 1}), std::nullopt);
}

TEST(QrDecoderTest, PicturesLargerThanTheDecoderTakesAreRefusedFromTheirHeader) {
    // The size has to be known before any pixel is decoded: 30000 by 30000 at four bytes each
    // would take 3.6 GB.
    EXPECT_EQ(imagePixelSize(pngHeader(30000, 30000)).value().width, 30000);
    EXPECT_EQ(decodeBoundedImage(pngHeader(30000, 30000)), nullptr);
    // A small area does not help: 4097 by 10 is only 40970 pixels, and the picture is still
    // refused.
    EXPECT_EQ(decodeBoundedImage(pngHeader(4097, 10)), nullptr);
    EXPECT_EQ(decodeBoundedImage("<html>not found</html>"), nullptr);
    // Without a header there is no size at all, which is reported as nullopt and not as zero by
    // zero.
    EXPECT_EQ(imagePixelSize(""), std::nullopt);
    const auto png = codePicture("ok")->pngData();
    // The counterpart to the refusals: an ordinary picture still has to come through with its
    // width unchanged.
    const auto decoded = decodeBoundedImage(std::string(png.begin(), png.end()));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), codePicture("ok")->pixelWidth());
}

TEST(QrDecoderTest, AnswersOnTheMainQueueWithTheFirstCodeOrNothing) {
    fnd::testing::ScopedVirtualScheduler scheduler;
    // One slot for each call. nullopt means not answered yet, while an empty string means answered
    // with no code found.
    std::vector<std::optional<std::string>> answers(4);
    // Makes the callback for one slot. The slot number is captured by value, because the call to
    // into() is long over when the answer arrives; answers is captured by reference and outlives
    // runPending.
    auto into = [&answers](std::size_t slot) {
        return [&answers, slot](std::string text) { answers[slot] = text; };
    };
    // Two codes side by side: one of them, never both or a mix.
    decodeQr(canvasWith(640, 240, {{codePicture("first"), 10}, {codePicture("second"), 420}}), kQR, {},
             into(0));
    decodeQr(ui::Image::filled({64, 64}, ui::Color::whiteColor()), kQR, {}, into(1));
    // A missing picture is answered like a blank one, so a caller waiting for its callback is not
    // left hanging.
    decodeQr(nullptr, kQR, {}, into(2));
    decodeQr(ui::Image::filled({4100, 2}, ui::Color::whiteColor()), kQR, {}, into(3));
    EXPECT_EQ(answers, std::vector<std::optional<std::string>>(4)) << "answers wait for the main queue";
    scheduler->runPending();
    EXPECT_TRUE(answers[0] == "first" || answers[0] == "second") << answers[0].value_or("(none)");
    EXPECT_EQ(answers[1], "");
    EXPECT_EQ(answers[2], "");
    EXPECT_EQ(answers[3], "");
}

} // namespace
} // namespace portico::device
