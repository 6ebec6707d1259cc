// The decisions of the web screens that need no screen: function codes by entry point, the failure
// ladder, error headlines, the per-page settings list, the long-press menu, the bar when a page hides
// it, the time-out fraction, the launch count and the image-click gallery.
#include "settings/SettingsReaders.h"
#include "web/FunctionCodes.h"
#include "web/LongPressSheet.h"
#include "web/PWKWebView.h"
#include "web/PreloadSetting.h"
#include "web/ViewController.h"
#include "web/ViewControllerLayout.h"
#include "web/WebImgBrowse.h"

#include <gtest/gtest.h>

#include <map>

namespace portico {
namespace {

using fnd::Value;
using A = FunctionAction;
using E = FunctionEntry;

// Runs every code through all three entry points, because the same code can mean different things:
// "6" is back-or-pop on the navigation bar but window-back on the other two.
TEST(FunctionCodesTest, EachEntryPointAcceptsItsOwnSubset) {
    struct Case {
        const char* code;
        A navBar, tabBar, function;
    };
    // The navigation bar parses a leading number, so "  7x" acts as 7, text without digits acts as
    // 0 and shares, and a number too large to hold does nothing. The tab bar compares the whole
    // text, so "  7x" is not 7 there and falls to the tab rule, as unknown codes do. The function
    // entry knows the fewest codes and answers None for the rest; only there does "999" have a
    // meaning.
    const Case cases[] = {
        {"0", A::Share, A::Share, A::None},
        {"3", A::CleanCache, A::CleanCache, A::None},
        {"5", A::Forward, A::Forward, A::Forward},
        {"6", A::BackOrPop, A::WindowBack, A::WindowBack},
        {"7", A::Reload, A::Reload, A::Reload},
        {"8", A::ConfirmClose, A::ConfirmClose, A::ConfirmClose},
        {"9", A::SideMenu, A::SideMenu, A::None},
        {"10", A::None, A::LoadJumpUrl, A::None},
        {"11", A::None, A::TabRule, A::None},
        {"12", A::None, A::TabRule, A::None},
        {"13", A::RedPacket, A::RedPacket, A::None},
        {"14", A::GoBackHome, A::TabRule, A::None},
        {"15", A::CloseWindow, A::TabRule, A::None},
        {"16", A::CloseWindowReload, A::TabRule, A::None},
        {"17", A::None, A::TabRule, A::None},
        {"-1", A::None, A::TabRule, A::None},
        {"other", A::Share, A::LoadJumpUrl, A::None},
        {"999", A::None, A::TabRule, A::WatchReachability},
        // The bar reads a number: text, blanks, signs.
        {"abc", A::Share, A::TabRule, A::None},
        {"", A::Share, A::TabRule, A::None},
        {"  7x", A::Reload, A::TabRule, A::None},
        {"+2", A::About, A::TabRule, A::None},
        {"99999999999999999999999", A::None, A::TabRule, A::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FunctionCodes::actionFor(E::NavBar, c.code), c.navBar) << "bar " << c.code;
        EXPECT_EQ(FunctionCodes::actionFor(E::TabBar, c.code), c.tabBar) << "tab " << c.code;
        EXPECT_EQ(FunctionCodes::actionFor(E::Function, c.code), c.function) << "function " << c.code;
    }
}

// The step depends on two counters that the call also updates, so each row gives their values
// before and after.
TEST(FailureLadderTest, FirstLaunchRetriesOnceThenAsksOnlyWithoutNetwork) {
    using Step = ViewController::FailureStep;
    struct Case {
        bool firstLaunch, haveNet;
        int state, times;
        Step step;
        int stateAfter, timesAfter;
    };
    // Follow the first two rows as one story: the first failure moves state and times from 0, 0 to
    // 1, 1 and retries; the second raises times to 2 and asks the user. With a network the second
    // failure counts the same but stays silent. Outside a first launch the failure page comes at
    // once, and state still goes from 0 to 1.
    const Case cases[] = {
        {true, false, 0, 0, Step::RetryStartPage, 1, 1},
        {true, false, 1, 1, Step::AskToReload, 1, 2},
        {true, true, 1, 1, Step::Nothing, 1, 2},
        {true, false, 1, 3, Step::Nothing, 1, 3},         // after the user's reload: nothing more
        {true, false, 2, 0, Step::ShowFailurePage, 2, 0}, // a page finished before
        {false, false, 0, 0, Step::ShowFailurePage, 1, 0},
    };
    for (const auto& c : cases) {
        // Copies, because failureStep takes both by reference and writes the new values into them.
        int state = c.state, times = c.times;
        EXPECT_EQ(ViewController::failureStep(c.firstLaunch, c.haveNet, state, times), c.step)
            << c.firstLaunch << c.haveNet << c.state << c.times;
        EXPECT_EQ(state, c.stateAfter);
        EXPECT_EQ(times, c.timesAfter);
    }
}

// Being offline and losing the connection share one headline, and a time-out has its own; in these
// three the error's own text "x" is ignored. Other codes show their own text, and an empty text
// falls back to a general headline so that the user does not see a blank.
TEST(FailureLadderTest, HeadlinesByErrorCode) {
    EXPECT_EQ(ViewController::failureHeadline({"NSURLErrorDomain", -1009, "x"}), "网络已断开");
    EXPECT_EQ(ViewController::failureHeadline({"NSURLErrorDomain", -1005, "x"}), "网络已断开");
    EXPECT_EQ(ViewController::failureHeadline({"NSURLErrorDomain", -1001, "x"}), "网络请求超时");
    EXPECT_EQ(ViewController::failureHeadline({"NSURLErrorDomain", -1004, "Could not connect"}),
              "Could not connect");
    EXPECT_EQ(ViewController::failureHeadline({"WebKitNetworkError", 300, ""}), "网络请求失败");
}

TEST(PreloadSettingTest, MatchingIsWholeAddressWithLiteralQuestionMarks) {
    // The first three entries and the last have to be skipped without ending the search: a plain
    // text, a numeric address, a broken expression and an entry with no address. The two in the
    // middle both match the address, which lets first and last be told apart.
    const Value list = Value::array({
        Value("not an entry"),
        {{"Url", 42}},
        {{"Url", "https://shop.example.com/(["}}, // not a valid expression
        {{"Url", "https://shop.example.com/item?id=.*"}, {"Title", "first"}},
        {{"Url", "https://shop.example.com/ item?id=1"}, {"Title", "second"}},
        {{"Title", "no address"}},
    });
    // Matches "first" through its ".*", which still works as an expression, and "second" once the
    // space in its address is dropped. Both need the question mark taken literally: as an operator
    // it would make the "m" optional and the real "?" would not match.
    const std::string address = "https://shop.example.com/item?id=1";
    auto first = PreloadSetting::firstMatch(list, address);
    auto last = PreloadSetting::lastMatch(list, address);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(PreloadSetting::text(*first, "Title"), "first");
    EXPECT_EQ(PreloadSetting::text(*last, "Title"), "second");
    // An "X" in place of the question mark has to fail, so the mark does not stand for just any
    // character.
    EXPECT_FALSE(PreloadSetting::firstMatch(list, "https://shop.example.com/itemXid=1"));
    EXPECT_FALSE(PreloadSetting::firstMatch(Value("not a list"), address));
    // The space is removed and the question mark gets a backslash; the C++ literal doubles that
    // backslash.
    EXPECT_EQ(PreloadSetting::patternOf("a ?b"), "a\\?b");
    // Values of other types read as text or as nothing.
    EXPECT_EQ(PreloadSetting::text({{"NavBarShow", 1}}, "NavBarShow"), "1");
    EXPECT_EQ(PreloadSetting::text({{"NavBarShow", Value::array()}}, "NavBarShow"), "");
}

// Builds a settings source from a map. The lambda keeps its own copy, so the result can outlive
// the argument. A missing key gives no value rather than an empty text, which keeps "not set"
// apart from "set to nothing".
SettingsLookup lookup(std::map<std::string, std::string> values) {
    return [values](std::string_view key) -> std::optional<Value> {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return Value(it->second);
    };
}

TEST(LongPressSheetTest, ItemsByWhatWasPressedAndTheSwitches) {
    using K = LongPressSheet::Kind;
    using Item = LongPressSheet::Item;
    // All switches on and all titles set. The odd spaces are part of the keys: the lookup needs an
    // exact match, so tidying a key here would make its title disappear.
    const auto all = lookup({{"longClickSaveImage", "1"},
                             {"is_qcode", "1"},
                             {"longClickCopyImageUrl", "1"},
                             {"JSControlOpenUrl", "1"},
                             {"longClickCopyUrl", "1"},
                             {"longclick save_ image", "存图"},
                             {"longclick_ grcode", "识码"},
                             {"longclick_ copy_ imageurl", "复制图"},
                             {"longclick browser_ open", "打开"},
                             {"longclick copy_ url", "复制链接"},
                             {"longclick_ cance", "算了"}});
    struct Case {
        const char* name;
        LongPressSheet::Press press;
        SettingsLookup settings;
        std::vector<Item> items;
    };
    // The three flags of a press are image, link and readable code. An image inside a link uses
    // fixed titles even though the settings supply others; an image or a link alone uses the
    // titles from the settings, empty when unset. Reading a code needs both its switch and a code
    // in the image, as the second row shows. When no action remains, Cancel is dropped too and the
    // list is empty.
    const std::vector<Case> cases = {
        {"image in a link with a code",
         {true, true, true},
         all,
         {{K::SaveImage, "保存图片"},
          {K::ReadCode, "二维码识别"},
          {K::CopyImageAddress, "复制图片网址"},
          {K::OpenInBrowser, "浏览器打开"},
          {K::CopyAddress, "复制网址"},
          {K::Cancel, "取消"}}},
        {"image in a link without a code",
         {true, true, false},
         all,
         {{K::SaveImage, "保存图片"},
          {K::CopyImageAddress, "复制图片网址"},
          {K::OpenInBrowser, "浏览器打开"},
          {K::CopyAddress, "复制网址"},
          {K::Cancel, "取消"}}},
        {"image alone",
         {true, false, true},
         all,
         {{K::SaveImage, "存图"},
          {K::ReadCode, "识码"},
          {K::CopyImageAddress, "复制图"},
          {K::Cancel, "算了"}}},
        {"image alone, no titles set",
         {true, false, false},
         lookup({{"longClickSaveImage", "1"}}),
         {{K::SaveImage, ""}, {K::Cancel, ""}}},
        {"link alone",
         {false, true, false},
         all,
         {{K::OpenInBrowser, "打开"}, {K::CopyAddress, "复制链接"}, {K::Cancel, "算了"}}},
        {"only the code switch and a link", {false, true, false}, lookup({{"is_qcode", "1"}}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongPressSheet::items(c.press, c.settings), c.items) << c.name;
}

TEST(NavBarHideTest, BarHeightsWhenAPageHidesOrShowsTheBar) {
    struct Case {
        const char* name;
        NavBarHideInputs in;
        NavBarHideLayout out;
    };
    // Keeps each row to one line. The first five parameters are all bool, so two swapped values
    // would still compile; check the order against the assignments when adding a row.
    auto inputs = [](bool hide, bool landscape, bool notch, bool systemHidden, bool pageHidden,
                     double navBarHeight, double now, double barAlpha) {
        NavBarHideInputs in;
        in.hide = hide;
        in.landscape = landscape;
        in.notch = notch;
        in.systemStatusBarHidden = systemHidden;
        in.isStatusBarHidden = pageHidden;
        in.navBarHeight = navBarHeight;
        in.navHight = now;
        in.barAlpha = barAlpha;
        return in;
    };
    // The first result is the new bar height, 64 shown and 20 hidden in portrait without a notch.
    // The second is 0 for an opaque bar being shown and minus the new height for a see-through
    // one, -64 or -20; an opaque bar being hidden leaves it empty. Landscape hides down to 0
    // because no status strip is kept, and a hidden status bar takes its 20 off the shown bar: 64
    // - 20 = 44.
    const Case cases[] = {
        {"hide, portrait, status bar shown",
         inputs(true, false, false, false, false, 64, 64, 1),
         {20, {}, {}, 0.5}},
        {"show again", inputs(false, false, false, false, false, 64, 20, 1), {64, 0, {}, 0.5}},
        {"see-through bar shows under the page",
         inputs(false, false, false, false, false, 64, 20, 0.5),
         {64, -64, {}, 0.5}},
        {"see-through bar hides", inputs(true, false, false, false, false, 64, 64, 0.5), {20, -20, {}, 0.5}},
        {"landscape hide", inputs(true, true, false, false, false, 64, 64, 1), {0, {}, 0, 0.5}},
        {"landscape show", inputs(false, true, false, false, false, 64, 20, 1), {44, 0, 0, 0.5}},
        {"status bar hidden", inputs(false, false, false, true, true, 64, 20, 1), {44, 0, 0, 0.5}},
        {"notch show", inputs(false, false, true, false, false, 88, 44, 1), {88, 0, 44, 0.5}},
    };
    // The comparison covers the empty values as well, so a layout that returns 0 where nothing
    // should be set fails.
    for (const auto& c : cases)
        EXPECT_EQ(navBarLayoutForHide(c.in), c.out) << c.name;
}

TEST(LoadWatchTest, ProgressFractionAndLaunchCount) {
    struct Fraction {
        Value value;
        double fraction;
    };
    // Only a number strictly between 0 and 1 is used as given, whether stored as text or as a
    // number. Both ends, negatives, missing values, plain words and arrays give 0.7.
    const Fraction fractions[] = {{Value("0"), 0.7},   {Value("1"), 0.7},    {Value("-0.5"), 0.7},
                                  {Value(), 0.7},      {Value("0.5"), 0.5},  {Value(0.25), 0.25},
                                  {Value("abc"), 0.7}, {Value::array(), 0.7}};
    for (const auto& f : fractions)
        EXPECT_DOUBLE_EQ(PWKWebView::progressFraction(f.value), f.fraction) << f.value;

    // The arguments are the current count and the last one told. They are compared across types,
    // so the number 3 equals the text "3" and there is nothing to tell, while 3 against "2" is
    // told as text.
    EXPECT_EQ(PWKWebView::launchCountToTell(Value(3), Value("2")), std::optional<std::string>("3"));
    EXPECT_EQ(PWKWebView::launchCountToTell(Value(3), Value("3")), std::nullopt);
    // A new day starts the count again: it is told though it is below the last one told.
    EXPECT_EQ(PWKWebView::launchCountToTell(Value(1), Value("5")), std::optional<std::string>("1"));
    // With no count at all there is nothing to tell, even though nothing was told before.
    EXPECT_EQ(PWKWebView::launchCountToTell(Value(), Value()), std::nullopt);
}

TEST(WebImgBrowseTest, GalleryOfAMessage) {
    using G = WebImgBrowse::Gallery;
    // A refused address becomes an empty text instead of being removed. The index counts positions
    // in the list as sent, so dropping the middle entry would make index 1 point at the third
    // picture.
    EXPECT_EQ(WebImgBrowse::gallery({{"url", Value::array({"https://a.example/1.png", "javascript:x",
                                                           "data:image/png;base64,AA"})},
                                     {"index", 1}}),
              (G{{"https://a.example/1.png", "", "data:image/png;base64,AA"}, 1}));
    // There is no gallery for an empty list, for an address given as bare text instead of a list,
    // or for a message that is not an object.
    EXPECT_FALSE(WebImgBrowse::gallery({{"url", Value::array()}}));
    EXPECT_FALSE(WebImgBrowse::gallery({{"url", "https://a.example/1.png"}}));
    EXPECT_FALSE(WebImgBrowse::gallery(Value("x")));
    // A negative index is raised to 0, so the gallery opens at the first picture instead of
    // wrapping round to a huge unsigned number.
    EXPECT_EQ(
        WebImgBrowse::gallery({{"url", Value::array({"https://a.example/1.png"})}, {"index", -3}})->index,
        0u);
}

} // namespace
} // namespace portico
