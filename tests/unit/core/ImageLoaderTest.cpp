/*
 * Checks that pictures are fetched once per address, kept in memory, and set on a view only if
 * they are still the last one asked of it. Requests go to two loopback servers and finish on the
 * main queue, which the tests run through the scheduler. The slow server holds its reply until
 * letGo(), which lets a later request finish first.
 */
#include "core/ImageLoader.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace portico {
namespace {

// A single-colour picture, so one pixel is enough to tell which address a view is showing.
std::string png(ui::Color color) {
    const auto bytes = ui::Image::filled({4, 4}, color)->pngData();
    return {bytes.begin(), bytes.end()};
}

class ImageLoaderTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        server.server().Get("/red.png", [this](const httplib::Request&, httplib::Response& res) {
            ++redHits;
            res.set_content(png(ui::Color::redColor()), "image/png");
        });
        // Held until the test lets it go, so that a later address can overtake it (a server of its
        // own: the client may queue requests to one host behind each other).
        slowServer.server().Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            // The five-second limit keeps a handler from blocking for good when a test fails
            // before letGo().
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(5), [this] { return release; });
            res.set_content(png(ui::Color::blueColor()), "image/png");
        });
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(slowServer.start());
    }
    void TearDown() override {
        // Frees a held reply before the servers stop, as ASSERT_TRUE may leave a test early. Both
        // servers must stop before the mutex, which is declared after them, is destroyed.
        letGo();
        slowServer.stop();
        server.stop();
        PorticoTest::TearDown();
    }
    void letGo() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }

    fnd::testing::ScopedVirtualScheduler scheduler{false}; // fetches on real workers
    support::LoopbackServer server;
    support::LoopbackServer slowServer;
    std::atomic<int> redHits{0};
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

// The second request starts while the first is still under way and shares its fetch, so two views
// get pictures from one hit.
TEST_F(ImageLoaderTest, OneFetchPerAddressAndACachedAddressIsNotFetchedAgain) {
    auto a = std::make_shared<ui::ImageView>();
    auto b = std::make_shared<ui::ImageView>();
    const std::string url = server.url("/red.png");
    ImageLoader::setImageWithURL(a, url);
    ImageLoader::setImageWithURL(b, url);
    ASSERT_TRUE(scheduler->runUntil([&] { return a->image() && b->image(); }));
    EXPECT_EQ(redHits, 1);
    auto c = std::make_shared<ui::ImageView>();
    ImageLoader::setImageWithURL(c, url);
    // No queue runs between the call and this check, so a cached picture has to be set inside the
    // call itself.
    EXPECT_TRUE(c->image()); // at once, from memory
    EXPECT_EQ(redHits, 1);
}

// The blue picture is asked for first but arrives last. It must not replace the red one, and the
// callback of the overtaken request is not called.
TEST_F(ImageLoaderTest, AReusedViewKeepsOnlyTheLatestPictureAskedOfIt) {
    auto view = std::make_shared<ui::ImageView>();
    int slowDone = 0;
    ImageLoader::setImageWithURL(view, slowServer.url("/slow.png"), nullptr,
                                 [&](ui::ImagePtr) { ++slowDone; });
    ImageLoader::setImageWithURL(view, server.url("/red.png"));
    ASSERT_TRUE(scheduler->runUntil([&] { return view->image() != nullptr; }));
    letGo();
    // The late picture still goes into the cache, which gives the test a sure sign that it has
    // arrived; checking the view earlier would prove nothing.
    ASSERT_TRUE(scheduler->runUntil(
        [&] { return ImageLoader::cachedImage(slowServer.url("/slow.png")) != nullptr; }));
    scheduler->runPending();
    EXPECT_EQ(view->image()->pixelAt(0, 0), ui::Color::redColor());
    EXPECT_EQ(slowDone, 0);
}

TEST_F(ImageLoaderTest, OnlyWebAddressesAreFetched) {
    auto view = std::make_shared<ui::ImageView>();
    bool failed = false;
    ImageLoader::setImageWithURL(view, "file:///etc/passwd", nullptr,
                                 [&](ui::ImagePtr image) { failed = !image; });
    // Refusal is reported through the callback with a null image, so a caller waiting for an
    // answer gets one.
    ASSERT_TRUE(scheduler->runUntil([&] { return failed; }));
    EXPECT_FALSE(view->image());
}

} // namespace
} // namespace portico
