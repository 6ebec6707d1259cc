/*
 * Drives the side menu through row selections and direct calls, and checks the alerts,
 * notifications, opened pages and share calls that follow. The helper make writes the settings,
 * puts the menu and a main page into the shared slider container and shows it. That container and
 * the share services outlive a single test, so the services are taken out again in TearDown, and
 * some loops reset the container before building the next menu. Network answers arrive later, so
 * tests wait for an effect or run the pending work before they check.
 */
#include "shell/LeftViewController.h"

#include "ShellFixture.h"
#include "core/AdvData.h"
#include "core/NotificationNames.h"
#include "core/UUID.h"
#include "platform/device/testing/FakeLauncher.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewCell.h"
#include "web/QRCodeResultController.h"
#include "web/ShareMsgSource.h"
#include "web/ViewController.h"

namespace portico {
namespace {

using fnd::Value;

// The extra keys are merged last and can replace the three standard ones.
Value entry(const std::string& type, const std::string& url = "", Value extra = Value::object()) {
    Value e = {{"menuText", "Row"}, {"menuType", type}, {"menuUrl", url}};
    e.update(extra);
    return e;
}

// A share panel that records what it is asked and picks what the test says.
class RecordingShareServices : public ShareServices {
public:
    void showPanel(const ui::ViewPtr&, const std::vector<ShareItem>& items,
                   std::function<void(const ShareItem&)> select) override {
        shown.push_back(items);
        // The choice is made at once, inside the call, and the item passed back has a title but an
        // empty second field. The menu therefore has to tell the entries apart by title. The
        // choice is not checked against the offered items, so a test can pick one that was not
        // listed.
        if (!pick.empty()) select(ShareItem{pick, ""});
    }
    void shareToWeChat(const ShareMsg& m, const ShareImage& i, int style) override {
        // Style number, title and picture source are put into one text, so a test compares a
        // single string such as "wechat 1 T local".
        calls.push_back("wechat " + std::to_string(style) + " " + m.title + (i.isLocal ? " local" : ""));
    }
    void shareToQZone(const ShareMsg&, const ShareImage&) override { calls.push_back("qzone"); }
    void shareToQQ(const ShareMsg&, const ShareImage&) override { calls.push_back("qq"); }
    void shareToWeibo(const ShareMsg&, const ShareImage&) override { calls.push_back("weibo"); }
    void presentSystemShare(const ui::ViewControllerPtr&, const std::string& title, const ui::ImagePtr& image,
                            const std::string& link) override {
        // The " image" ending appears only when a picture was handed over; its absence shows that
        // none was.
        calls.push_back("system " + title + " " + link + (image ? " image" : ""));
    }
    // Left empty, the panel is recorded but nothing is chosen.
    std::string pick;
    std::vector<std::vector<ShareItem>> shown;
    std::vector<std::string> calls;
};

// A tab's page that hands a given message to the share entry.
class SharingPage : public ui::ViewController, public ShareMsgSource {
public:
    // The handler runs before this returns, so no waiting is needed for the message.
    void getshareMsg(std::function<void(const ShareMsg&)> handler) override { handler(message); }
    ShareMsg message;
};

class LeftViewControllerTest : public testing::ShellFixture {
protected:
    void SetUp() override {
        testing::ShellFixture::SetUp();
        services = std::make_shared<RecordingShareServices>();
        // Set after the base SetUp and removed before the base TearDown, so the recorder is in
        // place exactly while the fixture is.
        ShareServices::setShared(services);
    }
    void TearDown() override {
        ShareServices::setShared(nullptr);
        testing::ShellFixture::TearDown();
    }
    // The side menu inside a root container whose main page is `main` (a plain screen by default).
    std::shared_ptr<LeftViewController> make(Value values, ui::ViewControllerPtr main = nullptr) {
        // The settings go first because the menu reads them. Both sides of the container are then
        // filled in before it is shown, and the width is set before the menu's view is loaded, as
        // the header takes its 247 points from it.
        settings(values);
        auto slider = SliderViewController::sharedSliderController();
        menu = std::make_shared<LeftViewController>();
        menu->contenViewWidth = 247;
        slider->LeftVC = menu;
        slider->MainVC = main ? main : std::make_shared<ui::ViewController>();
        show(slider);
        menu->loadViewIfNeeded();
        // Work queued while the views were loading is finished here, so tests start with a settled
        // menu.
        scheduler->runPending();
        return menu;
    }
    // Asks the controller for the cell as the table would, so the row need not be visible. The
    // result is null if the cell is of another class.
    std::shared_ptr<LeftViewCell> cell(std::size_t row) {
        return std::dynamic_pointer_cast<LeftViewCell>(
            menu->cellForRowAtIndexPath(*menu->myTabelVeiw(), {0, static_cast<long>(row)}));
    }

    std::shared_ptr<RecordingShareServices> services;
    std::shared_ptr<LeftViewController> menu;
};

TEST_F(LeftViewControllerTest, RowsByFunctionCodeWithTheirSwitchesOff) {
    struct Case {
        const char* type;
        const char* url;
        const char* alert;        // the alert shown, or none
        const char* notification; // the notification posted, or none
        Value object;
    };
    // Codes 0, 1, 3 and 4 need a switch that is not set here, so each shows its own alert. Codes 7
    // and 8 post their number as the object, 9 and an empty code post the row's address, and the
    // unknown code 12 does nothing. Row i of the menu is case i.
    const Case cases[] = {
        {"0", "", "没有开启分享功能", nullptr, Value()},
        {"1", "", "没有开启扫码功能", nullptr, Value()},
        {"3", "", "没有开启清除缓存功能", nullptr, Value()},
        {"4", "", "没有开启浏览器打开地址功能", nullptr, Value()},
        {"7", "https://x.example", nullptr, notification::kFunctionPWKWebview, "7"},
        {"8", "", nullptr, notification::kFunctionPWKWebview, "8"},
        {"9",
         "https://shop.example.com/a",
         nullptr,
         notification::kQRCodeResult,
         {{"urlString", "https://shop.example.com/a"}}},
        {"", "page/b", nullptr, notification::kQRCodeResult, {{"urlString", "page/b"}}},
        {"12", "", nullptr, nullptr, Value()},
    };
    // The share entry asks the selected tab's page, so the main page is a tab bar here.
    settings({{"Tabbar", Value::array({{{"btn_url", "https://s.example"}, {"btn_function", "\"\""}}})}});
    auto tabs = std::make_shared<GXViewController>();
    Value menuList = Value::array();
    for (const auto& c : cases)
        menuList.push_back(entry(c.type, c.url));
    make({{"leftMenu", menuList},
          {"Tabbar", Value::array({{{"btn_url", "https://s.example"}, {"btn_function", "\"\""}}})}},
         tabs);
    // The tab's root page shares what it shows.
    auto page = std::make_shared<SharingPage>();
    // Replaces the page built from the settings by one that can hand over a message. The share row
    // is then stopped by its switch, not by a page with nothing to share.
    std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0])
        ->setViewControllers({page});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        posted.clear();
        // The menu is opened for every row, so that a row which posts can be seen to close it.
        SliderViewController::sharedSliderController()->showLeftViewController();
        scheduler->advance(1);
        // The history keeps growing over the loop, so a new alert is recognised by the count and
        // not by the last entry.
        const auto alertsBefore = ui::testing::alertHistory().size();
        menu->didSelectRowAtIndexPath(*menu->myTabelVeiw(), {0, static_cast<long>(i)});
        scheduler->runPending();
        const auto alerts = ui::testing::alertHistory();
        if (c.alert) {
            ASSERT_EQ(alerts.size(), alertsBefore + 1) << c.type;
            EXPECT_EQ(alerts.back()->title(), "提示") << c.type;
            EXPECT_EQ(alerts.back()->message(), c.alert) << c.type;
            // Closes the alert before the next row is tried.
            alerts.back()->tapAction("确定");
        } else {
            EXPECT_EQ(alerts.size(), alertsBefore) << c.type;
        }
        if (c.notification) {
            auto notes = postedNamed(c.notification);
            ASSERT_EQ(notes.size(), 1u) << c.type;
            EXPECT_EQ(notes[0].object, c.object) << c.type;
            // ...and the menu closes.
            scheduler->advance(1);
            EXPECT_FALSE(SliderViewController::sharedSliderController()->showingLeft()) << c.type;
        } else {
            EXPECT_TRUE(postedNamed(notification::kQRCodeResult).empty()) << c.type;
            EXPECT_TRUE(postedNamed(notification::kFunctionPWKWebview).empty()) << c.type;
        }
        // Rows that only alert or do nothing may leave the menu open; this brings back the main
        // page so that every case starts alike.
        SliderViewController::sharedSliderController()->showContentControllerWithModel("");
        scheduler->advance(1);
    }
    EXPECT_TRUE(services->shown.empty());
}

TEST_F(LeftViewControllerTest, RowsShowTheirIconTitleAndRightImage) {
    writeImage("icon.png", {24, 24});
    writeImage("arrow.png", {16, 16});
    // Style "2" shows the icon without the title, and "3" the title without the icon. The third
    // entry is a text and not an object, yet it still counts as a row.
    make({{"leftMenuTextColor", "FF0000"},
          {"leftMenu", Value::array({entry("", "", {{"menuImage", "icon"}, {"leftStyle", "2"}}),
                                     entry("", "",
                                           {{"menuImage", "icon"},
                                            {"leftStyle", "3"},
                                            {"menuRightImage", "arrow"},
                                            {"menuTextFont", "20"},
                                            {"menuTextAlignment", "center"}}),
                                     "not an entry"})}});
    ASSERT_EQ(menu->entries().size(), 3u);
    auto iconOnly = cell(0);
    EXPECT_EQ(iconOnly->nameLabel->text(), "");
    EXPECT_TRUE(iconOnly->myImageView->image());
    EXPECT_FALSE(iconOnly->rightImageView->image());
    // 17 is the font size of a row that sets none; the next row asks for 20.
    EXPECT_EQ(iconOnly->nameLabel->font().pointSize(), 17);

    auto titleOnly = cell(1);
    EXPECT_EQ(titleOnly->nameLabel->text(), "Row");
    EXPECT_FALSE(titleOnly->myImageView->image());
    EXPECT_EQ(titleOnly->titleLeft, -24); // the title takes the icon's place
    ASSERT_TRUE(titleOnly->rightImageView->image());
    // The arrow is drawn in the menu's text colour, FF0000, so its middle pixel is pure red
    // whatever the file held.
    EXPECT_EQ(titleOnly->rightImageView->image()->pixelAt(8, 8), ui::Color::redColor()); // tinted
    EXPECT_EQ(titleOnly->nameLabel->font().pointSize(), 20);
    EXPECT_EQ(titleOnly->nameLabel->textAlignment(), ui::TextAlignment::Center);
    // Without a header the table starts at 20; with one it starts at the header's bottom, 142.
    EXPECT_EQ(menu->myTabelViewY, 20);
    EXPECT_FALSE(menu->headerView());
}

TEST_F(LeftViewControllerTest, HeaderShowsTheIconAndTheName) {
    // The bundle information and the icon file are both needed before make, which builds the
    // header. Of the two icon names listed, only "AppIcon" has a file here.
    writeInfo({{"CFBundleDisplayName", "Shop"},
               {"CFBundleIcons",
                {{"CFBundlePrimaryIcon", {{"CFBundleIconFiles", Value::array({"a", "AppIcon"})}}}}}});
    writeImage("AppIcon.png", {60, 60});
    make({{"is_left_menu_top_image", "1"}, {"is_left_menu_top_image_circle", "1"}});
    EXPECT_EQ(menu->myTabelViewY, 142);
    ASSERT_TRUE(menu->headerView());
    EXPECT_EQ(menu->headerView()->frame(), ui::Rect(0, 0, 247, 142));
    // The header's order is fixed: the icon first, then the name.
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(menu->headerView()->subviews()[0]);
    ASSERT_TRUE(icon && icon->image());
    EXPECT_EQ(icon->cornerRadius(), 25);
    auto name = std::dynamic_pointer_cast<ui::Label>(menu->headerView()->subviews()[1]);
    EXPECT_EQ(name->text(), "Shop");
}

TEST_F(LeftViewControllerTest, AdvertisementRepliesAreStoredWithoutNulls) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        Value stored; // "advdata" afterwards (null: none)
        bool stripHidden;
    };
    const Value before = {{"ad_pic", "old"}};
    // Code "200" stores "datas" with the nulls taken out, also inside lists, so [1, null] becomes
    // [1]; the strip hides when no picture is left. Another code removes what was stored. An
    // answer that is no JSON, or a failed request, changes nothing and keeps the old picture.
    const Case cases[] = {
        {"empty picture",
         200,
         R"({"code":"200","datas":{"ad_pic":"","ad_url":"https://ad.example"}})",
         {{"ad_pic", ""}, {"ad_url", "https://ad.example"}},
         true},
        {"nulls",
         200,
         R"({"code":"200","datas":{"ad_pic":null,"ad_url":null,"list":[1,null]}})",
         {{"list", Value::array({1})}},
         true},
        {"other code", 200, R"({"code":"400","datas":{"ad_pic":"x"}})", Value(), false},
        {"not JSON", 200, "<html>", before, false},
        {"failure", 500, "{}", before, false},
    };
    startServer();
    for (const auto& c : cases) {
        // Every case starts from the same stored advertisement, so kept, replaced and removed data
        // can be told apart afterwards.
        AdvData::store(before);
        {
            // The answer is also read while the server handles a request, so it is changed under
            // the lock.
            std::lock_guard lock(mutex);
            advStatus = c.status;
            advAnswer = c.answer;
        }
        // Counted before make, because building the menu already sends the request.
        const int hitsBefore = advHits();
        make({{"is_leftAdve", "1"}, {"api_adve", server->url("/api/adve")}});
        ASSERT_TRUE(menu->advImgView()) << c.name;
        if (c.stored != before) {
            ASSERT_TRUE(waitFor([&] { return AdvData::stored() != before; })) << c.name;
        } else {
            // Nothing may change: give the answer a moment to arrive.
            ASSERT_TRUE(waitFor([&] { return advHits() == hitsBefore + 1; })) << c.name;
            // The condition is never true, so this runs the full half second. That gives a wrongly
            // stored answer time to show up.
            scheduler->runUntil([] { return false; }, std::chrono::milliseconds(500));
        }
        EXPECT_EQ(AdvData::stored(), c.stored) << c.name;
        EXPECT_EQ(menu->advImgView()->isHidden(), c.stripHidden) << c.name;
        // The defaults can still be written with what was stored.
        EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().synchronize()) << c.name;
        // The menu of this case is let go before the shared container is reset, so the next make
        // starts with a new one.
        window->setRootViewController(nullptr);
        portico::testing::resetSliderViewController();
    }
}

TEST_F(LeftViewControllerTest, AdvertisementTapOpensOnlyItsWebAddress) {
    for (const auto& [address, opens] :
         {std::pair{"https://ad.example/p", true}, {"javascript:x()", false}, {"", false}}) {
        // The address is stored after the menu is built, so the tap has to read it at that moment.
        // Only the http(s) address is posted; the script address and the empty one are dropped
        // without a notification.
        make({});
        posted.clear();
        AdvData::store({{"ad_url", address}});
        menu->jumpAdv();
        const auto notes = postedNamed(notification::kQRCodeResult);
        EXPECT_EQ(notes.size(), opens ? 1u : 0u) << address;
        if (opens) {
            EXPECT_EQ(notes[0].object, (Value{{"urlString", address}}));
        }
    }
}

TEST_F(LeftViewControllerTest, RedPacketFirstAsksThenOpensTheLastOffer) {
    startServer();
    make({{"inid", "7"}, {"hb_mark", "m"}, {"leftMenu", Value::array({entry("13")})}});
    // No offer is known yet, so this first choice opens nothing and only asks the server. The
    // request carries an empty packet id, and the answer's address is kept for the next choice.
    menu->didSelectRowAtIndexPath(*menu->myTabelVeiw(), {0, 0});
    ASSERT_TRUE(waitFor([&] { return menu->hongbaoURL == "https://maker.example/hb/2"; }));
    EXPECT_TRUE(pagesAsked.empty());
    EXPECT_EQ(counts[0].fields.at("redpacket_id"), "");
    EXPECT_EQ(counts[0].fields.at("type"), "99");

    menu->didSelectRowAtIndexPath(*menu->myTabelVeiw(), {0, 0});
    // The page opens at once from the stored offer, without waiting for the second request. That
    // request then carries R2, the id from the first answer.
    ASSERT_EQ(pagesAsked.size(), 1u);
    EXPECT_EQ(pagesAsked[0].beginUrl, "https://maker.example/hb/2");
    EXPECT_EQ(pagesAsked[0].title, "Next");
    ASSERT_TRUE(waitFor([&] { return countCount() == 2; }));
    EXPECT_EQ(counts[1].fields.at("redpacket_id"), "R2");
    EXPECT_EQ(counts[1].fields.at("deviceid"), UUID::getUUID());
}

TEST_F(LeftViewControllerTest, SharePanelWaitsForThePictureAndCopiesTheLink) {
    startServer();
    make({{"is_share", "1"}, {"JSControlOpenUrl", "1"}});
    // Neither WeChat nor QQ installed, no Weibo id: the system sheet, the browser and the copy.
    services->pick = "复制链接";
    // The picture is fetched before the panel opens, and the panel has to appear even though no
    // picture was put on the server.
    menu->jsShareMsg(ShareMsg{"T", server->url("/missing.png"), "C", "https://s.example/p", ""});
    EXPECT_TRUE(services->shown.empty()); // the picture is still on its way
    ASSERT_TRUE(waitFor([&] { return !services->shown.empty(); }));
    EXPECT_EQ(services->shown[0],
              (std::vector<ShareItem>{
                  {"系统分享", "systemShare"}, {"浏览器打开", "browser"}, {"复制链接", "copyLink"}}));
    std::optional<std::string> copied;
    // The text is delivered through a callback, so pending work has to run before it is compared.
    device::Clipboard::shared().readString([&](std::optional<std::string> text) { copied = text; });
    scheduler->runPending();
    EXPECT_EQ(copied, "https://s.example/p");
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->title(), "复制成功");

    // A message without a picture shares the application's icon; an address other than http(s) is
    // not fetched.
    services->pick = "朋友圈";
    menu->jsShareMsg(ShareMsg{"T", "", "C", "", ""});
    scheduler->runPending();
    ASSERT_EQ(services->calls.size(), 1u);
    EXPECT_EQ(services->calls[0], "wechat 1 T local");
    services->pick = "系统分享";
    menu->jsShareMsg(ShareMsg{"T", "file:///etc/passwd", "C", "https://s.example/q", ""});
    // No waiting is needed here, since nothing is fetched for a file address. The recorded call
    // has no " image" ending, so the share goes out without a picture.
    scheduler->runPending();
    ASSERT_EQ(services->calls.size(), 2u);
    EXPECT_EQ(services->calls[1], "system T https://s.example/q");
}

TEST_F(LeftViewControllerTest, BrowserEntryOpensOnlyAWebPageShownInATab) {
    settings({{"Tabbar", Value::array({{{"btn_url", "https://s.example/tab"}, {"btn_function", "\"\""}}})}});
    // Takes the place of the system launcher for this scope and keeps the addresses it is given.
    device::testing::ScopedFakeLauncher launcher;
    auto tabs = std::make_shared<GXViewController>();
    // "BrowserType" 0 and an empty value open the tab's address, and 5 opens nothing. The setting
    // is left out altogether in the second half, which opens as well.
    for (const auto& [number, opens] : {std::pair{"0", true}, {"", true}, {"5", false}}) {
        make({{"JSControlOpenUrl", "1"},
              {"BrowserType", number},
              {"Tabbar", Value::array({{{"btn_url", "https://s.example/tab"}, {"btn_function", "\"\""}}})}},
             tabs);
        const auto before = launcher->opened().size();
        menu->openURLWithBrowser();
        scheduler->runPending();
        EXPECT_EQ(launcher->opened().size(), before + (opens ? 1 : 0)) << number;
        if (opens) {
            EXPECT_EQ(launcher->opened().back(), "https://s.example/tab");
        }
        window->setRootViewController(nullptr);
        portico::testing::resetSliderViewController();
        // The old tab bar belonged to the container just reset, so the next round gets its own.
        tabs = std::make_shared<GXViewController>();
    }

    // A secondary web page over the tab's page opens its own start address.
    make({{"JSControlOpenUrl", "1"},
          {"Tabbar", Value::array({{{"btn_url", "https://s.example/tab"}, {"btn_function", "\"\""}}})}},
         tabs);
    // The tab's navigation controller holds the pages, so the page on top of its stack is the one
    // whose address counts.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    ASSERT_TRUE(navigation);
    SecondaryPageRequest request;
    request.beginUrl = "https://s.example/offer";
    // Pushed without animation, so the page is on top before the browser entry is used on the next
    // lines.
    navigation->pushViewController(QRCodeResultController::makeFromRequest(request), ui::Animated::No);
    const auto before = launcher->opened().size();
    menu->openURLWithBrowser();
    scheduler->runPending();
    ASSERT_EQ(launcher->opened().size(), before + 1);
    EXPECT_EQ(launcher->opened().back(), "https://s.example/offer");
}

} // namespace
} // namespace portico
