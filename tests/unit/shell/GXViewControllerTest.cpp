/*
 * Builds a tab bar controller from settings and checks its pages, its bar and what it posts. The
 * helper make writes the settings, registers the native address patterns, then creates and shows
 * the controller; after that a test taps by handing a button to changeViewController, or posts a
 * notification. Results are read from the views and from the notifications the fixture collects in
 * posted, which some tests clear first because startup already posts. Moves and server answers end
 * later, so tests advance the scheduler or wait. Several tests with a table of cases set the
 * fixture up again for each case, to start from a new controller.
 */
#include "shell/GXViewController.h"

#include "ShellFixture.h"
#include "core/NotificationNames.h"
#include "core/UUID.h"
#include "pages/ListViewController.h"
#include "pages/NativePages.h"
#include "platform/ui/Application.h"
#include "platform/ui/testing/UiTesting.h"
#include "web/ViewController.h"

namespace portico {
namespace {

using fnd::Value;

// The text is two quote characters, not an empty string. A tab needs this value and an http
// address to become a page tab, unless a native pattern takes its address.
const Value kPageTab = "\"\""; // a page tab's "btn_function"

// The extra keys are merged last, so they can add to the four standard ones or replace them.
Value tab(const std::string& url, const Value& function, Value extra = Value::object()) {
    Value item = {{"btn_txt", "T"}, {"btn_url", url}, {"btn_function", function}, {"btn_nav_title", "Nav"}};
    item.update(extra);
    return item;
}

class GXViewControllerTest : public testing::ShellFixture {
protected:
    // The values of the test override the two base settings. Everything the controller reads has
    // to be in place before it is constructed, so the settings and the patterns come first and
    // show comes last.
    std::shared_ptr<GXViewController> make(Value values) {
        Value base = {{"is_bottom_menu", "1"}, {"MainUrl", "https://shop.example.com/main"}};
        base.update(values);
        settings(base);
        // The patterns are pushed in the order main, list, member, linkage, and that order matters
        // when two of them take the same address. A key that yields no cut pattern adds nothing.
        for (const char* key :
             {"nativeMainMatchUrl", "nativeListMatchUrl", "nativeMemberMatchUrl", "nativeLinkageMatchUrl"})
            if (auto cut = PrimitiveTool::stringInterceptLink(fnd::textOf(base, key).value_or("")))
                PrimitiveTool::shareInstance().primitiveMuArray().push_back(*cut);
        auto tabs = std::make_shared<GXViewController>();
        show(tabs);
        return tabs;
    }
    // Relies on button i being subview i of the bar. The index one past the last button is the
    // line, for which the cast gives null; a larger index throws from at().
    static std::shared_ptr<GXCustomButton> button(const GXViewController& tabs, std::size_t i) {
        return std::dynamic_pointer_cast<GXCustomButton>(tabs.tabBarView()->subviews().at(i));
    }
    // Each tab is a navigation controller, and the page made for the tab is the first one on its
    // stack. The cast is unchecked, so this must be used only on such tabs.
    static ui::ViewControllerPtr page(const GXViewController& tabs, std::size_t i) {
        return std::static_pointer_cast<ui::NavigationController>(tabs.viewControllers().at(i))
            ->viewControllers()
            .front();
    }
    // Tabs 0 and 1 are pages, 2 and 3 open the same three-row menu through function "10", and 4 is
    // a plain function tab. The rows cover an address, an empty address with a function, and
    // neither of them.
    static Value fivePopUpTabs() {
        Value items = Value::array({{{"displayName", "A"}, {"jumpToUrl", "page/a"}},
                                    {{"displayName", "B"}, {"jumpToUrl", ""}, {"function", "3"}},
                                    {{"displayName", "C"}}});
        return Value::array({tab("https://s.example/0", kPageTab), tab("https://s.example/1", kPageTab),
                             tab("", "10", {{"btn_upItems", items}}), tab("", "10", {{"btn_upItems", items}}),
                             tab("", "7")});
    }
};

TEST_F(GXViewControllerTest, EachTabGetsItsPageAndFunction) {
    const std::string mainPattern = "https://shop.example.com/home*";
    // This pattern is shorter than the main one and takes the same addresses, so a win for it
    // cannot come from being the closer match.
    const std::string listPattern = "https://shop.example.com/ho*";
    auto tabs =
        make({{"nativeMainMatchUrl", mainPattern},
              {"nativeListMatchUrl", listPattern},
              {"Tabbar", Value::array({tab("https://shop.example.com/a/", kPageTab),
                                       tab("https://shop.example.com/b", "0"), tab("page/c", kPageTab),
                                       tab("https://shop.example.com/home/42", "7")})}});
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    ASSERT_EQ(tabs->tabBarCount, 4u);

    auto web = std::dynamic_pointer_cast<portico::ViewController>(page(*tabs, 0));
    ASSERT_TRUE(web);
    // The address was given as ".../a/", and the page starts at ".../a".
    EXPECT_EQ(web->beginUrl, "https://shop.example.com/a"); // one trailing "/" cut
    EXPECT_TRUE(web->loadUrl);
    EXPECT_EQ(web->title(), "Nav");
    EXPECT_EQ(button(*tabs, 0)->function, "indexUrl");

    // Another function, or an address that is not http: a function tab with an empty page.
    for (std::size_t i : {1u, 2u}) {
        auto empty = std::dynamic_pointer_cast<portico::ViewController>(page(*tabs, i));
        ASSERT_TRUE(empty) << i;
        EXPECT_EQ(empty->beginUrl, "") << i;
        EXPECT_FALSE(empty->loadUrl) << i;
    }
    // A function tab keeps its configured code, even when that code is the page tab's two quotes
    // and only the address ruled the page out. Tabs that do have a page get "indexUrl" instead.
    EXPECT_EQ(button(*tabs, 1)->function, "0");
    EXPECT_EQ(button(*tabs, 2)->function, "\"\"");

    // Both patterns take the address: the list page (the last match), whatever the function says.
    auto native = std::dynamic_pointer_cast<ListViewController>(page(*tabs, 3));
    ASSERT_TRUE(native);
    EXPECT_EQ(native->param(),
              regexpress::jiequRegExpressResult("https://shop.example.com/home/42", listPattern));
    EXPECT_EQ(native->myTitle(), "Nav");
    EXPECT_EQ(button(*tabs, 3)->function, "indexUrl");
    EXPECT_FALSE(tabs->bottomItems[3].isWeb);
    EXPECT_EQ(tabs->bottomItems[3].content, "1");

    // The bar: button i is subview i, the line follows them.
    ASSERT_EQ(tabs->tabBarView()->subviews().size(), 5u);
    EXPECT_EQ(tabs->tabBarView()->subviews()[4]->tag(), GXViewController::kLineTag);
}

// "ChangeTabbar" hands a tab's web page an address from a page: only a web address becomes the
// address of that bridge-carrying page.
TEST_F(GXViewControllerTest, ATabsPageTakesOnlyAWebAddressFromAPage) {
    auto tabs = make({{"Tabbar", fivePopUpTabs()}});
    auto web = std::dynamic_pointer_cast<portico::ViewController>(page(*tabs, 1));
    ASSERT_TRUE(web);
    const std::string before = web->beginUrl;
    // The refused addresses come first, while the page still has its starting address to compare
    // with. The accepted one changes beginUrl and so has to be the last case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///etc/passwd", before},
        {"data:text/html,<script>alert(1)</script>", before},
        {"javascript:alert(1)", before},
        {"portico-resource://bundle/x.html", before},
        {"https://shop.example.com/t", "https://shop.example.com/t"},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        // The fifth argument, 1, is the index of the tab under test, and the eighth is the
        // address. The other texts stay empty, so only the address is of interest here.
        web->jsChangeTabbarBtnTitle("", "", "", "", 1, "", "", url, "", "", "", 0, "");
        EXPECT_EQ(web->beginUrl, expected);
    }
}

TEST_F(GXViewControllerTest, HomeTabOrTheMainAddressWhenNoButtonIsAPageTab) {
    // Each case gives a tab list and a home index, and says whether startup ends on the plain
    // first page or on a marked home tab.
    struct Case {
        const char* name;
        Value tabbar;
        Value homePage;
        bool firstShown; // the first page shows, nothing is marked or posted
        const char* firstAddress;
    };
    // With two tabs the bar holds buttons 0 and 1 and the line at 2. Home "5" finds no subview and
    // "2" finds the line, so both leave the first page showing with nothing marked. With no page
    // tab at all, home "1" is not followed either, and the first slot gets the main address. In
    // the last case tab 1 is a page, so slot 0 stays an empty function page.
    const Case cases[] = {
        // The first slot then shows "MainUrl".
        {"only function tabs", Value::array({tab("https://s.example/0", "7"), tab("", "9")}), "1", true,
         "https://shop.example.com/main"},
        {"home beyond the tabs", Value::array({tab("https://s.example/0", kPageTab), tab("", "9")}), "5",
         true, "https://s.example/0"},
        {"home on the line", Value::array({tab("https://s.example/0", kPageTab), tab("", "9")}), "2", true,
         "https://s.example/0"},
        {"home on a page tab", Value::array({tab("", "9"), tab("https://s.example/1", kPageTab)}), "1", false,
         ""},
    };
    for (const auto& c : cases) {
        // All cases run inside one test, so the fixture has to be taken down and set up by hand
        // between them.
        TearDown();
        SetUp();
        auto tabs = make({{"Tabbar", c.tabbar}, {"HomePage", c.homePage}});
        // Startup has already run inside make, so a click posted for the home tab is in the list
        // by now.
        const auto clicks = postedNamed(notification::kTabBarClick);
        auto first = std::dynamic_pointer_cast<portico::ViewController>(page(*tabs, 0));
        if (c.firstShown) {
            EXPECT_EQ(tabs->selectedIndex(), 0u) << c.name;
            EXPECT_TRUE(clicks.empty()) << c.name;
            // Showing the first page as a fallback is not a selection, so neither button may carry
            // the mark.
            EXPECT_FALSE(button(*tabs, 0)->isSelected() || button(*tabs, 1)->isSelected()) << c.name;
        } else {
            EXPECT_EQ(tabs->selectedIndex(), 1u) << c.name;
            ASSERT_EQ(clicks.size(), 1u) << c.name;
            // Going to the home tab posts like a tap does: the index travels as text, and the
            // refresh mode is "0" because the tab configures none.
            EXPECT_EQ(clicks[0].object, "1") << c.name;
            EXPECT_EQ(clicks[0].userInfo, (Value{{"refreshMode", "0"}})) << c.name;
            EXPECT_TRUE(button(*tabs, 1)->isSelected()) << c.name;
        }
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->beginUrl, c.firstAddress) << c.name;
    }
}

TEST_F(GXViewControllerTest, BarHeightAndButtonRowByScreen) {
    struct Case {
        const char* name;
        ui::Screen::Preset screen;
        // Null stands for a setting that is left out, not for one written as null.
        Value height;
        // The inset is the part of the bar below the buttons, 34 points on the notched screen and
        // none on the other.
        double barHeight, inset;
    };
    // The bar is the configured height, or 49, plus the inset: 49 + 34 = 83 and 60 + 34 = 94 on
    // the notched screen, 49 and 60 on the plain one.
    const Case cases[] = {
        {"phone", ui::Screen::iphone8(), Value(), 49, 0},
        {"notch", ui::Screen::iphonex(), Value(), 83, 34},
        {"notch, configured", ui::Screen::iphonex(), "60", 94, 34},
        {"phone, configured", ui::Screen::iphone8(), "60", 60, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The screen has to be replaced after SetUp and before make, because the controller takes
        // its measures from it while it is built.
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(c.screen));
        Value values = {{"Tabbar", fivePopUpTabs()}};
        if (!c.height.is_null()) values["bottom_menu_height"] = c.height;
        auto tabs = make(values);
        const ui::Rect view = tabs->view()->bounds();
        EXPECT_EQ(tabs->tabBarView()->frame(),
                  ui::Rect(0, view.height() - c.barHeight, view.width(), c.barHeight))
            << c.name;
        // Five equal buttons ending the inset above the bar's bottom.
        EXPECT_EQ(button(*tabs, 2)->frame(),
                  ui::Rect(2 * view.width() / 5, 0, view.width() / 5, c.barHeight - c.inset))
            << c.name;
    }
}

// The button works out its two rectangles from the content rectangle, its imageSize and whether it
// has a title and an image. The methods are called directly, so no bar or window is needed.
TEST_F(GXViewControllerTest, ButtonImageAndTitlePlaces) {
    struct Case {
        const char* name;
        ui::Size imageSize;
        bool title, image;
        ui::Rect imageRect, titleRect;
    };
    // 75 × 49 content: t = 0.4 × 49 = 19.6 (single precision).
    const double t = static_cast<double>(0.4f * 49.0f);
    // A 24-point image is centred across as (75 - 24) / 2 = 25.5. Down the button it is centred in
    // the 29.4 points above the title, or in all 49 without one, which gives 12.5. A zero width in
    // imageSize switches to fixed places: 24 × 24 at 5.4 / 2 + 4.5 = 7.2 with a title, 30 × 30 at
    // y 17 without. The title starts at 29.4 + 1 = 30.4, or fills the whole content when there is
    // no image.
    const Case cases[] = {
        {.name = "image and title",
         .imageSize = {24, 24},
         .title = true,
         .image = true,
         .imageRect = {25.5, (49 - t - 24) / 2, 24, 24},
         .titleRect = {0, 0.6 * 49 + 1, 75, 49 - 0.6 * 49}},
        {.name = "image only",
         .imageSize = {24, 24},
         .title = false,
         .image = true,
         .imageRect = {25.5, 12.5, 24, 24},
         .titleRect = {0, 0.6 * 49 + 1, 75, 49 - 0.6 * 49}},
        {.name = "no image size, title",
         .imageSize = {0, 24},
         .title = true,
         .image = true,
         .imageRect = {25.5, (0.6 * 49 - 24) / 2 + 4.5, 24, 24},
         .titleRect = {0, 0.6 * 49 + 1, 75, 49 - 0.6 * 49}},
        {.name = "no image size, no title",
         .imageSize = {0, 0},
         .title = false,
         .image = true,
         .imageRect = {25.5, 17, 30, 30},
         .titleRect = {0, 0.6 * 49 + 1, 75, 49 - 0.6 * 49}},
        {.name = "title only",
         .imageSize = {24, 24},
         .title = true,
         .image = false,
         .imageRect = {25.5, (49 - t - 24) / 2, 24, 24},
         .titleRect = {0, 0, 75, 49}},
    };
    for (const auto& c : cases) {
        auto b = std::make_shared<GXCustomButton>();
        b->imageSize = c.imageSize;
        if (c.title) b->setTitle("首页");
        // The picture is 10 × 10, unlike any expected rectangle, so the sizes checked below come
        // from imageSize or the fixed values and not from the picture.
        if (c.image) b->setImage(ui::Image::filled({10, 10}, ui::Color::black()));
        const ui::Rect content{0, 0, 75, 49};
        EXPECT_EQ(b->imageRectForContentRect(content), c.imageRect) << c.name;
        EXPECT_EQ(b->titleRectForContentRect(content), c.titleRect) << c.name;
    }
}

TEST_F(GXViewControllerTest, FunctionTabsPostTheirCodeAndPageTabsTheirIndex) {
    auto tabs = make({{"Tabbar", fivePopUpTabs()}});
    // Startup has already posted a click for tab 0; it must go before posts are counted.
    posted.clear();
    // A function tab: form 1, nothing else changes.
    tabs->changeViewController(button(*tabs, 4));
    auto clicks = postedNamed(notification::kTabBarFunctionClick);
    ASSERT_EQ(clicks.size(), 1u);
    // All values are texts. The previous index is 0 because tab 0 is still the selected one, and
    // the count is the number of tabs.
    EXPECT_EQ(clicks[0].object,
              (Value{{"previousIndex", "0"}, {"function", "7"}, {"index", "4"}, {"count", "5"}}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(button(*tabs, 0)->isSelected());

    // The selected page tab again: "TabBarClick" again, still marked; a new refresh mode is carried.
    tabs->jsChangeTabbarWithIndex(0, "1");
    tabs->changeViewController(button(*tabs, 0));
    auto pageClicks = postedNamed(notification::kTabBarClick);
    ASSERT_EQ(pageClicks.size(), 1u);
    EXPECT_EQ(pageClicks[0].object, "0");
    EXPECT_EQ(pageClicks[0].userInfo, (Value{{"refreshMode", "1"}}));
    EXPECT_TRUE(button(*tabs, 0)->isSelected());

    // Another page tab moves the mark; indexes that name no button do nothing.
    tabs->selectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_FALSE(button(*tabs, 0)->isSelected());
    EXPECT_TRUE(button(*tabs, 1)->isSelected());
    const auto before = posted.size();
    // Index 5 is the line's place among the subviews, so it exists but is no button; -1 and 999
    // lie outside on either side. Both entry points have to ignore all three.
    for (std::int64_t index : {std::int64_t{5}, std::int64_t{-1}, std::int64_t{999}}) {
        tabs->selectedIndex(index);
        tabs->jsChangeTabbarWithIndex(index, "2");
    }
    // The total is compared, not one name, so a notification of any kind that the fixture records
    // would fail this.
    EXPECT_EQ(posted.size(), before);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

// The frame of the menu takes its final value at once, while the flags follow when the animation
// is over. Both are checked on each side of that moment.
TEST_F(GXViewControllerTest, PopUpMenuMovesOnTheClockAndPostsItsItems) {
    auto tabs = make({{"Tabbar", fivePopUpTabs()}});
    // Resting positions are measured up from the view's bottom; a y equal to this height puts the
    // menu just below the visible area.
    const double H = tabs->view()->bounds().height();
    auto table = tabs->itemTableView();
    tabs->changeViewController(button(*tabs, 2));
    // 5 tabs on 375 points: 73.8 wide at 150.6, 3 rows of 40, resting 49 above the bottom.
    EXPECT_NEAR(table->x(), 150.6, 1e-9);
    EXPECT_NEAR(table->width(), 73.8, 1e-9);
    EXPECT_EQ(table->height(), 120);
    // The menu sits on top of the bar: 120 points of rows and 49 of bar make 169.
    EXPECT_EQ(table->y(), H - 169);
    // The flags change only when the move has ended.
    EXPECT_FALSE(tabs->selectedBottomIndex.has_value());
    EXPECT_TRUE(tabs->itemTableViewHidden);
    // The move up takes 0.3 seconds: at 0.29 nothing is flagged yet, at 0.31 it is.
    scheduler->advance(0.29);
    EXPECT_FALSE(tabs->selectedBottomIndex.has_value());
    scheduler->advance(0.02);
    EXPECT_EQ(tabs->selectedBottomIndex, 2u);
    EXPECT_FALSE(tabs->itemTableViewHidden);

    // Another pop-up tab: the menu moves above it.
    tabs->changeViewController(button(*tabs, 3));
    scheduler->advance(0.3);
    EXPECT_EQ(tabs->selectedBottomIndex, 3u);
    EXPECT_NEAR(table->x(), 73.8 * 3 + 4, 1e-9);
    // The same tab again hides it.
    tabs->changeViewController(button(*tabs, 3));
    EXPECT_EQ(table->y(), H);
    EXPECT_FALSE(tabs->itemTableViewHidden);
    scheduler->advance(0.2);
    EXPECT_TRUE(tabs->itemTableViewHidden);

    // Items: an address (form 2 with "other"), a function, an item with neither.
    posted.clear();
    for (long row : {0L, 1L, 2L})
        tabs->didSelectRowAtIndexPath(*table, {0, row});
    // Row 0 has an address, so its function is sent as "other" with the address beside it. Row 1
    // has an empty address and falls back to its function "3". Row 2 still posts, with the
    // previous index alone; that index is 0 because pop-up tabs never became the selected tab
    // here.
    const auto clicks = postedNamed(notification::kTabBarFunctionClick);
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0].object,
              (Value{{"previousIndex", "0"}, {"function", "other"}, {"jumpUrl", "page/a"}}));
    EXPECT_EQ(clicks[1].object, (Value{{"previousIndex", "0"}, {"function", "3"}}));
    EXPECT_EQ(clicks[2].object, (Value{{"previousIndex", "0"}}));

    // Showing it again, then selecting a page tab hides it.
    tabs->changeViewController(button(*tabs, 3));
    scheduler->advance(0.3);
    EXPECT_FALSE(tabs->itemTableViewHidden);
    tabs->changeViewController(button(*tabs, 1));
    scheduler->advance(0.2);
    EXPECT_TRUE(tabs->itemTableViewHidden);
    EXPECT_EQ(table->y(), H);
}

TEST_F(GXViewControllerTest, TabbarcolorChangesTheBarForThePageOrLastingly) {
    // Besides the bar's colour and the line, a case lists what the controller remembers: whether
    // the colour or the alpha was changed for the page only, and the lasting alpha and colour.
    struct Case {
        const char* name;
        Value userInfo;
        ui::Color bar;
        bool lineHidden, changeColor, changeAlpha;
        float tabAlpha;
        // Empty when a lasting change was asked for with a colour that could not be read.
        std::optional<ui::Color> forever;
    };
    // The colour the bar starts with, from "TabbarBgColor" 0000FF at alpha 1. Cases that expect it
    // as the lasting colour check that a page-only change leaves it alone.
    const ui::Color blue = ui::Color::rgb255(0, 0, 255, 1);
    const ui::Color red = ui::Color::rgb255(255, 0, 0, 1);
    // A colour with alpha 0.5 turns the bar half red and hides the line, as an alpha below 1 does.
    // Without "forever" only changeTabbarColor is set; with it, as text, number or truth value,
    // the lasting colour and alpha change instead. Three characters give a clear bar, and seven
    // digits leave the bar as it was. An alpha without a colour sets changeTabbarAlpha; 0.8 is
    // applied to blue, while 0 and a value that is no number leave the bar and line unchanged.
    const Case cases[] = {
        {.name = "page only",
         .userInfo = {{"color", "FF0000"}, {"alpha", "0.5"}, {"forever", "0"}},
         .bar = red.withAlpha(0.5),
         .lineHidden = true,
         .changeColor = true,
         .changeAlpha = false,
         .tabAlpha = 1,
         .forever = blue},
        {.name = "forever as text",
         .userInfo = {{"color", "FF0000"}, {"alpha", "0.5"}, {"forever", "1"}},
         .bar = red.withAlpha(0.5),
         .lineHidden = true,
         .changeColor = false,
         .changeAlpha = false,
         .tabAlpha = 0.5f,
         .forever = red.withAlpha(0.5)},
        {.name = "forever as number",
         .userInfo = {{"color", "FF0000"}, {"alpha", 0.5}, {"forever", 1}},
         .bar = red.withAlpha(0.5),
         .lineHidden = true,
         .changeColor = false,
         .changeAlpha = false,
         .tabAlpha = 0.5f,
         .forever = red.withAlpha(0.5)},
        {.name = "forever as truth",
         .userInfo = {{"color", "FF0000"}, {"alpha", "0.5"}, {"forever", true}},
         .bar = red.withAlpha(0.5),
         .lineHidden = true,
         .changeColor = false,
         .changeAlpha = false,
         .tabAlpha = 0.5f,
         .forever = red.withAlpha(0.5)},
        {.name = "three characters",
         .userInfo = {{"color", "F00"}, {"alpha", "1"}},
         .bar = ui::Color::clear(),
         .lineHidden = false,
         .changeColor = true,
         .changeAlpha = false,
         .tabAlpha = 1,
         .forever = blue},
        {.name = "seven digits, lasting",
         .userInfo = {{"color", "FF00000"}, {"alpha", "1"}, {"forever", "1"}},
         .bar = blue,
         .lineHidden = false,
         .changeColor = false,
         .changeAlpha = false,
         .tabAlpha = 1,
         .forever = std::nullopt},
        {.name = "alpha 0",
         .userInfo = {{"alpha", "0"}},
         .bar = blue,
         .lineHidden = false,
         .changeColor = false,
         .changeAlpha = true,
         .tabAlpha = 1,
         .forever = blue},
        {.name = "alpha 0.8",
         .userInfo = {{"alpha", "0.8"}},
         .bar = blue.withAlpha(0.8f),
         .lineHidden = true,
         .changeColor = false,
         .changeAlpha = true,
         .tabAlpha = 1,
         .forever = blue},
        {.name = "alpha not a number",
         .userInfo = {{"alpha", Value::array()}},
         .bar = blue,
         .lineHidden = false,
         .changeColor = false,
         .changeAlpha = true,
         .tabAlpha = 1,
         .forever = blue},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto tabs = make({{"Tabbar", fivePopUpTabs()},
                          {"tabBackgroundType", "0"},
                          {"TabbarBgColor", "0000FF"},
                          {"TabbarAlpha", "1"},
                          {"TabBarLineColor", "CCCCCC"}});
        // The object is null: the change travels in the user info, and the controller under test
        // listens on the default centre.
        fnd::NotificationCenter::defaultCenter().post(notification::kTabbarcolor, Value(), c.userInfo);
        EXPECT_EQ(tabs->tabBarView()->backgroundColor(), c.bar) << c.name;
        EXPECT_EQ(tabs->barLine()->isHidden(), c.lineHidden) << c.name;
        EXPECT_EQ(tabs->changeTabbarColor(), c.changeColor) << c.name;
        EXPECT_EQ(tabs->changeTabbarAlpha(), c.changeAlpha) << c.name;
        EXPECT_FLOAT_EQ(tabs->tabAlpha(), c.tabAlpha) << c.name;
        EXPECT_EQ(tabs->tabForeverColor(), c.forever) << c.name;
    }
}

TEST_F(GXViewControllerTest, PictureBackgroundGivesWayToAColourAndTheLineFollowsTheAlpha) {
    // The picture has to exist before make, since the bar loads it by name while it is built.
    writeImage("bar.png", {75, 10});
    auto tabs = make({{"Tabbar", fivePopUpTabs()},
                      {"tabBackgroundType", "1"},
                      {"tabBackgroundImage", "bar"},
                      {"TabbarAlpha", "0.9"}});
    auto bar = tabs->tabBarImageView();
    ASSERT_TRUE(bar->image());
    // Drawn at the bar's alpha, at the screen's scale, same size in points.
    EXPECT_EQ(bar->image()->size(), (ui::Size{75, 10}));
    // 75 points at scale 2 are 150 pixels, so the pixel at (75, 10) is the middle of the redrawn
    // picture. The tolerance leaves room for rounding of the stored alpha.
    EXPECT_EQ(bar->image()->pixelWidth(), 150);
    EXPECT_NEAR(bar->image()->pixelAt(75, 10).alpha, 0.9, 0.01);
    EXPECT_TRUE(tabs->barLine()->isHidden()); // "TabbarAlpha" below 1

    fnd::NotificationCenter::defaultCenter().post(notification::kTabbarcolor, Value(),
                                                  {{"color", "00FF00"}, {"alpha", "1"}});
    // The picture has to go, or it would cover the new colour. With the alpha back at 1 the line
    // shows again.
    EXPECT_FALSE(bar->image());
    EXPECT_EQ(bar->backgroundColor(), ui::Color::rgb255(0, 255, 0));
    EXPECT_FALSE(tabs->barLine()->isHidden());
}

TEST_F(GXViewControllerTest, HidingAndTurningMoveTheBarAndTheStrip) {
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphonex()));
    auto tabs = make({{"Tabbar", fivePopUpTabs()}, {"is_copyrightBtn", "1"}});
    const double H = tabs->view()->bounds().height();
    auto strip = tabs->copyrightBtn;
    ASSERT_TRUE(strip);
    // The strip is 20 points high and rests on the 83-point bar.
    EXPECT_EQ(strip->y(), H - 83 - 20);

    tabs->tabBarHidden(true);
    EXPECT_EQ(tabs->tabBarView()->y(), H);
    EXPECT_TRUE(tabs->tabBarView()->isHidden());
    // With the bar gone the strip would follow it to the bottom, but it stops above the 34-point
    // inset: 34 + 20 = 54.
    EXPECT_EQ(strip->y(), H - 54); // never lower than the home indicator's strip
    tabs->tabBarHidden(false);
    EXPECT_EQ(tabs->tabBarView()->y(), H - 83);
    EXPECT_EQ(strip->y(), H - 103);

    // Turned to landscape: a 69-point bar, the buttons 20 above its bottom; back: 83 and 34.
    auto& app = ui::Application::sharedApplication();
    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    // The layout is run here and now, so the next lines read the frames for the new orientation.
    // The buttons stay 49 high in both, because only the inset changes: 69 - 20 and 83 - 34.
    tabs->view()->layoutIfNeeded();
    EXPECT_EQ(tabs->tabBarView()->height(), 69);
    EXPECT_EQ(button(*tabs, 0)->height(), 49);
    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    tabs->view()->layoutIfNeeded();
    EXPECT_EQ(tabs->tabBarView()->height(), 83);
    EXPECT_EQ(button(*tabs, 0)->height(), 49);
}

TEST_F(GXViewControllerTest, RedPacketStripCountsTapsAtTheMaker) {
    startServer();
    auto tabs =
        make({{"Tabbar", fivePopUpTabs()}, {"is_copyrightBtn", "1"}, {"inid", "42"}, {"hb_mark", "m1"}});
    auto strip = tabs->copyrightBtn;
    // Before any offer: an empty strip whose tap only says so.
    EXPECT_EQ(strip->currentTitle(), "");
    // Called directly in place of a tap. With no address stored there is nothing to open, and the
    // tap is not counted at the server either.
    tabs->jumpToQELM();
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->message(), "红包地址为空");
    EXPECT_EQ(countCount(), 0u);

    // The offer comes in the notification's object: "urlStr" is the strip's title, "url" the page
    // to open, and "redpacketID" the id sent with the next count.
    fnd::NotificationCenter::defaultCenter().post(
        notification::kSetCopyrightBtn,
        {{"urlStr", "Win"}, {"url", "https://maker.example/hb"}, {"redpacketID", "R1"}});
    EXPECT_EQ(strip->currentTitle(), "Win");
    // The page opens from the current offer at once, while the count goes to the server. The
    // answer then replaces title, address and id, so a second tap would open the next offer.
    tabs->jumpToQELM();
    ASSERT_EQ(pagesAsked.size(), 1u);
    EXPECT_EQ(pagesAsked[0].beginUrl, "https://maker.example/hb");
    EXPECT_EQ(pagesAsked[0].title, "Win");
    ASSERT_TRUE(waitFor([&] { return strip->currentTitle() == "Next"; }));
    ASSERT_EQ(countCount(), 1u);
    // The id is R1, the offer that was tapped, not R2 from the answer. "inid" and "mark" come from
    // the settings given above.
    EXPECT_EQ(counts[0].fields, (std::map<std::string, std::string>{{"inid", "42"},
                                                                    {"deviceid", UUID::getUUID()},
                                                                    {"type", "99"},
                                                                    {"mark", "m1"},
                                                                    {"redpacket_id", "R1"}}));
    EXPECT_EQ(tabs->redpacketID, "R2");
    EXPECT_EQ(tabs->hongbaoURL, "https://maker.example/hb/2");

    // An answer with another code keeps the offer; an offer that is no web address opens nothing but
    // still counts.
    makerAnswer = R"({"code":"500","title":"Other","url":"https://x.example","redpacket_id":"R9"})";
    tabs->hongbaoURL = "javascript:alert(1)";
    tabs->jumpToQELM();
    ASSERT_TRUE(waitFor([&] { return countCount() == 2; }));
    // The server has seen the request, but its answer may still be queued. It has to be handled
    // first, or the checks below would pass before anything could change.
    scheduler->runPending();
    EXPECT_EQ(pagesAsked.size(), 1u);
    EXPECT_EQ(strip->currentTitle(), "Next");
    EXPECT_EQ(tabs->redpacketID, "R2");
}

// "WebAppCodeVersion" 3 turns the strip into a fixed link: title and address come from the
// settings, an offer does not replace them, and a tap goes to the system's opener without a count.
TEST_F(GXViewControllerTest, CopyrightEditionOpensItsAddressAndCountsNothing) {
    startServer();
    auto tabs = make({{"Tabbar", fivePopUpTabs()},
                      {"is_copyrightBtn", "1"},
                      {"WebAppCodeVersion", "3"},
                      {"copyrightTitle", "© Shop"},
                      {"copyrightUrl", "https://shop.example.com/about"}});
    EXPECT_EQ(tabs->copyrightBtn->currentTitle(), "© Shop");
    fnd::NotificationCenter::defaultCenter().post(notification::kSetCopyrightBtn, {{"urlStr", "Win"}});
    EXPECT_EQ(tabs->copyrightBtn->currentTitle(), "© Shop");
    tabs->jumpToQELM();
    // Work started by the tap is run first, so that the zero count below also covers a request
    // that was only queued.
    scheduler->runPending();
    EXPECT_EQ(ui::testing::urlOpener()->opened, (std::vector<std::string>{"https://shop.example.com/about"}));
    EXPECT_EQ(countCount(), 0u);
}

TEST_F(GXViewControllerTest, WrongTypedSettingsGiveDefaults) {
    struct Case {
        const char* name;
        Value values;
        std::size_t tabs;
    };
    // An entry that is not an object still takes up a tab. The second case therefore gives four
    // tabs from a number, a text, a null and one real entry, while a list that is no array gives
    // none.
    const Case cases[] = {
        {"Tabbar a text", {{"Tabbar", "x"}}, 0},
        {"entries of every kind",
         {{"Tabbar", Value::array({1, "x", Value(), tab("https://s.example", kPageTab)})}},
         4},
        {"values of every kind",
         {{"Tabbar", Value::array({{{"btn_url", 5},
                                    {"btn_function", Value::array()},
                                    {"btn_upItems", "x"},
                                    {"item_style", Value::object()},
                                    {"refreshMode", Value()}}})},
          {"tabbar_font", "big"},
          {"bottom_menu_height", Value::array()},
          {"HomePage", Value::object()}},
         1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        auto tabs = make(c.values);
        EXPECT_EQ(tabs->tabBarCount, c.tabs) << c.name;
        // The configured height is an array in the last case, and the default of 49 is used.
        EXPECT_EQ(tabs->tabbarHeight, 49) << c.name;
        for (std::size_t i = 0; i < c.tabs; ++i)
            tabs->changeViewController(button(*tabs, i)); // no crash, whatever the tab holds
        // One list of pop-up rows is kept per tab, even where "btn_upItems" is missing or a text,
        // so the tab's index can be used for both.
        EXPECT_EQ(tabs->allUpDatas().size(), c.tabs) << c.name;
    }
}

} // namespace
} // namespace portico
