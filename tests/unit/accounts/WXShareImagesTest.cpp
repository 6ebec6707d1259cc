/*
 * Checks how pictures are fetched, shrunk and offered on a share sheet. A local server supplies
 * three pictures and one file that is none; the code under test downloads the addresses behind a
 * progress indicator, drops the failures, scales down what came and presents an
 * ActivityViewController. The tests read that sheet's items and actions. Because the downloads are
 * real, they wait for the sheet to appear, and dismiss it before asking for another.
 */
#include "accounts/WXShareImages.h"

#include "accounts/ActivityViewController.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Color.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace portico {
namespace {

class WXShareImagesTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        for (auto [path, w, h] :
             {std::tuple{"/wide.png", 2000, 1000}, {"/small.png", 300, 500}, {"/tall.png", 900, 1800}}) {
            const auto png = ui::Image::filled({double(w), double(h)}, ui::Color::rgba(1, 0, 0))->pngData();
            m_server.serve(path, std::string(png.begin(), png.end()), "image/png");
        }
        m_server.serve("/not-a-picture.png", "<html>no</html>");
        ASSERT_TRUE(m_server.start());
        // The server begins listening on its own thread, so up to about two seconds are allowed
        // before the first request is made.
        for (int i = 0; i < 2000 && !m_server.server().is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        m_screen = std::make_shared<ui::ViewController>();
        m_window->setRootViewController(m_screen);
        m_window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The server stops first, so no request is still being served while the rest of the
        // fixture is taken down.
        m_server.stop();
        PorticoTest::TearDown();
    }
    // Waits up to ten seconds for something to be presented. The result is null if nothing came or
    // if it is another kind of controller, so callers assert on it.
    std::shared_ptr<ActivityViewController> sheet() {
        m_scheduler->runUntil([&] { return m_screen->presentedViewController() != nullptr; },
                              std::chrono::seconds(10));
        return std::dynamic_pointer_cast<ActivityViewController>(m_screen->presentedViewController());
    }
    static std::vector<std::string> titles(const ActivityViewController& sheet) {
        std::vector<std::string> out;
        for (const auto& action : sheet.actions())
            out.push_back(action->title);
        return out;
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler{false};
    support::LoopbackServer m_server;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::ViewController> m_screen;
};

TEST_F(WXShareImagesTest, PicturesShrinkByHowManyWereAskedForAndFailuresAreLeftOut) {
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::pair<double, double>> sizes;
    };
    // The longer side may be at most M = 1280 / √(number asked): 1280 for one, 640 for four, about
    // 905 for two. The 2000 by 1000 picture alone becomes 1280 by 640, and 640 by 320 when four
    // are asked for. Failed addresses still count towards the number asked.
    const std::vector<Case> cases = {
        {{"/wide.png"}, {{1280, 640}}},
        // Four asked, one missing and one not a picture: M = 640 for the two that came.
        {{"/wide.png", "/missing.png", "/tall.png", "/not-a-picture.png"}, {{640, 320}, {320, 640}}},
        // Two asked: M ≈ 905; the small picture keeps its size.
        {{"/small.png", "/tall.png"}, {{300, 500}, {452.5, 905}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> addresses;
        for (const auto& p : c.paths)
            addresses.push_back(m_server.url(p));
        WXShareImages::shareImagesToSystem(m_screen, addresses);
        EXPECT_TRUE(ui::ProgressHUD::HUDForView(m_window)) << "the indicator covers the window meanwhile";
        auto shown = sheet();
        ASSERT_TRUE(shown);
        std::vector<std::pair<double, double>> sizes;
        for (const auto& item : shown->activityItems())
            sizes.emplace_back(item.image->pixelWidth(), item.image->pixelHeight());
        // Asserted before the loop, which indexes both lists and would run past the end of the
        // shorter one.
        ASSERT_EQ(sizes.size(), c.sizes.size()) << c.paths.size() << " asked";
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // One pixel of tolerance covers the rounding, as with the 452.5 expected for the tall
            // picture.
            EXPECT_NEAR(sizes[i].first, c.sizes[i].first, 1);
            EXPECT_NEAR(sizes[i].second, c.sizes[i].second, 1);
        }
        // sheet() returns whatever is presented, so the old sheet has to be gone before the next
        // case starts waiting.
        m_screen->dismissViewController(ui::Animated::No);
        m_scheduler->advance(1);
    }
}

TEST_F(WXShareImagesTest, TheWeChatVariantLeavesOnlyOtherApplications) {
    // The second address is a local file and not a web address; it must be dropped without
    // spoiling the first.
    const std::vector<std::string> addresses{m_server.url("/small.png"), "file:///etc/passwd"};
    WXShareImages::shareImagesToWXSceneTimeline(m_screen, addresses, "descript");
    auto restricted = sheet();
    ASSERT_TRUE(restricted);
    EXPECT_EQ(restricted->activityItems().size(), 1u) << "only http(s) addresses are fetched";
    // The save action is missing here, while the plain system sheet below offers it for the same
    // addresses.
    EXPECT_EQ(titles(*restricted),
              (std::vector<std::string>{ActivityViewController::kOpenWith, ActivityViewController::kCancel}));
    m_screen->dismissViewController(ui::Animated::No);
    m_scheduler->advance(1);

    WXShareImages::shareImagesToSystem(m_screen, addresses);
    auto full = sheet();
    ASSERT_TRUE(full);
    EXPECT_EQ(titles(*full),
              (std::vector<std::string>{ActivityViewController::kSaveImage, ActivityViewController::kOpenWith,
                                        ActivityViewController::kCancel}));
}

} // namespace
} // namespace portico
