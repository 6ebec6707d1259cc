// The GTK window host against real GTK under Xvfb: the widget tree follows the view tree (order,
// frames, visibility, removal), the picture shows the views where their frames are, and a text field
// is edited through its real entry.
#include "gtk/WindowHost.h"
#include "gtk/Screenshot.h"
#include "gtk/ViewWidget.h"
#include "helpers/TempFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/MainLoop.h"

#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/NextFrame.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace portico::gtk {
namespace {

using namespace std::chrono_literals;
using support::spinUntil;

std::vector<GtkWidget*> childrenOf(GtkWidget* widget) {
    std::vector<GtkWidget*> out;
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c != nullptr;
         c = gtk_widget_get_next_sibling(c)) {
        out.push_back(c);
    }
    return out;
}

// The view widget showing `view`, searched below `root`.
GtkWidget* widgetOf(GtkWidget* root, const ui::View* view) {
    if (isViewWidget(root) && viewWidgetView(root).get() == view) {
        return root;
    }
    for (GtkWidget* child : childrenOf(root)) {
        if (GtkWidget* found = widgetOf(child, view)) {
            return found;
        }
    }
    return nullptr;
}

std::optional<ui::Rect> boundsIn(GtkWidget* widget, GtkWidget* root) {
    graphene_rect_t r;
    if (!gtk_widget_compute_bounds(widget, root, &r)) {
        return std::nullopt;
    }
    return ui::Rect(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(ui::Color::whiteColor());
        host = std::make_unique<WindowHost>(window);
        host->present();
        ASSERT_TRUE(spinUntil(
            [&] {
                return gtk_widget_get_mapped(GTK_WIDGET(host->gtkWindow())) &&
                       gtk_widget_get_width(GTK_WIDGET(host->gtkWindow())) > 0;
            },
            5s));
    }
    void TearDown() override {
        host.reset();
        window.reset();
    }
    GtkWidget* root() const { return gtk_window_get_child(host->gtkWindow()); }
    // Lets the window lay out and draw what changed.
    void settle() { ASSERT_TRUE(portico::testing::waitForNextFrame(host->gtkWindow())); }

    // The window as drawn now; nullptr when the screenshot failed.
    GdkPixbuf* screenshot() {
        std::string file =
            (std::filesystem::temp_directory_path() / ("host-" + std::to_string(getpid()) + ".png")).string();
        auto result = support::awaitAnswer<fnd::Status>(
            [&](auto done) { saveWindowScreenshotAfterNextFrame(host->gtkWindow(), file, done); }, 5s);
        if (!result || !result->ok()) return nullptr;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        std::filesystem::remove(file);
        return pixbuf;
    }
    static std::vector<int> pixel(GdkPixbuf* pixbuf, int x, int y) {
        const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                          x * gdk_pixbuf_get_n_channels(pixbuf);
        return std::vector<int>{p[0], p[1], p[2]};
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<WindowHost> host;
};

TEST_F(WindowHostTest, WidgetsFollowTheViewTree) {
    auto red = std::make_shared<ui::View>(ui::Rect(10, 100, 100, 50));
    auto blue = std::make_shared<ui::View>(ui::Rect(5, 10, 20, 20));
    auto hidden = std::make_shared<ui::View>(ui::Rect(0, 0, 30, 30));
    auto scaled = std::make_shared<ui::View>(ui::Rect(200, 300, 40, 20));
    red->addSubview(blue);
    hidden->setHidden(true);
    scaled->setTransform(ui::AffineTransform::makeScale(2, 2));
    for (auto& v : {red, hidden, scaled}) {
        window->addSubview(v);
    }
    host->sync();
    settle();

    GtkWidget* redWidget = widgetOf(root(), red.get());
    GtkWidget* blueWidget = widgetOf(root(), blue.get());
    GtkWidget* hiddenWidget = widgetOf(root(), hidden.get());
    GtkWidget* scaledWidget = widgetOf(root(), scaled.get());
    ASSERT_TRUE(redWidget && blueWidget && hiddenWidget && scaledWidget);
    EXPECT_EQ(gtk_widget_get_parent(blueWidget), redWidget);
    EXPECT_FALSE(gtk_widget_get_visible(hiddenWidget));

    // Frames, nested ones in window coordinates, a transform about the centre.
    struct Case {
        GtkWidget* widget;
        ui::Rect expected;
    };
    for (const Case& c : {Case{redWidget, {10, 100, 100, 50}}, Case{blueWidget, {15, 110, 20, 20}},
                          Case{scaledWidget, {180, 290, 80, 40}}}) {
        auto bounds = boundsIn(c.widget, root());
        ASSERT_TRUE(bounds.has_value());
        EXPECT_EQ(*bounds, c.expected) << ui::toString(*bounds);
    }

    // Z-order and removal follow the model.
    window->bringSubviewToFront(red);
    hidden->removeFromSuperview();
    host->sync();
    auto order = childrenOf(root());
    ASSERT_EQ(order.size(), 2U);
    EXPECT_EQ(order[0], scaledWidget);
    EXPECT_EQ(order[1], redWidget);

    // A view that moves to another superview takes its widget along.
    scaled->addSubview(blue);
    host->sync();
    EXPECT_EQ(gtk_widget_get_parent(widgetOf(root(), blue.get())), widgetOf(root(), scaled.get()));
}

TEST_F(WindowHostTest, ScreenshotShowsViewsAtTheirFrames) {
    auto red = std::make_shared<ui::View>(ui::Rect(10, 100, 100, 50));
    red->setBackgroundColor(ui::Color::redColor());
    auto blue = std::make_shared<ui::View>(ui::Rect(5, 10, 20, 20));
    blue->setBackgroundColor(ui::Color::blueColor());
    red->addSubview(blue);
    auto faded = std::make_shared<ui::View>(ui::Rect(200, 100, 50, 50));
    faded->setBackgroundColor(ui::Color::black());
    faded->setAlpha(0.5);
    // A clipping view with rounded corners cuts its subview's corners.
    auto rounded = std::make_shared<ui::View>(ui::Rect(260, 300, 80, 80));
    rounded->setClipsToBounds(true);
    rounded->setCornerRadius(20);
    auto filling = std::make_shared<ui::View>(ui::Rect(0, 0, 80, 80));
    filling->setBackgroundColor(ui::Color::redColor());
    rounded->addSubview(filling);
    for (auto& v : {red, faded, rounded}) {
        window->addSubview(v);
    }
    host->sync();
    settle();

    GdkPixbuf* pixbuf = screenshot();
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 375);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 667);
    auto pixel = [&](int x, int y) { return WindowHostTest::pixel(pixbuf, x, y); };
    EXPECT_EQ(pixel(80, 130), (std::vector<int>{255, 0, 0}));      // the red view
    EXPECT_EQ(pixel(20, 115), (std::vector<int>{0, 0, 255}));      // its blue subview
    EXPECT_EQ(pixel(5, 95), (std::vector<int>{255, 255, 255}));    // the window outside them
    EXPECT_EQ(pixel(300, 340), (std::vector<int>{255, 0, 0}));     // inside the rounded view
    EXPECT_EQ(pixel(262, 302), (std::vector<int>{255, 255, 255})); // its cut corner
    auto grey = pixel(225, 125);                                   // black at half alpha on white
    for (int c : grey) {
        EXPECT_NEAR(c, 128, 3);
    }
    g_object_unref(pixbuf);
}

// A layer border shows in the window as the headless painter draws it: over the view's subviews,
// following its rounded corners, on a text field's entry too.
TEST_F(WindowHostTest, BordersShowOverSubviewsAsThePainterDrawsThem) {
    auto card = std::make_shared<ui::View>(ui::Rect(20, 100, 200, 100));
    card->setBackgroundColor(ui::Color::whiteColor());
    card->setBorderWidth(4);
    card->setBorderColor(ui::Color::rgb255(0, 160, 0, 1));
    card->setCornerRadius(16);
    auto filling = std::make_shared<ui::View>(ui::Rect(0, 0, 200, 100));
    filling->setBackgroundColor(ui::Color::blueColor());
    card->addSubview(filling);
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 300, 200, 40));
    field->setBorderWidth(3);
    field->setBorderColor(ui::Color::redColor());
    window->addSubview(card);
    window->addSubview(field);
    host->sync();
    settle();

    GdkPixbuf* pixbuf = screenshot();
    ASSERT_NE(pixbuf, nullptr);
    auto headless = ui::Painter::snapshot(*window, 1);
    ASSERT_TRUE(headless);
    auto drawn = [&](int x, int y) {
        const ui::Color c = headless->pixelAt(x, y);
        return std::vector<int>{static_cast<int>(std::lround(c.red * 255)),
                                static_cast<int>(std::lround(c.green * 255)),
                                static_cast<int>(std::lround(c.blue * 255))};
    };
    struct Point {
        const char* what;
        int x, y;
        std::vector<int> colour;
    };
    const Point points[] = {
        {"the card's left border, over the subview", 21, 150, {0, 160, 0}},
        {"its top border", 120, 101, {0, 160, 0}},
        {"its subview inside the border", 120, 150, {0, 0, 255}},
        {"the field's border", 21, 320, {255, 0, 0}},
    };
    for (const auto& p : points) {
        EXPECT_EQ(pixel(pixbuf, p.x, p.y), p.colour) << p.what;
        EXPECT_EQ(drawn(p.x, p.y), p.colour) << p.what << ", headless";
    }
    g_object_unref(pixbuf);
}

// Each kind of node of a picture, counted down its tree.
void countNodes(GskRenderNode* node, std::map<GskRenderNodeType, int>& counts) {
    if (node == nullptr) return;
    const GskRenderNodeType type = gsk_render_node_get_node_type(node);
    ++counts[type];
    switch (type) {
    case GSK_CONTAINER_NODE:
        for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i)
            countNodes(gsk_container_node_get_child(node, i), counts);
        break;
    case GSK_TRANSFORM_NODE:
        countNodes(gsk_transform_node_get_child(node), counts);
        break;
    case GSK_OPACITY_NODE:
        countNodes(gsk_opacity_node_get_child(node), counts);
        break;
    case GSK_CLIP_NODE:
        countNodes(gsk_clip_node_get_child(node), counts);
        break;
    case GSK_ROUNDED_CLIP_NODE:
        countNodes(gsk_rounded_clip_node_get_child(node), counts);
        break;
    case GSK_DEBUG_NODE:
        countNodes(gsk_debug_node_get_child(node), counts);
        break;
    default:
        break;
    }
}

// GTK's GL renderer keeps a Cairo node's picture under the node's address after the node is gone,
// and a software-drawn web page makes a new Cairo node at every frame: a view whose drawing came as
// a Cairo node at a reused address showed a shrunken copy of the page (the privacy card and the
// floating button did, now and then, on a loaded machine). What the views draw reaches GTK as
// textures, with their text, borders and pictures as before.
TEST_F(WindowHostTest, ViewsReachGtkAsTexturesNeverAsCairoNodes) {
    auto card = std::make_shared<ui::View>(ui::Rect(20, 100, 200, 100));
    card->setBackgroundColor(ui::Color::whiteColor());
    card->setBorderWidth(2);
    card->setBorderColor(ui::Color::rgb255(0, 160, 0, 1));
    card->setCornerRadius(8);
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 10, 180, 30));
    label->setText("隐私政策 Privacy");
    card->addSubview(label);
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(20, 300, 50, 50));
    picture->setImage(ui::Image::filled({8, 8}, ui::Color::rgb255(0xF5, 0x7C, 0x00, 1)));
    window->addSubview(card);
    window->addSubview(picture);
    host->sync();
    settle();

    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(root());
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), gtk_widget_get_width(root()),
                           gtk_widget_get_height(root()));
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    std::map<GskRenderNodeType, int> counts;
    countNodes(node, counts);
    if (node != nullptr) gsk_render_node_unref(node);
    EXPECT_EQ(counts[GSK_CAIRO_NODE], 0);
    EXPECT_GE(counts[GSK_TEXTURE_NODE], 4); // the card, its border, the label and the picture

    GdkPixbuf* pixbuf = screenshot();
    ASSERT_NE(pixbuf, nullptr);
    EXPECT_EQ(pixel(pixbuf, 45, 325), (std::vector<int>{0xF5, 0x7C, 0x00}));
    EXPECT_EQ(pixel(pixbuf, 21, 150), (std::vector<int>{0, 160, 0}));
    EXPECT_EQ(pixel(pixbuf, 200, 180), (std::vector<int>{255, 255, 255}));
    g_object_unref(pixbuf);
}

// A transformed view (the main screen slid aside by the side menu, a turned icon, a shear) shows at
// its place with GTK's GL renderer, which draws the window here, and with its Cairo renderer, which
// draws the windows where OpenGL runs in software: Cairo painted a transform given as a general
// matrix as a pink box.
TEST_F(WindowHostTest, TransformedViewsShowWithBothOfGtksRenderers) {
    struct Case {
        const char* what;
        ui::Rect frame;
        ui::AffineTransform transform;
        ui::Point inside;  // red only with the transform
        ui::Point outside; // red only without it
    };
    const std::vector<Case> cases = {
        {"slid aside and scaled",
         {100, 100, 100, 100},
         ui::AffineTransform::makeTranslation(50, 0).scale(0.5, 0.5),
         {215, 160},
         {160, 150}},
        {"turned", {100, 250, 100, 100}, ui::AffineTransform::makeRotation(G_PI / 4), {150, 235}, {105, 255}},
        {"sheared", {100, 450, 100, 100}, ui::AffineTransform{1, 0, 0.5, 1, 0, 0}, {215, 540}, {105, 540}},
    };
    for (const Case& c : cases) {
        auto view = std::make_shared<ui::View>(c.frame);
        view->setBackgroundColor(ui::Color::redColor());
        view->setTransform(c.transform);
        window->addSubview(view);
    }
    host->sync();
    settle();

    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(root());
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), 375, 667);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    ASSERT_NE(node, nullptr);
    GskRenderer* cairo = gsk_cairo_renderer_new();
    ASSERT_TRUE(gsk_renderer_realize(cairo, nullptr, nullptr));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, 375, 667);
    GdkTexture* drawn = gsk_renderer_render_texture(cairo, node, &viewport);
    gsk_renderer_unrealize(cairo);
    g_object_unref(cairo);
    gsk_render_node_unref(node);
    g_autoptr(GBytes) png = gdk_texture_save_to_png_bytes(drawn);
    g_object_unref(drawn);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(png);
    GdkPixbuf* byCairo = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    ASSERT_NE(byCairo, nullptr);
    GdkPixbuf* byWindow = screenshot();
    ASSERT_NE(byWindow, nullptr);

    const std::vector<int> red{255, 0, 0}, white{255, 255, 255};
    for (const Case& c : cases) {
        for (auto [picture, renderer] : {std::pair{byWindow, "the window's"}, std::pair{byCairo, "Cairo"}}) {
            const int x = static_cast<int>(c.inside.x), y = static_cast<int>(c.inside.y);
            EXPECT_EQ(pixel(picture, x, y), red) << c.what << ", " << renderer;
            EXPECT_EQ(pixel(picture, static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), white)
                << c.what << ", " << renderer;
        }
    }
    g_object_unref(byCairo);
    g_object_unref(byWindow);
}

// Views are drawn again only when they change: a change after the first picture must still show,
// including one a view inherits (the tint of its superview), while unchanged views stay drawn.
TEST_F(WindowHostTest, ChangesAfterTheFirstPictureShowAndUnchangedViewsStay) {
    auto box = std::make_shared<ui::View>(ui::Rect(10, 100, 100, 50));
    box->setBackgroundColor(ui::Color::redColor());
    auto still = std::make_shared<ui::View>(ui::Rect(200, 100, 50, 50));
    still->setBackgroundColor(ui::Color::blueColor());
    auto tinted = std::make_shared<ui::View>(ui::Rect(10, 300, 200, 20));
    tinted->setTintColor(ui::Color::redColor());
    auto bar = std::make_shared<ui::ProgressView>(ui::Rect(0, 5, 200, 10));
    bar->setProgress(1);
    tinted->addSubview(bar);
    // A view wholly covered by an opaque subview: its own background shows once the cover goes.
    auto covered = std::make_shared<ui::View>(ui::Rect(200, 400, 50, 50));
    covered->setBackgroundColor(ui::Color::greenColor());
    auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, 50, 50));
    cover->setBackgroundColor(ui::Color::blueColor());
    covered->addSubview(cover);
    for (auto& v : {box, still, tinted, covered}) {
        window->addSubview(v);
    }
    host->sync();
    settle();
    GdkPixbuf* before = screenshot();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(pixel(before, 50, 120), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(before, 100, 310), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(before, 225, 425), (std::vector<int>{0, 0, 255}));
    g_object_unref(before);

    box->setBackgroundColor(ui::Color::greenColor());
    tinted->setTintColor(ui::Color::blueColor());
    cover->setAlpha(0.5);
    settle();
    GdkPixbuf* after = screenshot();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(pixel(after, 50, 120), (std::vector<int>{0, 255, 0}));  // the changed view
    EXPECT_EQ(pixel(after, 100, 310), (std::vector<int>{0, 0, 255})); // the inherited tint
    EXPECT_EQ(pixel(after, 220, 120), (std::vector<int>{0, 0, 255})); // the view that did not change
    auto mixed = pixel(after, 225, 425);                              // half blue over the green it covered
    EXPECT_NEAR(mixed[0], 0, 2);
    EXPECT_NEAR(mixed[1], 128, 3);
    EXPECT_NEAR(mixed[2], 128, 3);
    g_object_unref(after);
    cover->setHidden(true);
    settle();
    GdkPixbuf* uncovered = screenshot();
    ASSERT_NE(uncovered, nullptr);
    EXPECT_EQ(pixel(uncovered, 225, 425), (std::vector<int>{0, 255, 0}));
    g_object_unref(uncovered);
}

// A view shown by a real widget, for a provider of the test's own.
class NativeSlot : public ui::View {
public:
    using ui::View::View;
    bool isNativeWidget() const override { return true; }
};

// Making a real widget may set off a change that asks for the widgets again while they are being
// brought in line (a view added to a part of the tree already done, and a sync asked for): that
// request is honoured before sync() returns, not dropped until some later change.
TEST_F(WindowHostTest, SyncAskedForDuringASyncRunsBeforeItReturns) {
    auto done = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 300));
    auto slot = std::make_shared<NativeSlot>(ui::Rect(0, 300, 100, 40));
    auto late = std::make_shared<ui::View>(ui::Rect(0, 100, 100, 40));
    GtkWidget* label = gtk_label_new("native");
    g_object_ref_sink(label);
    window->addSubview(done);
    window->addSubview(slot);
    host->addNativeWidgetProvider([&](ui::View& view) -> GtkWidget* {
        if (&view != slot.get()) return nullptr;
        if (!late->superview()) {
            done->addSubview(late);
            host->sync();
        }
        return label;
    }); // brings the widgets in line at once
    // No turn of the main loop in between: the window's own display request has not run yet.
    EXPECT_NE(widgetOf(root(), slot.get()), nullptr);
    EXPECT_NE(widgetOf(root(), late.get()), nullptr);
    host.reset();
    g_object_unref(label);
}

TEST_F(WindowHostTest, PointerEventsBecomeTouchesOfTheViewUnderThem) {
    portico::testing::FakePointer pointer;
    if (!pointer.usable()) {
        GTEST_SKIP() << "no X display with XTest";
    }
    auto target = std::make_shared<ui::View>(ui::Rect(40, 100, 200, 200));
    auto below = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 667));
    struct Seen {
        ui::TouchPhase phase;
        ui::Point location;
    };
    std::vector<Seen> seen;
    int belowTouches = 0;
    target->onTouch = [&](ui::View& view, const ui::Touches& touches, ui::TouchPhase phase) {
        seen.push_back({phase, touches.front().locationInView(&view)});
    };
    below->onTouch = [&](ui::View&, const ui::Touches&, ui::TouchPhase) { ++belowTouches; };
    window->addSubview(below);
    window->addSubview(target);
    host->sync();
    settle();

    GtkWindow* gtkWindow = host->gtkWindow();
    ASSERT_TRUE(pointer.moveTo(gtkWindow, 50, 120));
    ASSERT_TRUE(pointer.button(true));
    ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }, 3s));
    ASSERT_TRUE(pointer.moveTo(gtkWindow, 70, 150));
    ASSERT_TRUE(spinUntil([&] { return seen.size() >= 2; }, 3s));
    ASSERT_TRUE(pointer.button(false));
    ASSERT_TRUE(spinUntil([&] { return seen.back().phase == ui::TouchPhase::Ended; }, 3s));

    EXPECT_EQ(seen.front().phase, ui::TouchPhase::Began);
    EXPECT_EQ(seen.front().location, (ui::Point{10, 20}));
    EXPECT_EQ(seen[1].phase, ui::TouchPhase::Moved);
    EXPECT_EQ(seen.back().location, (ui::Point{30, 50}));
    EXPECT_EQ(belowTouches, 0);
}

class RecordingDelegate : public ui::TextFieldDelegate {
public:
    bool shouldChangeCharacters(ui::TextField&, ui::TextRange range, const std::string& text) override {
        changes.push_back({range, text});
        return allow;
    }
    struct Change {
        ui::TextRange range;
        std::string text;
    };
    std::vector<Change> changes;
    bool allow = true;
};

TEST_F(WindowHostTest, TextFieldIsEditedThroughItsEntry) {
    auto field = std::make_shared<ui::TextField>(ui::Rect(20, 200, 300, 40));
    auto delegate = std::make_shared<RecordingDelegate>();
    field->delegate = delegate;
    field->setText("你好");
    window->addSubview(field);
    host->sync();

    GtkWidget* fieldWidget = widgetOf(root(), field.get());
    ASSERT_NE(fieldWidget, nullptr);
    GtkWidget* entry = viewWidgetNativeChild(fieldWidget);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(GTK_IS_TEXT(entry));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "你好");

    // Typing after a character outside the BMP: the field hears UTF-16 positions.
    int position = 2;
    gtk_editable_insert_text(GTK_EDITABLE(entry), "😀", -1, &position);
    position = 3;
    gtk_editable_insert_text(GTK_EDITABLE(entry), "x", -1, &position);
    EXPECT_EQ(field->text(), "你好😀x");
    ASSERT_EQ(delegate->changes.size(), 2U);
    EXPECT_EQ(delegate->changes[0].range, (ui::TextRange{2, 0}));
    EXPECT_EQ(delegate->changes[1].range, (ui::TextRange{4, 0}));

    // A change the delegate refuses is not made in the entry either.
    delegate->allow = false;
    gtk_editable_delete_text(GTK_EDITABLE(entry), 0, 1);
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "你好😀x");
    EXPECT_EQ(field->text(), "你好😀x");
    EXPECT_EQ(delegate->changes.back().range, (ui::TextRange{0, 1}));

    // Text set by code reaches the entry without asking the delegate.
    const auto asked = delegate->changes.size();
    field->setText("changed");
    host->sync();
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(entry)), "changed");
    EXPECT_EQ(delegate->changes.size(), asked);

    // Focus follows the first responder both ways.
    field->becomeFirstResponder();
    host->sync();
    EXPECT_TRUE(gtk_widget_is_focus(entry));
    field->resignFirstResponder();
    host->sync();
    EXPECT_FALSE(gtk_widget_is_focus(entry));
    gtk_widget_grab_focus(entry);
    EXPECT_TRUE(spinUntil([&] { return field->isFirstResponder(); }, 2s));
}

} // namespace
} // namespace portico::gtk

namespace portico::gtk {
namespace {

// The X11 calls of GDK's own library, declared here: the X headers' macros clash with our names.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);
extern "C" void* gdk_x11_display_get_xdisplay(GdkDisplay* display);

// What a window manager does to a window it minimises (ICCCM iconic state: the window is unmapped
// while the program still shows it), and to one it restores; there is no window manager under Xvfb.
class IconicState {
public:
    explicit IconicState(GtkWindow* window) : m_window(window) {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (m_x11 == nullptr) return;
        m_unmap = reinterpret_cast<Call>(dlsym(m_x11, "XUnmapWindow"));
        m_map = reinterpret_cast<Call>(dlsym(m_x11, "XMapWindow"));
        m_flush = reinterpret_cast<Flush>(dlsym(m_x11, "XFlush"));
    }
    ~IconicState() {
        if (m_x11 != nullptr) dlclose(m_x11);
    }
    bool usable() const {
        GdkDisplay* display = gdk_display_get_default();
        return m_unmap && m_map && m_flush && display != nullptr &&
               std::string(G_OBJECT_TYPE_NAME(display)) == "GdkX11Display";
    }
    void minimise() { send(m_unmap); }
    void restore() { send(m_map); }

private:
    using Call = int (*)(void*, unsigned long);
    using Flush = int (*)(void*);
    void send(Call call) {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_window));
        void* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        call(display, gdk_x11_surface_get_xid(surface));
        m_flush(display);
    }
    GtkWindow* m_window;
    void* m_x11 = nullptr;
    Call m_unmap = nullptr;
    Call m_map = nullptr;
    Flush m_flush = nullptr;
};

// A hidden or minimised window is the application in the background; shown or restored, it comes
// back to the foreground and is active again.
TEST_F(WindowHostTest, AHiddenOrMinimisedWindowIsTheBackground) {
    auto& application = ui::Application::sharedApplication();
    application.becomeActive();
    std::vector<std::string> posted;
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto background = center.addObserver(ui::kApplicationDidEnterBackgroundNotification,
                                         [&](const fnd::Notification&) { posted.push_back("background"); });
    auto foreground = center.addObserver(ui::kApplicationWillEnterForegroundNotification,
                                         [&](const fnd::Notification&) { posted.push_back("foreground"); });
    IconicState iconic(host->gtkWindow());
    ASSERT_TRUE(iconic.usable());
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::function<void()> comeBack;
    };
    const std::vector<Case> cases = {
        {"hidden", [&] { gtk_widget_set_visible(GTK_WIDGET(host->gtkWindow()), FALSE); },
         [&] { host->present(); }},
        {"minimised", [&] { iconic.minimise(); }, [&] { iconic.restore(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        posted.clear();
        c.leave();
        EXPECT_TRUE(spinUntil(
            [&] { return application.applicationState() == ui::ApplicationState::Background; }, 5s));
        c.comeBack();
        EXPECT_TRUE(
            spinUntil([&] { return application.applicationState() == ui::ApplicationState::Active; }, 5s));
        EXPECT_EQ(posted, (std::vector<std::string>{"background", "foreground"}));
    }
}

} // namespace
} // namespace portico::gtk

namespace portico::gtk {
namespace {

// The window bears the customer's application name and icon from the bundle; without them, the
// program's own name.
TEST(WindowHostNameTest, TheWindowShowsTheApplicationsNameAndIcon) {
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));
    const std::string bundle = portico::testing::makeTempFolder("host-name");
    ASSERT_TRUE(fnd::writeFileAtomically(bundle + "/Info.plist",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                         "<dict><key>CFBundleName</key><string>Shop</string>"
                                         "<key>CFBundleDisplayName</key><string>好店</string></dict></plist>")
                    .ok());
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 60, 60);
    gdk_pixbuf_fill(icon, 0x1e88e5ff);
    ASSERT_TRUE(gdk_pixbuf_save(icon, (bundle + "/AppIcon60x60.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(icon);
    struct Case {
        const char* what;
        std::string bundle;
        std::string title;
        std::string iconName;
    };
    const std::vector<Case> cases = {
        {"the customer's bundle", bundle, "好店", "AppIcon60x60"},
        {"a bundle without name or icon", bundle + "/none", "Portico", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::Bundle::setMain(c.bundle);
        WindowHost host(std::make_shared<ui::Window>());
        EXPECT_EQ(gtk_window_get_title(host.gtkWindow()), c.title);
        const char* iconName = gtk_window_get_icon_name(host.gtkWindow());
        EXPECT_EQ(iconName != nullptr ? iconName : "", c.iconName);
        if (!c.iconName.empty()) {
            // The icon the window shows is the bundle's own picture.
            g_autoptr(GtkIconPaintable) shown = gtk_icon_theme_lookup_icon(
                gtk_icon_theme_get_for_display(gdk_display_get_default()), c.iconName.c_str(), nullptr, 60, 1,
                GTK_TEXT_DIR_NONE, GtkIconLookupFlags(0));
            g_autoptr(GFile) file = shown != nullptr ? gtk_icon_paintable_get_file(shown) : nullptr;
            g_autofree char* path = file != nullptr ? g_file_get_path(file) : nullptr;
            EXPECT_EQ(path != nullptr ? std::string(path) : std::string(), c.bundle + "/AppIcon60x60.png");
        }
    }
    fnd::Bundle::resetMain();
    std::filesystem::remove_all(bundle);
}

} // namespace
} // namespace portico::gtk
