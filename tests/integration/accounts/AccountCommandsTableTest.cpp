// The sign-in, share and payment commands called by a page of the real application on WebKitGTK
// under Xvfb. The SDK script fixes what each stand-in client answers; the demo's loopback server
// plays WeChat's and Weibo's APIs, the one-key and SMS services, the site's purchase callback and the
// receipt check. Every answer must arrive in the calling page's function exactly; the commands that
// show something (the share panel, the share sheet, the chat screen) are looked at, and the silent
// ones answer nothing.
#include "integration/app/DemoAppTest.h"

#include "accounts/ActivityViewController.h"
#include "accounts/QQLoginAndShare.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "accounts/YPopView.h"
#include "core/MakerService.h"
#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/ViewPoints.h"
#include "platform/device/Clipboard.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/sdk/ChatService.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace portico {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using fnd::Value;

class AccountCommandsTableTest : public testing::DemoAppTest {
protected:
    void SetUp() override {
        DemoAppTest::SetUp();
        addSettings({{"WXAppSecret", "wx-secret"}, {"isOpenMeiQiaSdk", "1"}, {"JSControlOpenUrl", "0"}});
        servePlatforms();
        MakerService::setServiceHost(m_server.url(""));
        WXLoginAndShare::setApiHost(m_server.url(""));
        WBLoginAndShare::setApiHost(m_server.url(""));
        QQLoginAndShare::setApiHost(m_server.url(""));
        device::PhotoAlbum::setRoots((fs::path(m_home) / "Pictures").string(),
                                     (fs::path(m_home) / "Videos").string());
        ::setenv("PORTICO_RECEIPT_HOST", m_server.url("").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PORTICO_RECEIPT_HOST");
        device::PhotoAlbum::setRoots("", "");
        DemoAppTest::TearDown();
    }

    // WeChat's and Weibo's APIs, the one-key and SMS services, the purchase callback and the receipt
    // check; what the services received is kept.
    void servePlatforms() {
        auto& http = m_server.server();
        auto json = [](const char* text) {
            return [text](const httplib::Request&, httplib::Response& res) {
                res.set_content(text, "application/json");
            };
        };
        http.Get("/sns/oauth2/access_token", json(R"({"access_token":"T","openid":"O"})"));
        http.Get("/sns/userinfo", json(R"({"openid":"O","nickname":"你好 'q' \"d\"","sex":1})"));
        http.Get("/2/users/show.json", json(R"({"idstr":"W","gender":"m","name":"微博"})"));
        http.Get("/oauth2.0/me", json("callback( {\"openid\":\"Q\",\"unionid\":\"U&1\"} );\n"));
        http.Get("/user/get_user_info", json(R"({"ret":0,"nickname":"企鹅","gender":"男","city":"深圳"})"));
        http.Post("/req/api/server/Onekey/mobileQuery",
                  json(R"({"code":"00000","object":{"tel":"13800000000"}})"));
        http.Post("/index.php/app/sms/send_sms_code", json(R"({"code":1,"msg":"验证码 已发送"})"));
        http.Post("/iap/callback", json(R"({"codeState":"0"})"));
        auto keep = [this](const char* what) {
            return [this, what](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(m_mutex);
                m_received.emplace_back(what, req.body);
                res.set_content(R"({"code":1,"status":0})", "application/json");
            };
        };
        http.Post("/index.php/app/api/record", keep("record"));
        http.Post("/verifyReceipt", keep("receipt"));
    }
    bool received(const std::string& what, const std::string& part) {
        std::lock_guard lock(m_mutex);
        for (const auto& [name, body] : m_received)
            if (name == what && body.find(part) != std::string::npos) return true;
        return false;
    }

    // Every client installed; `client` answers its next requests with `answers`.
    static void script(const std::string& client, const Value& answers) {
        Value all = Value::object();
        for (const char* name : {"wechat", "qq", "weibo", "apple", "onekey", "store"})
            all[name] = Value{{"installed", true}};
        all[client]["answers"] = answers;
        sdk::testing::setScript(all);
    }

    // The share sheet once it is up; its items as "text" (texts and links) or "picture WxH".
    static std::optional<std::vector<std::string>> sheetItems() {
        std::shared_ptr<ActivityViewController> sheet;
        if (!support::spinUntil(
                [&] {
                    return (sheet = std::dynamic_pointer_cast<ActivityViewController>(topScreen())) !=
                           nullptr;
                },
                20s))
            return std::nullopt;
        std::vector<std::string> items;
        for (const auto& item : sheet->activityItems())
            items.push_back(item.kind == ActivityItem::Kind::Image ? "picture" : item.text);
        sheet->tapAction(ActivityViewController::kCancel);
        support::spinUntil([] { return !std::dynamic_pointer_cast<ActivityViewController>(topScreen()); },
                           5s);
        return items;
    }
    // The share panel in the window, if one is there.
    std::shared_ptr<YPopView> panel() const {
        for (const auto& view : m_window->subviews())
            if (auto found = std::dynamic_pointer_cast<YPopView>(view)) return found;
        return nullptr;
    }
    // The share panel once its items have come in; a click on the item of that title.
    bool choose(const std::string& title) {
        std::shared_ptr<YPopView> shown;
        if (!support::spinUntil(
                [&] {
                    shown = panel();
                    return shown && !shown->centerView->homeBtns.empty() &&
                           shown->centerView->homeBtns.back()->alpha() == 1.0;
                },
                20s))
            return false;
        for (const auto& button : shown->centerView->homeBtns) {
            if (button->currentTitle() != title) continue;
            const ui::Point at = testing::centreInWindow(button);
            if (!m_pointer.click(m_host->gtkWindow(), static_cast<int>(at.x), static_cast<int>(at.y)))
                return false;
            // The panel closes after the choice; the next row opens its own.
            return support::spinUntil([&] { return panel() == nullptr; }, 10s);
        }
        ADD_FAILURE() << "no item " << title;
        return false;
    }

    net::testing::ScopedFakeReachability m_reachability;
    testing::FakePointer m_pointer;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_received;
};

TEST_F(AccountCommandsTableTest, SignInAndPurchaseAnswersArriveExactly) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    const std::string own = m_server.url("/second.html");
    const std::string foreign = m_server.urlWithHost("localhost", "/second.html");
    // The profile's fields with the platform, pretty-printed on one line; the quotes stay as they are.
    const std::string wechatUser = R"({  "access_token": "T",  "nickname": "你好 'q' \"d\"",  "openid": "O",)"
                                   R"(  "platform": "weixin",  "sex": "男"})";
    struct Row {
        const char* name;
        const char* client; // whose answer the script fixes
        Value answer;
        Value body;
        std::optional<std::string> expected; // nothing: no answer comes
    };
    const Row rows[] = {
        {"WeChat sign-in",
         "wechat",
         "approve",
         {{"methodName", "login"}, {"platform", "WEIXIN"}},
         wechatUser},
        {"a foreign forward address answers instead",
         "wechat",
         "approve",
         {{"methodName", "login"}, {"platform", "weixin"}, {"forwardurl", foreign}},
         wechatUser},
        {"Weibo sign-in cancelled", "weibo", "cancel", {{"methodName", "login"}, {"platform", "SINA"}}, ""},
        {"the mini program opens",
         "wechat",
         "approve",
         {{"methodName", "OpenMiniProgram"}, {"name", "gh_1"}},
         "1"},
        {"one-key login",
         "onekey",
         Value{{"code", "00000"}, {"access_token", "tok"}},
         {{"methodName", "OXlogin"}},
         "00000,13800000000"},
        {"SMS code sent",
         "onekey",
         Value::array(),
         {{"methodName", "SmsStart"}, {"phone", "138 0000"}, {"smsSecret", "s"}},
         R"({"code":1,"msg":"验证码 已发送"})"},
        {"Sign in with Apple",
         "apple",
         Value{{"user", "001.abc"}, {"identityToken", "eyJ.tok"}},
         {{"methodName", "JsSignInWithApple"}},
         "001.abc,eyJ.tok"},
        {"a purchase, from the site's verdict",
         "store",
         Value{{"receipt", "R+/="}},
         {{"methodName", "IAP"},
          {"CBUrl", m_server.url("/iap/callback")},
          {"orderId", "ORDER"},
          {"productId", "PRODUCT"}},
         "1,ORDER,PRODUCT,UisvPQ=="},
        {"restored purchases", "store", Value::array(), {{"methodName", "RestoredIAP"}}, "UisvPQ=="},
        {"Alipay: nothing",
         "wechat",
         Value::array(),
         {{"methodName", "pay"}, {"paytype", "alipay"}, {"order", "a"}},
         {}},
        {"WeChat Pay: nothing",
         "wechat",
         Value::array(),
         {{"methodName", "WXPay"}, {"productName", "n"}, {"price", "1"}, {"outtradeNo", "T1"}},
         {}},
        {"UnionPay: nothing", "wechat", Value::array(), {{"methodName", "SetUPPay"}, {"tn", "201"}}, {}},
        {"SetHuanxin: nothing", "wechat", Value::array(), {{"methodName", "SetHuanxin"}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script(row.client, row.answer.is_array() ? row.answer : Value::array({row.answer}));
        post(*web, row.body);
        if (row.expected) {
            EXPECT_EQ(firstAnswer(*web), row.expected);
        } else {
            EXPECT_EQ(firstAnswer(*web, 2s), std::nullopt);
        }
        EXPECT_EQ(web->URL(), m_server.url("/index.html")) << "the page moved";
    }
    EXPECT_TRUE(received("record", "tok")) << "the one-key login was not recorded";
    EXPECT_TRUE(received("receipt", "UisvPQ==")) << "the receipt was not checked";

    // QQ with an own forward address: that page loads with the fields in its query, nothing is
    // answered.
    script("qq", Value::array({Value{{"accessToken", "qt"}, {"openId", "Q"}}}));
    post(*web, {{"methodName", "login"}, {"platform", "QQ"}, {"forwardurl", own}});
    EXPECT_TRUE(support::spinUntil([&] { return web->URL().rfind(own + "?platform=qq&", 0) == 0; }, 20s))
        << web->URL();
    EXPECT_EQ(web->URL(),
              own + "?platform=qq&accessToken=qt&city=%E6%B7%B1%E5%9C%B3&nickname=%E4%BC%81%E9%B9%85"
                    "&openid=Q&sex=%E7%94%B7&unionid=U%261");

    // SMS check with the service down: the error's text. Nothing can listen on port 0, so the
    // connection is always refused.
    MakerService::setServiceHost("http://127.0.0.1:0");
    ASSERT_TRUE(support::spinUntil([&] { return !web->isLoading(); }, 20s));
    post(*web, {{"methodName", "SmsCheck"}, {"phone", "1"}, {"code", "2"}});
    const auto error = firstAnswer(*web);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_EQ(error->find('{'), std::string::npos) << *error;

    // The chat screen comes over the page, pushed onto the page's navigation.
    auto navigation = homeScreen()->navigationController();
    ASSERT_TRUE(navigation);
    post(*web, {{"methodName", "OpenMQChat"}, {"customizedId", "u1"}});
    EXPECT_TRUE(support::spinUntil(
        [&] {
            return std::dynamic_pointer_cast<sdk::MQChatViewController>(navigation->topViewController()) !=
                   nullptr;
        },
        10s));
}

TEST_F(AccountCommandsTableTest, SharesAnswerOrShowTheirSheet) {
    fnd::testing::LogCapture log;
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    const std::string picture = m_server.url("/ad.png");
    struct Row {
        const char* name;
        Value answer; // WeChat's
        Value body;
        const char* item; // the share panel's item to choose; "" when there is no panel
        std::string expected;
    };
    const Row rows[] = {
        {"the page to a WeChat friend",
         "approve",
         {{"methodName", "share"}, {"title", "标题"}, {"content", "50% off"}, {"imageurl", picture}},
         "微信好友",
         "1"},
        {"a picture to the timeline by the panel",
         "approve",
         {{"methodName", "shareImage"}, {"imageurl", picture}},
         "朋友圈",
         "1"},
        {"a picture straight to the timeline",
         "approve",
         {{"methodName", "ShareImgByPlatfrom"}, {"platform", "WEIXIN_TIMELINE"}, {"imageurl", picture}},
         "",
         "1"},
        {"a page straight to a friend, refused",
         "fail",
         {{"methodName", "ShareImgWithTxt"}, {"platform", "WEIXIN"}, {"title", "t"}, {"targetUrl", picture}},
         "",
         "0"},
        {"a video",
         "approve",
         {{"methodName", "ShareVideo"},
          {"platform", "WEIXIN"},
          {"videoUrl", picture},
          {"thumbImgUrl", picture}},
         "",
         "1"},
        {"music, cancelled",
         "cancel",
         {{"methodName", "ShareMusic"},
          {"platform", "WEIXIN_TIMELINE"},
          {"musicUrl", picture},
          {"thumbImgUrl", picture}},
         "",
         "0"},
        {"the screen to a QQ friend by the panel",
         "approve",
         {{"methodName", "shareCutImage"}},
         "QQ好友",
         "1"},
        {"the screen straight to QZone, cancelled",
         "cancel",
         {{"methodName", "ShareCImgByPlatform"}, {"platform", "QZONE"}},
         "",
         "0"},
        {"a mini-program card",
         "approve",
         {{"methodName", "shareApplet"}, {"pageUrl", picture}, {"appletId", "gh_1"}, {"imageUrl", picture}},
         "",
         "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool qq = std::string(row.name).find("QQ") != std::string::npos ||
                        std::string(row.name).find("QZone") != std::string::npos;
        script(qq ? "qq" : "wechat", Value::array({row.answer}));
        post(*web, row.body);
        if (*row.item) {
            ASSERT_TRUE(choose(row.item));
        }
        EXPECT_EQ(firstAnswer(*web), row.expected);
    }
    // The screen shares waited for the page to show drawn, not for the wait's end.
    EXPECT_FALSE(log.contains("did not show a drawn picture in time"));
    // Each screen share left its picture in the album: the page as it showed, drawn.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(device::PhotoAlbum::folder(device::AlbumKind::Picture)))
        if (entry.path().filename().string()[0] != '.') kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 2u);
    auto page = homeScreen()->myWebView();
    const ui::Rect area = page->convertRectTo(page->bounds(), nullptr);
    for (const auto& file : kept) {
        SCOPED_TRACE(file.filename().string());
        auto screen = ui::Image::fromFile(file.string());
        ASSERT_TRUE(screen);
        // The page's own colour where the page begins: the web content is in the picture, drawn.
        const double scale = screen->pixelWidth() / m_window->bounds().width();
        const ui::Color hero = screen->pixelAt(static_cast<int>((area.x() + 5) * scale),
                                               static_cast<int>((area.y() + 5) * scale));
        EXPECT_NEAR(hero.red, 253 / 255.0, 0.03);
        EXPECT_NEAR(hero.green, 242 / 255.0, 0.03);
        EXPECT_NEAR(hero.blue, 233 / 255.0, 0.03);
    }

    // The panel's copy: the page's address on the clipboard, "复制成功", no answer.
    post(*web, {{"methodName", "share"}, {"title", "标题"}});
    ASSERT_TRUE(choose("复制链接"));
    ASSERT_TRUE(support::spinUntil([] { return ui::testing::lastAlert() != nullptr; }, 5s));
    EXPECT_EQ(ui::testing::lastAlert()->title(), "复制成功");
    ui::testing::lastAlert()->tapAction("确定");
    auto copied = support::awaitAnswer<std::optional<std::string>>(
        [](auto done) { device::Clipboard::shared().readString(done); });
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, std::optional<std::string>(m_server.url("/index.html")));

    // The sheets: the panel's system share, the commands' own, the several pictures (one missing).
    post(*web, {{"methodName", "share"},
                {"title", "标题"},
                {"targetUrl", "https://shop.example.com/a"},
                {"imageurl", picture}});
    ASSERT_TRUE(choose("系统分享"));
    EXPECT_EQ(sheetItems(), (std::vector<std::string>{"标题", "picture", "https://shop.example.com/a"}));
    const struct {
        const char* name;
        Value body;
        std::vector<std::string> items;
    } sheets[] = {
        {"systemShare",
         {{"methodName", "systemShare"},
          {"title", "标题"},
          {"targetUrl", "https://shop.example.com/b"},
          {"imageurl", picture}},
         {"https://shop.example.com/b", "picture", "标题"}},
        {"systemShareTxt",
         {{"methodName", "systemShareTxt"}, {"content", "https://shop.example.com/c"}},
         {"https://shop.example.com/c"}},
        {"systemShareImg", {{"methodName", "systemShareImg"}, {"image", picture}}, {"picture"}},
        {"systemShareImgs",
         {{"methodName", "systemShareImgs"},
          {"images", Value::array({picture, m_server.url("/start-ad.png")})}},
         {"picture", "picture"}},
        {"ShareMultiImage",
         {{"methodName", "ShareMultiImage"},
          {"data", Value::array({picture, m_server.url("/missing.png"), m_server.url("/start-ad.png")})},
          {"descript", "多图"}},
         {"picture", "picture"}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        post(*web, sheet.body);
        EXPECT_EQ(sheetItems(), sheet.items);
        EXPECT_EQ(firstAnswer(*web, 1s), std::nullopt);
    }
}

} // namespace
} // namespace portico
