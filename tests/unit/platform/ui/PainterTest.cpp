/*
 * Paints small view trees into bitmaps and samples pixels at places where a drawing mistake would
 * show. Each test builds its own tree, paints it to a PNG file, a snapshot or a bare Cairo canvas,
 * and compares colours at chosen probes. Views are laid out in points while probes read pixels, so
 * a probe's position is the point times the scale. Small tolerances absorb the rounding of 8-bit
 * blending.
 */
#include "UiTestBase.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <filesystem>
#include <functional>

namespace portico::ui {
namespace {

using PainterTest = UiTest;

// Straight (not premultiplied) channels from 0 to 255, kept as int so that they compare and print
// as numbers rather than characters.
struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
// Lets a failed check print the colour that was found.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// Reads a pixel of a PNG back through Cairo (un-premultiplied).
Pixel pixelOf(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // The stride counts bytes, so it is added to the byte pointer before the cast; only then does
    // x index whole 32-bit words. Those words are in native byte order, which is why the shifts
    // below need no swapping.
    std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    int a = px >> 24;
    // Undoes the premultiplication, with a / 2 added to round to the nearest: c = 64 and a = 128
    // give (16320 + 64) / 128 = 128. A clear pixel yields 0 instead of a division by zero.
    auto un = [&](int c) { return a ? (c * 255 + a / 2) / a : 0; };
    return {un((px >> 16) & 0xFF), un((px >> 8) & 0xFF), un(px & 0xFF), a};
}

TEST_F(PainterTest, PngOfASmallTreeHasTheExpectedPixels) {
    // 100 × 80 white root; a red 40 × 40 box at (10,10) with a 4-point blue border; a green box
    // at (60,10) at half alpha; a clipping parent that cuts its child; a progress bar at 25 %.
    auto root = std::make_shared<View>(Rect{0, 0, 100, 80});
    root->setBackgroundColor(Color::whiteColor());
    auto red = std::make_shared<View>(Rect{10, 10, 40, 40});
    red->setBackgroundColor(Color::redColor());
    red->setBorderWidth(4);
    red->setBorderColor(Color::blueColor());
    auto green = std::make_shared<View>(Rect{60, 10, 30, 30});
    green->setBackgroundColor(Color::greenColor());
    green->setAlpha(0.5);
    auto clip = std::make_shared<View>(Rect{60, 50, 20, 20});
    // The child added to this view is 40 x 40 and would reach down to y = 90 in the root; clipping
    // must end it at y = 70. The probe at pixel (125, 150) is point (62.5, 75), below the clip but
    // still above the progress bar at y = 76.
    clip->setClipsToBounds(true);
    auto overflow = std::make_shared<View>(Rect{0, 0, 40, 40});
    overflow->setBackgroundColor(Color::black());
    auto hidden = std::make_shared<View>(Rect{0, 60, 20, 20});
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    auto bar = std::make_shared<ProgressView>(Rect{0, 76, 100, 4});
    // A quarter of 100 points is 25, or 50 pixels at scale 2, so the probe at x = 20 falls on the
    // filled part and the one at x = 150 on the track.
    bar->setProgress(0.25f);
    bar->setProgressTintColor(Color::blueColor());
    bar->setTrackTintColor(Color::redColor());
    root->addSubview(red);
    root->addSubview(green);
    root->addSubview(clip);
    clip->addSubview(overflow);
    root->addSubview(hidden);
    root->addSubview(bar);

    auto path = std::filesystem::path(PORTICO_BINARY_DIR) / "painter-tree.png";
    ASSERT_TRUE(renderPNG(*root, path.string(), 2).ok());
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the surface's status and not by a null pointer, so this
    // has to pass before the pixel data is touched.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 200);
    EXPECT_EQ(cairo_image_surface_get_height(png), 160);
    struct Probe {
        const char* what;
        int x, y; // pixels at scale 2
        Pixel expected;
    };
    // Halve the coordinates to find the point in the tree. Pixel (22, 60) is point (11, 30),
    // within the 4-point border that spans x from 10 to 14. Green at half alpha lets half of the
    // white through in red and blue, hence 128.
    const Probe probes[] = {
        {"background", 2, 2, {255, 255, 255, 255}},
        {"red inside", 60, 60, {255, 0, 0, 255}},
        {"blue border", 22, 60, {0, 0, 255, 255}},
        {"green at half alpha over white", 150, 40, {128, 255, 128, 255}},
        {"clipped child inside its parent", 125, 105, {0, 0, 0, 255}},
        {"clipped child outside its parent", 125, 150, {255, 255, 255, 255}},
        {"hidden view", 10, 130, {255, 255, 255, 255}},
        {"progress filled part", 20, 156, {0, 0, 255, 255}},
        {"progress track", 150, 156, {255, 0, 0, 255}},
    };
    for (const auto& p : probes) {
        Pixel got = pixelOf(png, p.x, p.y);
        // Blended channels may be off by 2, but alpha must be exact: the opaque white root covers
        // the whole picture.
        EXPECT_NEAR(got.r, p.expected.r, 2) << p.what << " " << got;
        EXPECT_NEAR(got.g, p.expected.g, 2) << p.what << " " << got;
        EXPECT_NEAR(got.b, p.expected.b, 2) << p.what << " " << got;
        EXPECT_EQ(got.a, p.expected.a) << p.what;
    }
    cairo_surface_destroy(png);
}

TEST_F(PainterTest, LabelTextAndImageContentModesLandWhereExpected) {
    auto root = std::make_shared<View>(Rect{0, 0, 120, 60});
    root->setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect{0, 0, 120, 30});
    // Full-block characters give solid ink, so a sampled column can't slip between thin strokes.
    label->setText("████");
    label->setFont(Font::systemFont(20));
    label->setTextColor(Color::black());
    label->setTextAlignment(TextAlignment::Right);
    auto image = std::make_shared<ImageView>(Rect{0, 30, 60, 30});
    // Fitting 10 x 10 into 60 x 30 scales by 3, and (60 - 30) / 2 = 15, so the square covers x
    // from 15 to 45. Of the probes below, 30 hits it while 10 and 50 fall in the empty bands
    // beside it.
    image->setImage(Image::filled({10, 10}, Color::redColor()));
    image->setContentMode(ContentMode::ScaleAspectFit); // a 30 × 30 square in the middle
    root->addSubview(label);
    root->addSubview(image);
    auto shot = Painter::snapshot(*root, 1);
    ASSERT_NE(shot, nullptr);
    // Right-aligned text: ink near the right edge, none at the left.
    bool inkRight = false, inkLeft = false;
    // A run of rows is scanned because the height at which the glyphs sit depends on the font; one
    // dark pixel in the column is enough.
    for (int y = 5; y < 25; ++y) {
        inkRight |= shot->pixelAt(110, y).red < 0.5;
        inkLeft |= shot->pixelAt(5, y).red < 0.5;
    }
    EXPECT_TRUE(inkRight);
    EXPECT_FALSE(inkLeft);
    EXPECT_EQ(shot->pixelAt(30, 45), Color::redColor());
    EXPECT_EQ(shot->pixelAt(10, 45), Color::whiteColor());
    EXPECT_EQ(shot->pixelAt(50, 45), Color::whiteColor());
}

// A host may draw a view as a plain colour only when the painter draws nothing else for it: then
// the painter's own content is that colour over the whole bounds and nothing outside.
TEST_F(PainterTest, PlainBackgroundIsExactlyWhatThePainterDrawsOrNothing) {
    const Rect frame{0, 0, 20, 10};
    // Makes a fresh view for each use, so rounding or masking one leaves the others plain.
    auto plain = [&](Color c) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(c);
        return v;
    };
    auto rounded = plain(Color::redColor());
    rounded->setCornerRadius(4);
    auto masked = plain(Color::redColor());
    masked->setMaskPath(std::vector<Point>{{0, 0}, {20, 0}, {0, 10}});
    auto label = std::make_shared<Label>(frame);
    label->setBackgroundColor(Color::redColor());
    auto image = std::make_shared<ImageView>(frame);
    image->setBackgroundColor(Color::redColor());
    auto bar = std::make_shared<ProgressView>(frame);
    bar->setBackgroundColor(Color::redColor());
    // An empty colour means that the view can't be replaced by a plain fill. The label, image view
    // and progress bar are refused although they have been given only a background, and so is a
    // view whose colour is fully clear.
    const struct {
        const char* what;
        std::shared_ptr<View> view;
        std::optional<Color> colour;
    } cases[] = {
        {"a plain view", plain(Color::redColor()), Color::redColor()},
        {"a plain view half transparent", plain(Color::redColor().withAlpha(0.5)),
         Color::redColor().withAlpha(0.5)},
        {"a clear view", plain(Color::clear()), std::nullopt},
        {"rounded corners", rounded, std::nullopt},
        {"a mask", masked, std::nullopt},
        {"a label", label, std::nullopt},
        {"an image view", image, std::nullopt},
        {"a progress bar", bar, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Painter::plainBackground(*c.view), c.colour) << c.what;
        // Views that are not plain have no fill to compare with, so only the answer itself is
        // checked for them.
        if (!c.colour) continue;
        // The painter's content on a canvas a little larger than the view.
        cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 22, 12);
        cairo_t* cr = cairo_create(canvas);
        // The 22 x 12 canvas leaves a margin of one pixel around the 20 x 10 view, and the shift
        // puts the view inside it. Anything painted past the bounds on any side then lands in the
        // margin and is seen.
        cairo_translate(cr, 1, 1);
        Painter::drawContent(cr, *c.view);
        cairo_destroy(cr);
        auto drawn = Image::fromSurface(canvas);
        cairo_surface_destroy(canvas);
        ASSERT_TRUE(drawn);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 22; ++x) {
                // The view covers x from 1 to 20 and y from 1 to 10. In there alpha may differ by
                // the rounding to eight bits; in the margin it must be exactly 0.
                const bool inside = x >= 1 && x < 21 && y >= 1 && y < 11;
                const Color px = drawn->pixelAt(x, y);
                if (inside)
                    EXPECT_NEAR(px.alpha, c.colour->alpha, 0.01) << c.what << " at " << x << "," << y;
                else
                    EXPECT_EQ(px.alpha, 0) << c.what << " at " << x << "," << y;
            }
    }
}

// A view at partial alpha is drawn in a compositing group cut to what it paints; whatever it paints
// beyond its own bounds must still show.
TEST_F(PainterTest, AHalfTransparentViewShowsWhatItPaintsBeyondItsBounds) {
    // Builders work in the fading view's own coordinates while probes are in the root's, so 20 is
    // added to go from one to the other. A box at x = 60, for instance, covers x from 80 to 100 in
    // the root and is probed at 90. The builders capture blueBox by reference and must therefore
    // run within this test.
    struct Case {
        const char* what;
        std::function<void(View& fading)> build; // fading: 40 × 40 at (20, 20) in a 200 × 120 root
        int x, y;                                // a probe outside the fading view, in points
        Pixel expected;                          // its colour at half alpha over white
    };
    auto blueBox = [](Rect frame) {
        auto v = std::make_shared<View>(frame);
        v->setBackgroundColor(Color::blueColor());
        return v;
    };
    const Case cases[] = {
        {"a subview outside the bounds",
         [&](View& f) {
             f.addSubview(blueBox({60, 0, 20, 20}));
         },
         90,
         30,
         {128, 128, 255, 255}},
        {"a subview moved out by its transform",
         [&](View& f) {
             auto v = blueBox({0, 0, 20, 20});
             // The frame alone lies within the fading view; only the translation takes the box
             // out, to x from 120 to 140 in the root. An extent taken from untransformed frames
             // would miss it.
             v->setTransform(AffineTransform::makeTranslation(100, 0));
             f.addSubview(v);
         },
         130,
         30,
         {128, 128, 255, 255}},
        {"a grandchild outside both",
         [&](View& f) {
             auto child = std::make_shared<View>(Rect{0, 0, 10, 10});
             // The box lies outside both its parent and the fading view, so looking at the direct
             // subviews alone would not find it. In the root it covers x from 170 to 180 and y
             // from 80 to 90.
             child->addSubview(blueBox({150, 60, 10, 10}));
             f.addSubview(child);
         },
         175,
         85,
         {128, 128, 255, 255}},
        {"an aspect-fill image wider than its view",
         [&](View& f) {
             auto iv = std::make_shared<ImageView>(Rect{0, 0, 40, 40});
             // The image view itself fits inside the fading view; only its picture spills over.
             // The probe at x = 110 is x = 90 in the view, past its edge at 40 but short of the
             // picture's end at 100.
             iv->setImage(Image::filled({40, 10}, Color::redColor()));
             iv->setContentMode(ContentMode::ScaleAspectFill); // 160 × 40, centred: -60 ... 100
             f.addSubview(iv);
         },
         110,
         40,
         {255, 128, 128, 255}},
        {"the view's shadow",
         [&](View& f) {
             f.setBackgroundColor(Color::redColor());
             f.setShadowColor(Color::black());
             f.setShadowOpacity(1);
             // With no blur the shadow has hard edges and covers y from 70 to 110 in the root,
             // clear of the view that ends at 60. Two layers of 0.8 leave 0.2 * 0.2 = 0.04
             // uncovered; at half alpha the black covers 0.48, and 255 * 0.52 is about 133.
             f.setShadowRadius(0);
             f.setShadowOffset({0, 50}); // two layers of 0.8: 0.96 black, halved
         },
         40,
         95,
         {133, 133, 133, 255}},
    };
    for (const auto& c : cases) {
        // Each case gets a new tree, so nothing added by one builder can colour another's probe.
        auto root = std::make_shared<View>(Rect{0, 0, 200, 120});
        root->setBackgroundColor(Color::whiteColor());
        auto fading = std::make_shared<View>(Rect{20, 20, 40, 40});
        fading->setAlpha(0.5);
        root->addSubview(fading);
        c.build(*fading);
        // Runs at two scales because the group's extent has to hold in pixels as well as in
        // points; the probe is scaled along with the picture.
        for (double scale : {1.0, 2.0}) {
            auto shot = Painter::snapshot(*root, scale);
            ASSERT_NE(shot, nullptr);
            Color got = shot->pixelAt(static_cast<int>(c.x * scale), static_cast<int>(c.y * scale));
            EXPECT_NEAR(got.red * 255, c.expected.r, 3) << c.what << " at scale " << scale;
            EXPECT_NEAR(got.green * 255, c.expected.g, 3) << c.what << " at scale " << scale;
            EXPECT_NEAR(got.blue * 255, c.expected.b, 3) << c.what << " at scale " << scale;
        }
    }
}

// Snapshots of the same size reuse one canvas; each still starts transparent, and a picture already
// taken keeps its pixels.
TEST_F(PainterTest, EachSnapshotStartsFromAClearCanvas) {
    // The red view fills its canvas and is painted first, so any pixels left over from it would
    // show through the mostly empty second picture of the same 100 x 100 pixels.
    auto red = std::make_shared<View>(Rect{0, 0, 50, 50});
    red->setBackgroundColor(Color::redColor());
    auto empty = std::make_shared<View>(Rect{0, 0, 50, 50});
    auto dot = std::make_shared<View>(Rect{40, 40, 10, 10});
    dot->setBackgroundColor(Color::blueColor());
    empty->addSubview(dot);

    auto first = Painter::snapshot(*red, 2);
    auto second = Painter::snapshot(*empty, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pixelAt(10, 10).alpha, 0);
    EXPECT_EQ(second->pixelAt(90, 90), Color::blueColor());
    // The first picture is read only after the second was taken. At (90, 90) the second has a blue
    // dot, so red there proves that the two don't share pixels.
    EXPECT_EQ(first->pixelAt(10, 10), Color::redColor());
    EXPECT_EQ(first->pixelAt(90, 90), Color::redColor());
}

} // namespace
} // namespace portico::ui

namespace portico::ui {
namespace {

// The window and the page are both white, so red can come only from the navigation bar's tint. The
// probes run down the left edge, at x = 5, away from the centre of the bar.
TEST_F(PainterTest, NavigationBarColourReachesUnderTheStatusBar) {
    auto window = std::make_shared<Window>();
    window->setBackgroundColor(Color::whiteColor());
    auto root = std::make_shared<ViewController>();
    root->view()->setBackgroundColor(Color::whiteColor());
    auto nav = NavigationController::create(root);
    nav->navigationBar()->setBarTintColor(Color::redColor());
    root->setTitle("首页");
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto shot = Painter::snapshot(*window, 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pixelAt(5, 10), Color::redColor());    // behind the status bar
    EXPECT_EQ(shot->pixelAt(5, 40), Color::redColor());    // the bar
    EXPECT_EQ(shot->pixelAt(5, 200), Color::whiteColor()); // the page
    // Hiding the bar must also take its colour away from behind the status bar. A picture already
    // taken doesn't follow the views, so a new snapshot is needed to see it.
    nav->setNavigationBarHidden(true);
    shot = Painter::snapshot(*window, 1);
    EXPECT_EQ(shot->pixelAt(5, 10), Color::whiteColor());
}

} // namespace
} // namespace portico::ui
