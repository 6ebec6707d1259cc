/*
 * Checks that image sizes can be read from a few header bytes, from a ranged download or from a
 * whole file, and that thumbnails, tints, alpha and saved files come out as expected. The probes
 * get hand-built byte strings, and the download test gets a local server whose routes differ in
 * how they answer. The drawing tests first set the main screen, which is shared state, because its
 * scale decides how many pixels a size in points becomes. Failures show as a zero size or a null
 * image.
 */
#include "core/helpers/ImageHelpers.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Screen.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace portico {
namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error, and appends them
// one by one so that zero bytes are kept.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int v : list)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string pngOf(int w, int h) {
    auto image =
        ui::Image::filled(ui::Size{static_cast<double>(w), static_cast<double>(h)}, ui::Color::redColor());
    auto png = image->pngData();
    return std::string(png.begin(), png.end());
}

TEST(ImageProbeTest, PngAndGifProbesNeedTheirExactBytes) {
    // Width and height are four bytes each, high byte first: 00 00 01 2C is 300 and 00 00 00 C8 is
    // 200. One byte fewer gives a zero size.
    EXPECT_EQ(getPNGImageSize(bytes({0, 0, 1, 0x2C, 0, 0, 0, 0xC8})), (ui::Size{300, 200}));
    EXPECT_EQ(getPNGImageSize(bytes({0, 0, 1, 0x2C, 0, 0, 0})), ui::Size{});
    EXPECT_EQ(getPNGImageSize(pngOf(3, 2)), ui::Size{}); // a whole file is not the ranged answer
    // GIF stores two bytes per side, low byte first, so 2C 01 is 0x012C = 300 and C8 00 is 200.
    EXPECT_EQ(getGIFImageSize(bytes({0x2C, 1, 0xC8, 0})), (ui::Size{300, 200}));
    EXPECT_EQ(getGIFImageSize(bytes({0x2C, 1, 0xC8})), ui::Size{});
}

TEST(ImageProbeTest, JpegProbeNeverReadsPastItsBytes) {
    // Builds a zero-filled string and sets just the listed offsets; each offset must be below
    // size, as s[at] does no check.
    auto withAt = [](std::size_t size, std::initializer_list<std::pair<std::size_t, int>> set) {
        std::string s(size, '\0');
        for (auto [at, v] : set)
            s[at] = static_cast<char>(v);
        return s;
    };
    struct Case {
        const char* name;
        std::string data;
        ui::Size want;
    };
    // Height comes before width, high byte first. With one table they sit at 94 to 97: 01 00 is
    // 256 and 02 00 is 512, hence {512, 256}. A second 0xDB at byte 90 moves them to 163 to 166,
    // where 00 10 and 00 20 give {32, 16}. A first byte of 0x80 would make the side negative as a
    // signed 16-bit number, so the result is a zero size.
    const Case cases[] = {
        {"88 bytes", withAt(88, {}), {}},
        {"89 bytes: size bytes missing", withAt(89, {{88, 1}}), {}},
        {"96 bytes: width cut", withAt(96, {{94, 1}, {95, 0}}), {}},
        {"98 bytes", withAt(98, {{94, 0x01}, {95, 0x00}, {96, 0x02}, {97, 0x00}}), {512, 256}},
        {"210 bytes, one table",
         withAt(210, {{21, 0xDB}, {94, 0x01}, {95, 0x00}, {96, 0x02}, {97, 0x00}}),
         {512, 256}},
        {"210 bytes, two tables",
         withAt(210, {{21, 0xDB}, {90, 0xDB}, {163, 0x00}, {164, 0x10}, {165, 0x00}, {166, 0x20}}),
         {32, 16}},
        {"210 bytes, unknown layout", withAt(210, {{21, 0x00}, {94, 1}, {96, 2}}), {}},
        {"negative side", withAt(98, {{94, 0x80}, {95, 0x00}, {96, 0x02}, {97, 0x00}}), {}},
        {"empty", std::string(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getJPGImageSize(c.data), c.want) << c.name;
}

TEST(ImageSizeByAddressTest, RangedProbeThenWholeImage) {
    support::LoopbackServer server;
    const std::string png = pngOf(40, 30);
    server.serve("/a.png", png, "image/png");
    // A server that ignores "Range" sends the whole file.
    server.server().Get("/full.PNG", [png](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_header("Content-Type", "image/png");
        res.body = png;
    });
    // More than 210 bytes without a JPEG layout at byte 21: decoded whole.
    std::vector<std::uint8_t> noise(40 * 30 * 4);
    // Varied bytes keep the PNG from compressing to almost nothing, as a single colour would; the
    // check below confirms it stays above 210 bytes.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 7919) % 251);
    auto noisy = ui::Image::fromRGBA(40, 30, noise)->pngData();
    ASSERT_GT(noisy.size(), 210u);
    // The name says JPEG but the content is PNG, so the right size can only come from decoding the
    // file, not from the JPEG layout.
    server.serve("/photo.jpg", std::string(noisy.begin(), noisy.end()), "image/png");
    ASSERT_TRUE(server.start());
    EXPECT_EQ(getImageSizeWithURL(server.url("/a.png")), (ui::Size{40, 30}));
    // An upper-case extension and a query after it must not hide the image type.
    EXPECT_EQ(getImageSizeWithURL(server.url("/full.PNG?x=1")), (ui::Size{40, 30}));
    EXPECT_EQ(getImageSizeWithURL(server.url("/photo.jpg")), (ui::Size{40, 30}));
    EXPECT_EQ(getImageSizeWithURL(server.url("/missing.png")), ui::Size{});
    EXPECT_EQ(getImageSizeWithURL("file:///etc/hostname"), ui::Size{});
}

class ImageHelpersTest : public portico::testing::PorticoTest {};

TEST_F(ImageHelpersTest, ThumbnailTintAndData) {
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8())); // scale 2
    const std::string png = pngOf(400, 200);
    // 50 points at scale 2 allow 100 pixels, so 400 x 200 shrinks by four to 100 x 50.
    auto thumb = getThumImgOfImgIOWithData(png, 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), 100);
    EXPECT_EQ(thumb->pixelHeight(), 50);
    EXPECT_DOUBLE_EQ(thumb->scale(), 2.0);
    auto small = getThumImgOfImgIOWithData(pngOf(20, 10), 50); // never enlarged
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 20);
    EXPECT_FALSE(getThumImgOfImgIOWithData(png, 0));
    EXPECT_FALSE(getThumImgOfImgIOWithData("", 50));
    EXPECT_FALSE(getThumImgOfImgIOWithData("not an image", 50));

    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0};
    auto image = ui::Image::fromRGBA(2, 1, rgba);
    auto tinted = imageWithTintColor(image, ui::Color::blueColor());
    ASSERT_TRUE(tinted);
    // The tint replaces the colour of the opaque pixel and leaves the transparent one transparent.
    EXPECT_EQ(tinted->pixelAt(0, 0), ui::Color::blueColor());
    EXPECT_DOUBLE_EQ(tinted->pixelAt(1, 0).alpha, 0.0);

    auto jpeg = data(*ui::Image::filled(ui::Size{4, 4}, ui::Color::whiteColor()));
    // Stops the test before the indexing below could read past the end of a short result.
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF); // JPEG first
    EXPECT_EQ(jpeg[1], 0xD8);
}

// The bars' background images: the image at its size in points and the screen's scale, with the alpha
// multiplied in (kept out of 0...1, not a number drawn as nothing).
TEST_F(ImageHelpersTest, AlphaIsAppliedAtTheScreensScale) {
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8())); // scale 2
    EXPECT_FALSE(imageByApplyingAlpha(0.5, nullptr));
    // Two pixels at the screen's scale: opaque red and fully transparent.
    auto image = ui::Image::fromRGBA(2, 1, {255, 0, 0, 255, 0, 0, 0, 0}, 2.0);
    struct Case {
        double alpha;
        double drawnAlpha;
    };
    // 0.5 of 255 is 127.5, drawn as about 128; 2 is held to 1, while -1 and NaN both end at 0.
    for (const Case c :
         {Case{0.5, 128 / 255.0}, Case{1, 1}, Case{2, 1}, Case{0, 0}, Case{-1, 0}, Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.alpha);
        auto drawn = imageByApplyingAlpha(c.alpha, image);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->pixelWidth(), 2);
        EXPECT_EQ(drawn->pixelHeight(), 1);
        EXPECT_DOUBLE_EQ(drawn->scale(), 2.0);
        // One 8-bit step of tolerance, since rounding may fall either way.
        EXPECT_NEAR(drawn->pixelAt(0, 0).alpha, c.drawnAlpha, 1 / 255.0);
        // Alpha must not darken the colour, but a pixel drawn with zero alpha has no colour left
        // to compare.
        if (c.drawnAlpha > 0) {
            EXPECT_NEAR(drawn->pixelAt(0, 0).red, 1.0, 1 / 255.0);
        }
        EXPECT_DOUBLE_EQ(drawn->pixelAt(1, 0).alpha, 0.0);
    }
    // An image of another scale is redrawn at the screen's: same size in points, twice the pixels.
    auto single = ui::Image::filled(ui::Size{3, 2}, ui::Color::redColor(), 1.0);
    auto drawn = imageByApplyingAlpha(0.5, single);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->size(), (ui::Size{3, 2}));
    EXPECT_EQ(drawn->pixelWidth(), 6);
    EXPECT_EQ(drawn->pixelHeight(), 4);
    // Pixel (3, 2) lies outside the original 3 x 2 grid, so this shows that the image was scaled
    // up to fill the larger one.
    EXPECT_NEAR(drawn->pixelAt(3, 2).alpha, 128 / 255.0, 1 / 255.0);
}

TEST_F(ImageHelpersTest, SavedImagesStayInCaches) {
    const auto home =
        std::filesystem::temp_directory_path() / ("portico-imageio-" + std::to_string(::getpid()));
    fnd::Paths::setHome(home.string());
    auto image = ui::Image::filled(ui::Size{4, 4}, ui::Color::redColor());
    ImageIOSave::writeImage(*image, "user01");
    ImageIOSave::writeImage(*image, "../../escape");
    ImageIOSave::writeImage(*image, "..");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::caches()) / "user01"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::caches()) / "escape"));
    // Two steps up from the caches folder would leave it, so both home and its parent are searched
    // for a stray file.
    EXPECT_FALSE(std::filesystem::exists(home / "escape"));
    EXPECT_FALSE(std::filesystem::exists(home.parent_path() / "escape"));
    // Reached even when a check above fails, because EXPECT, unlike ASSERT, does not leave the
    // test.
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace portico
