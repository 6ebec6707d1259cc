// The photo browser: fitting and centring a picture, zoom, paging labels and titles, the loading ring
// and retry, the back button, and the "OpenImages" command.
#include "services/DZMPhotoBrowser.h"

#include "helpers/BridgeHarness.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using testing::BridgeHarness;

// Tests the photo browser at three levels: a single picture view for fitting, zoom, loading and
// retry; the paged screen, opened through the browser object; and the page command that leads to
// both. The fixture presents from a root screen in a window of fixed size, so frames can be
// checked as numbers. It holds the browser through a weak pointer only, which lets a test see
// whether closing the screen releases it.
class DZMPhotoBrowserTest : public ::testing::Test {
protected:
    DZMPhotoBrowserTest() {
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Null when nothing is presented, which is how tests check that nothing opened.
    std::shared_ptr<DZMPhotoPageController> shown() {
        return std::dynamic_pointer_cast<DZMPhotoPageController>(root->presentedViewController());
    }
    // The local pointer to the browser ends with this function, so from then on the browser must
    // be kept alive by its own screen. Returns null when show() opened nothing, as for an empty
    // list.
    std::shared_ptr<DZMPhotoPageController> open(const std::vector<std::string>& urls, std::int64_t index,
                                                 std::vector<std::string> titles = {}, int orientation = 0) {
        auto browser = DZMPhotoBrowser::create();
        browser->photos = DZMPhotoBrowser::photosOf(urls);
        browser->initSelectIndex = index;
        browser->titles = std::move(titles);
        browser->orientation = orientation;
        browser->show();
        lastBrowser = browser;
        auto screen = shown();
        // Lays the window out at once, so that labels and pages can be read right after opening.
        if (screen) window->layoutIfNeeded();
        return screen;
    }

    // Declared first, so it is ready before the constructor body builds the window and is
    // destroyed after it.
    BridgeHarness harness; // settings, main queue
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::weak_ptr<DZMPhotoBrowser> lastBrowser;
};

TEST_F(DZMPhotoBrowserTest, PicturesAreFittedWithoutEnlargingAndCentredInWholePoints) {
    struct Case {
        ui::Size picture;
        ui::Rect frame;
    };
    // The scale is the smallest of 1, 375 / width and 667 / height. 200 by 100 keeps its size, and
    // its left edge, 87.5, drops to 87. 750 by 500 is halved, and its top, 208.5, drops to 208.
    // 400 by 2000 is limited by its height: 400 * 667 / 2000 = 133.4 wide, with its left edge at
    // 120.8 cut to 120. Origins are cut to whole points; sizes are not.
    const Case cases[] = {
        {{200, 100}, {87, 283, 200, 100}},
        {{750, 500}, {0, 208, 375, 250}},
        {{400, 2000}, {120, 0, 133.4, 667}},
    };
    for (const auto& c : cases) {
        auto view = DZMPhotoView::create({0, 0, 375, 667});
        auto photo = std::make_shared<DZMPhoto>();
        // The photo has a picture and no address, so it shows without any loading.
        photo->image = ui::Image::filled(c.picture, ui::Color::gray());
        view->setPhoto(photo);
        view->layoutIfNeeded();
        const ui::Rect f = view->imageView->frame();
        EXPECT_NEAR(f.origin.x, c.frame.origin.x, 0.01) << c.picture.width;
        EXPECT_NEAR(f.origin.y, c.frame.origin.y, 0.01) << c.picture.width;
        EXPECT_NEAR(f.size.width, c.frame.size.width, 0.01) << c.picture.width;
        EXPECT_NEAR(f.size.height, c.frame.size.height, 0.01) << c.picture.width;
        EXPECT_FALSE(view->imageView->isHidden());
    }
    // Double tap: to 3 around the point, then back to 1.
    auto view = DZMPhotoView::create({0, 0, 375, 667});
    auto photo = std::make_shared<DZMPhoto>();
    photo->image = ui::Image::filled({200, 100}, ui::Color::gray());
    view->setPhoto(photo);
    view->doubleTap({100, 50});
    EXPECT_EQ(view->scrollView->zoomScale(), 3);
    view->doubleTap({100, 50});
    EXPECT_EQ(view->scrollView->zoomScale(), 1);
    // Zooming back must also restore the centring, not just the scale.
    EXPECT_NEAR(view->imageView->frame().origin.x, 87, 0.01);
}

TEST_F(DZMPhotoBrowserTest, PagesCountTheirPlaceAndShowTheirTitles) {
    auto screen =
        open({"https://a/1.png", "https://a/2.png", "https://a/3.png", "https://a/4.png", "https://a/5.png"},
             2, {"一", "二"});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pageLabel->text(), "3/5");
    EXPECT_EQ(screen->imgTitleLabel->text(), "一"); // the first title until a page with a title shows
    // Stops the test here if the page is absent, since the next line uses it.
    ASSERT_TRUE(screen->viewerAt(2));
    EXPECT_EQ(screen->viewerAt(2)->photo()->url, "https://a/3.png");
    // Called directly in place of a swipe. Page indexes start at 0 and labels at 1, so page 1
    // reads "2/5".
    screen->didShowPage(1);
    EXPECT_EQ(screen->pageLabel->text(), "2/5");
    EXPECT_EQ(screen->imgTitleLabel->text(), "二");
    screen->didShowPage(3);
    EXPECT_EQ(screen->pageLabel->text(), "4/5");
    EXPECT_EQ(screen->imgTitleLabel->text(), "二"); // no title for the fourth
    // The second argument is the direction, true for forward. There is no page before the first or
    // after the last, index 4, so paging does not wrap around.
    EXPECT_FALSE(screen->GetViewController(0, false));
    EXPECT_FALSE(screen->GetViewController(4, true));
    EXPECT_EQ(screen->GetViewController(3, true)->photo()->index, 4);
    // Checked while the screen is open, so that the visible bar after closing is a real change.
    EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());

    // The back button: the screen goes, the status bar comes back, the browser is released.
    screen->backBtn->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
    // The local variable still holds the closed screen, so this also shows that a screen kept by
    // someone else no longer keeps the browser.
    EXPECT_TRUE(lastBrowser.expired());
}

TEST_F(DZMPhotoBrowserTest, EdgesOfTheListAndTheOrientations) {
    auto single = open({"https://a/1.png"}, 0);
    EXPECT_EQ(single->pageLabel->text(), "1/1");
    EXPECT_FALSE(single->GetViewController(0, false));
    EXPECT_FALSE(single->GetViewController(0, true));
    // Closes the screen, so that the same root can present the next one.
    single->hidden();
    // A first index outside the list starts at the first picture.
    auto outside = open({"https://a/1.png", "https://a/2.png", "https://a/3.png"}, 7);
    EXPECT_EQ(outside->pageLabel->text(), "1/3");
    outside->hidden();
    // No pictures: nothing opens.
    EXPECT_FALSE(open({}, 0));

    // 0 and an unknown value such as 9 allow the same rotations, but 0 prefers portrait while 9
    // states no preference.
    struct Orientation {
        int value;
        ui::OrientationMask mask;
        ui::InterfaceOrientation preferred;
    };
    for (const auto& o :
         {Orientation{0, ui::kOrientationMaskAllButUpsideDown, ui::InterfaceOrientation::Portrait},
          Orientation{1, ui::kOrientationMaskPortrait, ui::InterfaceOrientation::Portrait},
          Orientation{2, ui::kOrientationMaskLandscapeRight, ui::InterfaceOrientation::LandscapeRight},
          Orientation{9, ui::kOrientationMaskAllButUpsideDown, ui::InterfaceOrientation::Unknown}}) {
        auto screen = open({"https://a/1.png"}, 0, {}, o.value);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), o.mask) << o.value;
        EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), o.preferred) << o.value;
        screen->hidden();
    }
    // The top depends on both shape and notch: 20 without a notch, 30 with one in portrait, and 0
    // in landscape even with one.
    EXPECT_EQ(DZMPhotoPageController::headerTop({375, 667}, false), 20);
    EXPECT_EQ(DZMPhotoPageController::headerTop({375, 812}, true), 30);
    EXPECT_EQ(DZMPhotoPageController::headerTop({812, 375}, true), 0);
}

TEST_F(DZMPhotoBrowserTest, TheRingShowsWhileLoadingAndAFailureOffersARetry) {
    support::LoopbackServer server;
    const auto png = ui::Image::filled({40, 20}, ui::Color::gray())->pngData();
    server.serve("/p.png", std::string(png.begin(), png.end()), "image/png");
    // The request succeeds, but its body is not a picture, and that must count as a failure too.
    server.serve("/page.png", "<html>error</html>", "text/html");
    ASSERT_TRUE(server.start());

    auto view = DZMPhotoView::create({0, 0, 375, 667});
    auto photo = std::make_shared<DZMPhoto>();
    photo->url = server.url("/p.png");
    view->setPhoto(photo);
    // Checked before the queue runs: the ring appears in setPhoto() itself, not with the first
    // data.
    EXPECT_FALSE(view->progressView->isHidden());
    ASSERT_TRUE(harness.scheduler().runUntil([&] { return view->imageView->image() != nullptr; }, 10s));
    EXPECT_TRUE(view->progressView->isHidden());
    EXPECT_TRUE(view->failButton->isHidden());
    // Shown again: from the cache, without the ring.
    view->setPhoto(photo);
    EXPECT_TRUE(view->progressView->isHidden());

    auto broken = std::make_shared<DZMPhoto>();
    broken->url = server.url("/page.png");
    view->setPhoto(broken);
    ASSERT_TRUE(harness.scheduler().runUntil([&] { return !view->failButton->isHidden(); }, 10s));
    EXPECT_TRUE(view->progressView->isHidden());
    // The retry starts over (the ring shows again).
    view->clickFail();
    // The offer goes away as soon as the retry begins, so the ring and the button are not shown
    // together.
    EXPECT_TRUE(view->failButton->isHidden());
    EXPECT_FALSE(view->progressView->isHidden());
    // Neither address nor picture: the page stays empty.
    view->setPhoto(std::make_shared<DZMPhoto>());
    EXPECT_TRUE(view->progressView->isHidden());
    // A reused view must drop what it showed before: no ring and no old picture.
    EXPECT_TRUE(view->imageView->isHidden());
}

TEST_F(DZMPhotoBrowserTest, OpenImagesOpensTheListFromTheFirstPicture) {
    harness.call({{"methodName", "OpenImages"}, {"imgs", Value::array()}});
    EXPECT_FALSE(shown());
    // One entry that is not a string rejects the whole list, even though the first address is
    // usable.
    harness.call({{"methodName", "OpenImages"}, {"imgs", {"https://a/1.png", 2}}});
    EXPECT_FALSE(shown());
    // The orientation comes as text, and "1" must act like the number 1, giving the portrait mask
    // below.
    harness.call({{"methodName", "OpenImages"},
                  {"imgs", {"https://a/1.png", "https://a/2.png"}},
                  {"title", {"甲", "乙"}},
                  {"orientation", "1"}});
    auto screen = shown();
    ASSERT_TRUE(screen);
    window->layoutIfNeeded();
    EXPECT_EQ(screen->pageLabel->text(), "1/2");
    EXPECT_EQ(screen->imgTitleLabel->text(), "甲");
    EXPECT_EQ(screen->supportedInterfaceOrientations(), ui::kOrientationMaskPortrait);
    // The browser keeps itself while its screen shows: closing the screen lets both go.
    screen->backBtn->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_FALSE(root->presentedViewController());
}

} // namespace
} // namespace portico
