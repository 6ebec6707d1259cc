/*
 * Covers the decoding of share titles by charset, and picture shares that a page sends straight to
 * WeChat through the bridge. A call names a method and a platform; the picture is fetched from a
 * local server or taken from the screen, and the scripted client's list of sent requests shows
 * what arrived. The photo album points at folders below the fixture's directory, so the pictures
 * kept there can be counted as files.
 */
#include "accounts/PageShare.h"

#include "AccountsFixture.h"
#include "helpers/BridgeHarness.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(PageShareTest, TitlesDecodeByTheCharsetAndKeepTheirTextWhenTheyCannot) {
    struct Case {
        const char* text;
        std::optional<std::string> charset;
        const char* expected;
    };
    // The bytes C4 E3 BA C3 are not valid UTF-8, yet they decode to "你好" without a charset just as
    // with "GBK", so a missing charset does not mean UTF-8. Text that cannot be decoded comes back
    // whole, never in part.
    const std::vector<Case> cases = {
        {"%E4%BD%A0%E5%A5%BD", "UTF-8", "你好"},
        {"%C4%E3%BA%C3", "GBK", "你好"},
        {"%C4%E3%BA%C3", std::nullopt, "你好"},
        {"50% off", "UTF-8", "50% off"}, // a broken escape: kept
        {"%FF%FE", "UTF-8", "%FF%FE"},   // not UTF-8: kept
        {"plain 'text' \\ \r\n", "UTF-8", "plain 'text' \\ \r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageShare::decodedByCharset(c.text, c.charset), c.expected) << c.text;
}

class PictureShareTest : public testing::SocialClientsFixture {
protected:
    void TearDown() override {
        // The album's roots are set on the class and would outlive the test, so they are cleared
        // before the base fixture tears down.
        device::PhotoAlbum::setRoots("", "");
        SocialClientsFixture::TearDown();
    }
    // The harness's page in a key window; the clients set up again after the harness's reset.
    std::unique_ptr<testing::BridgeHarness> harness() {
        auto made = std::make_unique<testing::BridgeHarness>(fnd::Value{{"is_share", "1"}});
        installSocialClients();
        script(fnd::Value{{"wechat", {{"installed", true}, {"answers", fnd::Value::array({"approve"})}}}});
        // Each case builds a new harness but shares m_dir, so pictures kept by an earlier case
        // would be counted again.
        std::filesystem::remove_all(m_dir / "Pictures");
        device::PhotoAlbum::setRoots((m_dir / "Pictures").string(), (m_dir / "Videos").string());
        m_window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
        made->container().removeFromSuperview();
        m_window->rootViewController()->view()->addSubview(made->container().shared_from_this());
        return made;
    }
    // With the error code, a folder that does not exist yields an empty range instead of an
    // exception, so an album never written to counts as 0.
    std::size_t albumFiles() const {
        std::size_t count = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir / "Pictures", ec))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
    std::shared_ptr<ui::Window> m_window;
};

// A picture or the screen straight to a platform goes as a plain picture share: no title, text or
// link, and never the page's address in place of the picture. The screen is also kept in the album.
TEST_F(PictureShareTest, PicturesGoStraightToAPlatformAsPicturesOnly) {
    m_server.server().Get("/p.png", [](const httplib::Request&, httplib::Response& res) {
        const auto png = ui::Image::filled({4, 4}, ui::Color{1, 0, 0, 1})->pngData();
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    struct Case {
        const char* what;
        fnd::Value body;
        int scene; // -1: nothing is sent
        std::size_t albumFiles;
    };
    // Scene 0 is the chat with a friend and 1 the timeline. Platform names are case-sensitive
    // here, unlike those of the page logins: "weixin" sends nothing and keeps nothing in the
    // album.
    const std::vector<Case> cases = {
        {"a picture to a friend",
         {{"methodName", "ShareImgByPlatfrom"}, {"platform", "WEIXIN"}, {"imageurl", m_server.url("/p.png")}},
         0,
         0},
        {"the screen to the timeline",
         {{"methodName", "ShareCImgByPlatform"}, {"platform", "WEIXIN_TIMELINE"}},
         1,
         1},
        {"a platform in lower case", {{"methodName", "ShareCImgByPlatform"}, {"platform", "weixin"}}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = harness();
        h->call(c.body);
        // When nothing is to be sent, only the five-second limit ends this wait.
        h->scheduler().runUntil([] { return !sdk::testing::sentWXRequests().empty(); },
                                std::chrono::seconds(5));
        const auto sent = sdk::testing::sentWXRequests();
        // Checked before the early continue, so the case that sends nothing also proves that no
        // picture was saved.
        EXPECT_EQ(albumFiles(), c.albumFiles);
        if (c.scene < 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].media, sdk::WXRequest::Media::Image);
        EXPECT_EQ(sent[0].scene, c.scene);
        EXPECT_TRUE(sent[0].webpageUrl.empty());
        // The size has to be asserted first, because the next check reads four bytes from the
        // start of the data; they are the beginning of the PNG signature.
        ASSERT_GT(sent[0].imageData.size(), 8u);
        EXPECT_EQ(std::string(sent[0].imageData.begin(), sent[0].imageData.begin() + 4), "\x89PNG");
    }
}

} // namespace
} // namespace portico
