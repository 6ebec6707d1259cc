/*
 * Checks how images are decoded, encoded, resized, tinted, loaded from files and placed in a view.
 * Pictures come from bytes built in memory, from a solid fill or from a Cairo canvas, and are then
 * read back through pixelAt, which takes pixel coordinates while size() answers in points.
 * Playback of animated pictures runs on the fixture's clock, so time passes only where a test
 * advances it. Input that can't be used is expected to give a null image rather than an exception.
 */
#include "UiTestBase.h"

#include "platform/foundation/testing/LogCapture.h"
#include "platform/ui/ImageView.h"

#include "helpers/BlackAndWhitePng.h"

#include <array>
#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace portico::ui {
namespace {

using ImageTest = UiTest;
using portico::testing::blackAndWhitePng;

// A GIF of two 1 × 1 frames (black, then white) that loops, each shown for 0.2 s.
std::vector<std::uint8_t> twoFrameGif() {
    std::vector<std::uint8_t> g = {'G',  'I',  'F', '8', '9', 'a', 1,   0,   1,   0,
                                   0x80, 0,    0,   0,   0,   0,   255, 255, 255, // black, white
                                   0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                   'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    // The two frame blocks differ in a single byte, 0x44 for index 0 and 0x4C for index 1;
    // everything else, including the delay, is shared.
    for (std::uint8_t index : {0, 1}) {
        std::vector<std::uint8_t> frame = {0x21, 0xF9, 4,
                                           0,    20,   0,
                                           0,    0, // 20 hundredths
                                           0x2C, 0,    0,
                                           0,    0,    1,
                                           0,    1,    0,
                                           0, // 1 × 1 at 0,0
                                           2,    2,    static_cast<std::uint8_t>(0x44 + index * 8),
                                           1,    0};
        g.insert(g.end(), frame.begin(), frame.end());
    }
    g.push_back(0x3B);
    return g;
}

// Covers the decoded frames first, then an ImageView playing them. The host view sits in no
// window, yet the image view is expected to animate as soon as it has been added.
TEST_F(ImageTest, AnimatedGifFramesAndTheirPlayback) {
    auto gif = Image::fromData(twoFrameGif());
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->frameCount(), 2u);
    EXPECT_DOUBLE_EQ(gif->frameDuration(0), 0.2);
    EXPECT_DOUBLE_EQ(gif->duration(), 0.4);
    EXPECT_EQ(gif->pixelAt(0, 0, 0), Color::black());
    EXPECT_EQ(gif->pixelAt(0, 0, 1), Color::whiteColor());

    auto host = std::make_shared<View>();
    auto view = std::make_shared<ImageView>(gif);
    host->addSubview(view);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->currentFrame(), 0u);
    clock->advance(0.2);
    EXPECT_EQ(view->currentFrame(), 1u);
    // This reaches 0.4 s, the length of the whole loop, so playback wraps to frame 0 instead of
    // stopping on the last frame.
    clock->advance(0.2);
    EXPECT_EQ(view->currentFrame(), 0u);
    view->stopAnimating();
    // One second is five frame steps, an odd number, so a view that went on playing would now show
    // frame 1 and fail the check below.
    clock->advance(1);
    EXPECT_EQ(view->currentFrame(), 0u);
}

TEST_F(ImageTest, EncodeResizeTintAndScaleFromTheFileName) {
    // The size is in points and the last argument is the scale: 4 x 2 points at scale 2 make a
    // bitmap of 8 x 4 pixels.
    auto img = Image::filled({4, 2}, Color::rgba(1, 0, 0, 0.5), 2);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixelWidth(), 8);
    EXPECT_EQ(img->size(), (Size{4, 2}));

    auto png = Image::fromData(img->pngData(), 2);
    ASSERT_NE(png, nullptr);
    // Row 3 is the last of the four pixel rows. The decoded pixel is compared with the source
    // pixel rather than with 0.5 alpha, which eight bits can't hold exactly.
    EXPECT_EQ(png->pixelAt(3, 3), img->pixelAt(3, 3));
    auto jpeg = img->jpegData(0.8);
    // Stops the test before the two reads below could run past the end of an empty result. A JPEG
    // stream opens with the bytes FF D8.
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(Image::fromData(std::vector<std::uint8_t>{1, 2, 3}), nullptr);
    EXPECT_EQ(Image::fromData(std::vector<std::uint8_t>{}), nullptr);

    // The new size is in points too and the scale is kept, so 2 points become 4 pixels.
    auto small = img->resized({2, 1});
    EXPECT_EQ(small->pixelWidth(), 4);
    EXPECT_EQ(small->scale(), 2);
    // Tinting replaces the colour but keeps each pixel's alpha. The tolerance admits both 127/255
    // and 128/255 as a half.
    auto blue = img->tinted(Color::blueColor());
    Color c = blue->pixelAt(0, 0);
    EXPECT_EQ(c.blue, 1);
    EXPECT_EQ(c.red, 0);
    EXPECT_NEAR(c.alpha, 0.5, 0.01);

    auto dir = std::filesystem::path(PORTICO_BINARY_DIR) / "image-test";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(img->writePNG((dir / "logo@3x.png").string()));
    // The scale comes from the @3x in the name, not from the image that was written: the same 8
    // pixels, 4 points wide at scale 2, now measure 8/3 points.
    auto read = Image::fromFile((dir / "logo@3x.png").string());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->scale(), 3);
    EXPECT_NEAR(read->size().width, 8.0 / 3, 1e-9);
    EXPECT_EQ(Image::fromFile((dir / "missing.png").string()), nullptr);
}

// A picture of more pixels than any screen shows is refused from its header, before its pixels are
// decoded (12000 x 12000 pixels in a few hundred kilobytes took gigabytes).
// Painted canvases hold premultiplied ARGB words; pictures hold straight R, G, B, A bytes.
TEST_F(ImageTest, ACanvasBecomesStraightColours) {
    // Straight bytes are the premultiplied ones times 255 divided by alpha. For 0x80402000, red is
    // 64 * 255 / 128 = 127.5, rounded to 128, and green is 32 * 255 / 128 = 63.75, rounded to 64.
    // In the last case 255 * 255 / 64 is about 1016 and must be held at 255.
    struct Case {
        std::uint32_t argb; // premultiplied, as painted
        int r, g, b, a;     // the picture's bytes
    } cases[] = {
        {0xFF0A141E, 10, 20, 30, 255}, // opaque: only the byte order changes
        {0x00000000, 0, 0, 0, 0},      // clear
        {0x80402000, 128, 64, 0, 128}, // half: divided, rounded to the nearest
        {0x01010101, 255, 255, 255, 1},
        {0x40FF0000, 255, 0, 0, 64}, // a channel above its alpha stays within a byte
    };
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::size(cases), 1);
    // The canvas is one row high, so the words can be indexed directly without regard to the
    // stride.
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(canvas));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        row[i] = cases[i].argb;
    // The words were written behind Cairo's back; it has to be told before the surface is used
    // again.
    cairo_surface_mark_dirty(canvas);
    auto picture = Image::fromSurface(canvas);
    // The canvas is released before any pixel is checked, so the picture must not depend on the
    // caller's reference to it.
    cairo_surface_destroy(canvas);
    ASSERT_TRUE(picture);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Color px = picture->pixelAt(static_cast<int>(i), 0);
        // Rounds instead of truncating, so that a channel stored as 128/255 comes back as 128 even
        // if the product lands just below it.
        const auto byte = [](double c) { return static_cast<int>(std::lround(c * 255)); };
        EXPECT_EQ((std::array{byte(px.red), byte(px.green), byte(px.blue), byte(px.alpha)}),
                  (std::array{cases[i].r, cases[i].g, cases[i].b, cases[i].a}))
            << std::hex << cases[i].argb;
    }
}

TEST_F(ImageTest, APictureOfTooManyPixelsIsRefusedBeforeDecoding) {
    // A small picture from the same generator must load, which shows that the refusal below is due
    // to the dimensions and not to the way the file is built.
    const std::string small = blackAndWhitePng(64, 48);
    auto fine = Image::fromData(small);
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->pixelWidth(), 64);
    EXPECT_EQ(fine->pixelHeight(), 48);

    const std::string huge = blackAndWhitePng(12000, 12000);
    // The encoded data stays under 1 MiB, so its byte count gives no hint of the 144 million
    // pixels it describes.
    ASSERT_LT(huge.size(), 1u << 20);
    fnd::testing::LogCapture log;
    EXPECT_FALSE(Image::fromData(huge));
    EXPECT_TRUE(log.contains("refused a picture of 12000x12000 pixels"));

    const auto path = (std::filesystem::temp_directory_path() / "portico-huge-picture.png").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is read back.
    std::ofstream(path, std::ios::binary) << huge;
    // Without this the message logged for the in-memory picture would satisfy the second check as
    // well.
    log.clear();
    EXPECT_FALSE(Image::fromFile(path));
    EXPECT_TRUE(log.contains("refused a picture of 12000x12000 pixels"));
    std::filesystem::remove(path);
}

TEST_F(ImageTest, ContentModesPlaceTheImage) {
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    const Rect bounds{0, 0, 100, 50};
    const Size image{20, 10};
    // The 20 x 10 image has the same 2:1 shape as the bounds, so fitting and stretching agree
    // here. Centring leaves (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
    const Case cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 50}},  {ContentMode::ScaleAspectFit, {0, 0, 100, 50}},
        {ContentMode::Center, {40, 20, 20, 10}},      {ContentMode::TopLeft, {0, 0, 20, 10}},
        {ContentMode::BottomRight, {80, 40, 20, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageRectForContentMode(c.mode, image, bounds), c.expected);
    // A square image tells the two aspect modes apart. Filling takes the larger factor, 100 / 10 =
    // 10, giving 100 x 100 with y = (50 - 100) / 2 = -25; fitting takes the smaller, 50 / 10 = 5,
    // giving 50 x 50 with x = 25.
    EXPECT_EQ(imageRectForContentMode(ContentMode::ScaleAspectFill, {10, 10}, bounds),
              (Rect{0, -25, 100, 100}));
    EXPECT_EQ(imageRectForContentMode(ContentMode::ScaleAspectFit, {10, 10}, bounds), (Rect{25, 0, 50, 50}));
}

} // namespace
} // namespace portico::ui
