/*
 * Exercises WeChat sign-in, hand-back addresses, response codes, sharing and picture preparation
 * with a scripted client and a local HTTP server. A sign-in opens the client, gets a code back
 * through the application's own URL scheme, trades it for a token and open id, and uses these to
 * fetch the profile. Outcomes arrive through blocks on the shared WXLoginAndShare object, which
 * are looked up when a response comes in, so tests may set them after the request. Deliveries and
 * worker results need the scheduler to run.
 */
#include "accounts/WXLoginAndShare.h"

#include "AccountsFixture.h"
#include "accounts/WXImages.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <optional>

namespace portico {
namespace {

using fnd::Value;

struct LoginOutcome {
    bool success = false;
    Value user;
};

class WXLoginAndShareTest : public testing::AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        WXLoginAndShare::setApiHost(m_server.url(""));
        // Both handlers read their reply from the fixture at request time, so a test changes the
        // members and not the routes.
        m_server.server().Get("/sns/oauth2/access_token",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  m_tokenQuery = req.params;
                                  res.set_content(m_tokenAnswer, "application/json");
                              });
        m_server.server().Get("/sns/userinfo", [this](const httplib::Request& req, httplib::Response& res) {
            m_profileQuery = req.params;
            // The profile is served as plain text, so the sign-in must parse the body whatever its
            // content type says.
            res.set_content(m_profileAnswer, "text/plain");
        });
    }

    // Signs in with the scripted WeChat answer; the outcomes the block received.
    std::vector<LoginOutcome> signIn(const Value& answer) {
        script(Value{{"wechat", {{"installed", true}, {"answers", Value::array({answer})}}}});
        std::vector<LoginOutcome> outcomes;
        auto& wx = WXLoginAndShare::loginAndShare();
        wx.wxLoginWithScope("snsapi_userinfo", sdk::randomNonce());
        wx.longinFinishi = [&outcomes](bool ok, Value user) { outcomes.push_back({ok, std::move(user)}); };
        runUntil([&] { return !outcomes.empty(); });
        // Anything later (a second call) would show up here.
        m_scheduler->runPending();
        return outcomes;
    }

    std::string m_tokenAnswer = R"({"access_token":"T0k","openid":"O1","expires_in":7200})";
    // The nickname mixes Chinese with both kinds of quotes, to show that it passes through parsing
    // unchanged.
    std::string m_profileAnswer =
        R"({"openid":"O1","unionid":"U1","nickname":"你好 \"q\" 'a'","sex":1,"city":"杭州","headimgurl":"http://h/i.png"})";
    httplib::Params m_tokenQuery, m_profileQuery;
};

TEST_F(WXLoginAndShareTest, SignInTurnsTheCodeIntoTheProfile) {
    // The code holds an ampersand and a space, which would break the query if it were joined in
    // unescaped.
    auto outcomes = signIn(Value{{"code", "c&de 1"}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    EXPECT_EQ(outcomes[0].user["nickname"], "你好 \"q\" 'a'");
    // The profile's number 1 is turned into the word 男.
    EXPECT_EQ(outcomes[0].user["sex"], "男");
    EXPECT_EQ(outcomes[0].user["unionid"], "U1");
    // The token is not in the profile reply; the sign-in adds it from the earlier token reply.
    EXPECT_EQ(outcomes[0].user["access_token"], "T0k");
    // The values went percent-encoded and came back whole.
    EXPECT_EQ(m_tokenQuery.find("secret")->second, "s3cret&x");
    EXPECT_EQ(m_tokenQuery.find("code")->second, "c&de 1");
    EXPECT_EQ(m_tokenQuery.find("appid")->second, kWXID);
    EXPECT_EQ(m_tokenQuery.find("grant_type")->second, "authorization_code");
    // The open id in the token reply is what the profile request asks for.
    EXPECT_EQ(m_profileQuery.find("openid")->second, "O1");
    // The client handed back through the application's own WeChat scheme.
    ASSERT_EQ(m_handedBack.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address begins with this prefix.
    EXPECT_EQ(m_handedBack[0].rfind(std::string(kWXID) + "://oauth?", 0), 0u);
}

TEST_F(WXLoginAndShareTest, EveryFailureEndsTheSignInWithNo) {
    struct Case {
        const char* what;
        Value answer;
        std::string token;
        std::string profile;
        // The stopped server is not started again, so a case that sets this has to come last.
        bool serverDown = false;
    };
    // Copies are needed because the loop overwrites both members; the cases still want the good
    // replies after a bad one.
    const std::string goodToken = m_tokenAnswer, goodProfile = m_profileAnswer;
    const std::vector<Case> cases = {
        {"user cancels", "cancel", goodToken, goodProfile},
        {"client fails", "fail", goodToken, goodProfile},
        {"client denies", Value{{"errCode", -4}}, goodToken, goodProfile},
        {"token error", "approve", R"({"errcode":40029,"errmsg":"invalid code"})", goodProfile},
        {"token without open id", "approve", R"({"access_token":"T"})", goodProfile},
        {"token not JSON", "approve", "<html>busy</html>", goodProfile},
        {"profile error", "approve", goodToken, R"({"errcode":40003,"errmsg":"invalid openid"})"},
        {"profile without open id", "approve", goodToken, R"({"nickname":"x"})"},
        {"API down", "approve", goodToken, goodProfile, true},
    };
    for (const auto& c : cases) {
        m_tokenAnswer = c.token;
        m_profileAnswer = c.profile;
        if (c.serverDown) m_server.stop();
        auto outcomes = signIn(c.answer);
        // Exactly one outcome: a failure must neither stay silent, which would leave the caller
        // waiting, nor be reported twice.
        ASSERT_EQ(outcomes.size(), 1u) << c.what;
        EXPECT_FALSE(outcomes[0].success) << c.what;
        EXPECT_TRUE(outcomes[0].user.is_null()) << c.what;
    }
}

TEST_F(WXLoginAndShareTest, WithoutTheClientTheSignInEndsWithNo) {
    script(Value{{"wechat", {{"installed", false}}}});
    std::vector<bool> outcomes;
    auto& wx = WXLoginAndShare::loginAndShare();
    wx.wxLoginWithScope("snsapi_userinfo", sdk::randomNonce());
    wx.longinFinishi = [&](bool ok, Value) { outcomes.push_back(ok); };
    m_scheduler->runPending();
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // With no client installed the sign-in ends by itself, without any address coming back to the
    // application.
    EXPECT_TRUE(m_handedBack.empty());
}

TEST_F(WXLoginAndShareTest, StaleForeignAndRepeatedHandBacksAreRefused) {
    // Hold the hand-back: the answer comes from the asker, which keeps it.
    std::function<void(Value)> pendingAnswer;
    sdk::SdkScript::setAsker([&](const std::string&, const std::string&, std::function<void(Value)> done) {
        pendingAnswer = std::move(done);
    });
    // The client is installed but has no answers listed, so the request falls through to the asker
    // above.
    script(Value{{"wechat", {{"installed", true}}}});
    std::vector<bool> outcomes;
    auto& wx = WXLoginAndShare::loginAndShare();
    wx.wxLoginWithScope("snsapi_userinfo", sdk::randomNonce());
    wx.longinFinishi = [&](bool ok, Value) { outcomes.push_back(ok); };
    // Once the asker holds the callback, the sign-in is truly pending, and the addresses tried
    // below meet a live nonce that they do not know.
    runUntil([&] { return static_cast<bool>(pendingAnswer); });
    auto& app = ui::Application::sharedApplication();
    // Forged addresses: no nonce, an unknown nonce, another client's scheme.
    EXPECT_FALSE(app.handleIncomingURL(std::string(kWXID) + "://oauth?errCode=0&code=x&state=123"));
    EXPECT_FALSE(app.handleIncomingURL(std::string(kWXID) + "://oauth?nonce=00ff&errCode=0&code=x"));
    EXPECT_FALSE(app.handleIncomingURL("wxother://oauth?nonce=00ff&errCode=0"));
    EXPECT_FALSE(app.handleIncomingURL("not a url"));
    // The true answer still ends the sign-in, which shows that the refused addresses did not use
    // up or disturb the pending request.
    pendingAnswer(Value("cancel"));
    runUntil([&] { return !outcomes.empty(); });
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // The real hand-back again: its nonce is spent.
    ASSERT_EQ(m_handedBack.size(), 5u);
    EXPECT_FALSE(app.handleIncomingURL(m_handedBack.back()));
    // A response for a sign-in no longer pending changes nothing.
    wx.wxLoginWithResp(sdk::WXResponse{sdk::WXResponse::Kind::SendAuth, 0, "code", "123"});
    m_scheduler->runPending();
    // Still the single outcome from the cancel: neither the repeated address nor the late response
    // reached the block.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(WXLoginAndShareTest, ResponseCodesAndTheBlockSetWhenTheyArrive) {
    auto& wx = WXLoginAndShare::loginAndShare();
    // Codes from 0 down to -5 are known and come back as their own digits; the neighbours -6 and 1
    // on either side give nullopt.
    for (int code : {0, -1, -2, -3, -4, -5})
        EXPECT_EQ(WXLoginAndShare::errStringWithErrCode(code), std::to_string(code));
    EXPECT_EQ(WXLoginAndShare::errStringWithErrCode(-6), std::nullopt);
    EXPECT_EQ(WXLoginAndShare::errStringWithErrCode(1), std::nullopt);
    // No block set: dropped without effect.
    wx.wxLoginWithResp(sdk::WXResponse{sdk::WXResponse::Kind::SendMessage, 0, "", ""});
    std::vector<std::pair<bool, std::optional<std::string>>> shares, launches;
    wx.shareFinishi = [&](bool ok, const std::optional<std::string>& t) { shares.emplace_back(ok, t); };
    wx.openMiniProgramFinishi = [&](bool ok, const std::optional<std::string>& t) {
        launches.emplace_back(ok, t);
    };
    // The kind of response picks the block: SendMessage goes to the share block, LaunchMiniProgram
    // to the mini program block. Code -2 gives false with "-2", while the unknown -9 is also a
    // failure but carries no text.
    wx.wxLoginWithResp(sdk::WXResponse{sdk::WXResponse::Kind::SendMessage, -2, "", ""});
    wx.wxLoginWithResp(sdk::WXResponse{sdk::WXResponse::Kind::SendMessage, -9, "", ""});
    wx.wxLoginWithResp(sdk::WXResponse{sdk::WXResponse::Kind::LaunchMiniProgram, 0, "", ""});
    EXPECT_EQ(shares, (decltype(shares){{false, "-2"}, {false, std::nullopt}}));
    EXPECT_EQ(launches, (decltype(launches){{true, "0"}}));
}

// Picture bytes of exactly `size` bytes: a small PNG padded after its end.
std::vector<std::uint8_t> pictureOfBytes(std::size_t size, ui::Size points = {200, 100}) {
    auto bytes = ui::Image::filled(points, ui::Color::rgba(0.2, 0.4, 0.6))->pngData();
    // PNG readers stop at the end chunk, so the added zeros change the byte count but not the
    // picture. The size must be at least that of the encoded PNG, because a smaller one would cut
    // it off.
    bytes.resize(size, 0);
    return bytes;
}

TEST_F(WXLoginAndShareTest, SharesPickSceneThumbnailAndMedia) {
    // Seven approvals: five for the shares in the table, two for the music and video shares at the
    // end.
    script(Value{{"wechat",
                  {{"installed", true},
                   {"answers", Value::array({"approve", "approve", "approve", "approve", "approve", "approve",
                                             "approve"})}}}});
    auto& wx = WXLoginAndShare::loginAndShare();
    std::vector<bool> results;
    wx.shareFinishi = [&](bool ok, const std::optional<std::string>&) { results.push_back(ok); };
    // These two sit on either side of the limit: 32768 bytes is still small, one byte more is
    // large.
    const auto small = pictureOfBytes(32768);
    const auto large = pictureOfBytes(32769);
    struct Case {
        int scene;
        int sentScene;
        std::string url;
        const std::vector<std::uint8_t>* image;
        double thumbHeight; // 0: no thumbnail
        double thumbWidth;
    };
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    // Scenes 0 to 2 pass through, while 3 and -1 are sent as 0. A small picture keeps its 200 by
    // 100 as thumbnail; a large one is brought to height 110. For a web page the width follows the
    // picture, 200 / 100 * 110 = 220. For a picture share it follows the screen, so 375 by 667
    // would give 62.
    const std::vector<Case> cases = {
        {0, 0, "https://shop.example.com/a", &small, 100, 200},
        {1, 1, "https://shop.example.com/a", &large, 110, 220},
        {2, 2, "", &small, 100, 200},
        {3, 0, "", &large, 110, std::round(static_cast<float>(screen.width / screen.height) * 110)},
        {-1, 0, "https://shop.example.com/a", &small, 100, 200},
    };
    // One after the other: each is prepared on a worker.
    for (const auto& c : cases) {
        // Each share must add exactly one result before the next starts; otherwise the workers
        // could finish out of order and the sent requests would no longer line up with the cases.
        const std::size_t before = results.size();
        // The title is left out here, and the web page requests checked below carry the fallback
        // text "title".
        wx.shareWithTitle(std::nullopt, "d", c.url, *c.image, false, c.scene, "");
        runUntil([&] { return results.size() == before + 1; });
    }
    const auto sent = sdk::testing::sentWXRequests();
    ASSERT_EQ(sent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].scene, c.sentScene);
        EXPECT_EQ(sent[i].media,
                  c.url.empty() ? sdk::WXRequest::Media::Image : sdk::WXRequest::Media::Webpage);
        if (c.url.empty()) {
            // A shared picture goes out byte for byte, padding included; only its thumbnail is
            // made anew.
            EXPECT_EQ(sent[i].imageData, *c.image);
        } else {
            EXPECT_EQ(sent[i].title, "title");
        }
        auto thumb = ui::Image::fromData(sent[i].thumbData);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->pixelHeight(), c.thumbHeight);
        // The width comes from a ratio and is rounded, so one pixel of difference is allowed; the
        // height is exact.
        EXPECT_NEAR(thumb->pixelWidth(), c.thumbWidth, 1);
    }
    EXPECT_EQ(results, std::vector<bool>(cases.size(), true));
    // Music and video pass the scene on unchanged.
    wx.shareMusicWithTitle("m", "d", "http://m", "http://m.mp3", 3, {});
    wx.shareVideoWithTitle("v", "d", "http://v", -1, {});
    const auto more = sdk::testing::sentWXRequests();
    // The list keeps growing, so music and video follow directly after the table's requests.
    EXPECT_EQ(more[cases.size()].scene, 3);
    EXPECT_EQ(more[cases.size()].musicLowBandDataUrl, "http://m.mp3");
    EXPECT_EQ(more[cases.size() + 1].scene, -1);
}

TEST_F(WXLoginAndShareTest, AWebPageWithoutPictureTakesTheAppIcon) {
    script(Value{{"wechat", {{"installed", true}}}});
    // The icon is found by its bare name, "Icon", as a PNG file in the fixture's directory.
    ui::Image::filled({60, 60}, ui::Color::rgba(1, 0, 0))->writePNG((m_dir / "Icon.png").string());
    auto& wx = WXLoginAndShare::loginAndShare();
    wx.shareWithTitle("t", "d", "https://shop.example.com/", {}, true, 0, "Icon");
    // No answer is scripted, so the wait is for the sent request and not for a result.
    runUntil([] { return !sdk::testing::sentWXRequests().empty(); });
    auto thumb = ui::Image::fromData(sdk::testing::sentWXRequests().at(0).thumbData);
    ASSERT_TRUE(thumb);
    // The icon is used at its own 60 pixels and not enlarged to 110.
    EXPECT_EQ(thumb->pixelWidth(), 60);
}

TEST(WXImagesTest, CompressionStaysUnderTheLimitAndIsAlwaysAFreshJpeg) {
    // Noise defeats JPEG: the full-quality encoding is far over 128 KB.
    std::vector<std::uint8_t> rgba(700 * 700 * 4);
    // The fixed seed gives the same noise on every run, so the compressed size does not vary
    // between runs.
    std::uint32_t seed = 12345;
    for (auto& b : rgba) {
        // The unsigned arithmetic wraps at 32 bits by definition, and the top byte is taken
        // because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    // Every fourth byte is alpha; it is set to opaque so that only the colours are noise.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    const auto noisy = ui::Image::fromRGBA(700, 700, rgba)->pngData();
    const auto compressed = WXImages::compressImage(noisy, 131072);
    ASSERT_FALSE(compressed.empty());
    EXPECT_LE(compressed.size(), 131072u);
    // A JPEG starts with 0xFF and a PNG with 0x89, so this byte tells that the input was not
    // simply returned.
    EXPECT_EQ(compressed[0], 0xFF); // JPEG
    // A small picture: its full-quality encoding, even when larger than the input.
    const auto tiny = ui::Image::filled({8, 8}, ui::Color::rgba(0, 0, 1))->pngData();
    const auto encoded = WXImages::compressImage(tiny, 131072);
    EXPECT_EQ(encoded, ui::Image::fromData(tiny)->jpegData(1.0));
    // Bytes that cannot be decoded as a picture give an empty result.
    EXPECT_TRUE(WXImages::compressImage({1, 2, 3}, 131072).empty());
}

TEST(WXImagesTest, ThumbnailsTakeTheGivenProportionsAndRefuseEmptySizes) {
    auto image = ui::Image::filled({300, 100}, ui::Color::rgba(0, 1, 0));
    // The proportions come from the size passed in and not from the picture: 50 / 100 * 110 = 55
    // wide, although the picture is three times as wide as it is high.
    auto thumb = WXImages::scaleImage(image, {50, 100});
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelHeight(), 110);
    EXPECT_EQ(thumb->pixelWidth(), 55);
    // An empty size has no proportions to scale by, so no picture is returned.
    EXPECT_FALSE(WXImages::scaleImage(image, {0, 0}));
    EXPECT_FALSE(WXImages::scaleImage(nullptr, {10, 10}));
    EXPECT_FALSE(WXImages::isLarge(32768));
    EXPECT_TRUE(WXImages::isLarge(32769));
}

} // namespace
} // namespace portico
