/*
 * Checks how a link is turned into a page class, a page parameter and a tab index. The first tests
 * hand links and patterns straight to static functions, so they depend on no stored state. A later
 * test installs settings first and then asks the shared instance, which has to find its patterns
 * there. Tab lookup is exact, so its links pass through the slash-cutting function beforehand.
 */
#include "shell/PrimitiveTool.h"

#include "helpers/PorticoTest.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using regexpress::getRegExpressResult;
using regexpress::jiequRegExpressResult;

class PrimitiveToolTest : public portico::testing::PorticoTest {};

// One trailing slash goes at most: "a/b//" keeps its first one and becomes "a/b/". A link without
// a trailing slash comes back unchanged.
TEST_F(PrimitiveToolTest, StringInterceptLinkCutsOneSlash) {
    EXPECT_EQ(PrimitiveTool::stringInterceptLink("a/b/"), "a/b");
    EXPECT_EQ(PrimitiveTool::stringInterceptLink("a/b//"), "a/b/");
    EXPECT_EQ(PrimitiveTool::stringInterceptLink("a/b"), "a/b");
    EXPECT_EQ(PrimitiveTool::stringInterceptLink(""), std::nullopt);
}

TEST_F(PrimitiveToolTest, PatternOrderAndMatchTable) {
    // The position of a pattern decides the class: index 0 gives the main page, index 1 the list
    // and index 3 the classification list. Patterns are tried in this order, so swapping the first
    // two would change the result for "page/item/1".
    const std::array<std::string, 4> patterns = {"page/item/1/", "page/item/*", "", "https://x.test/cat/*"};
    struct Case {
        const char* link;
        PrimitiveClass cls;
    };
    const Case cases[] = {
        {"page/item/1/", PrimitiveClass::MainViewController},       // literal, both cut of one "/"
        {"page/item/1", PrimitiveClass::MainViewController},        // matches both; the first wins
        {"page/item/1//", PrimitiveClass::ListViewController},      // not the literal; the regex takes it
        {"PAGE/item/1", PrimitiveClass::ListViewController},        // literal is case-sensitive, regex is not
        {"page/items/5", PrimitiveClass::ListViewController},       // "/" may occur zero times
        {"see page/item here", PrimitiveClass::ListViewController}, // not anchored
        {"https://x.test/cat/9", PrimitiveClass::ClassificationListViewController},
        {"https://x.test/other", PrimitiveClass::None},
        {"", PrimitiveClass::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrimitiveTool::classOfPrimitiveWithLink(c.link, patterns), c.cls) << c.link;
}

TEST_F(PrimitiveToolTest, BadOrEmptyPatternsNeverMatch) {
    // A leading star has nothing to repeat, so "*abc" is not a valid regular expression. The call
    // has to answer false for it and let no exception out. A missing link or a missing pattern
    // gives false as well.
    EXPECT_FALSE(getRegExpressResult(std::string("abc"), std::string("*abc")));
    EXPECT_FALSE(getRegExpressResult(std::string("abc"), std::nullopt));
    EXPECT_FALSE(getRegExpressResult(std::nullopt, std::string("a*")));
    const std::array<std::string, 4> empty = {"", "", "", ""};
    EXPECT_EQ(PrimitiveTool::classOfPrimitiveWithLink("anything", empty), PrimitiveClass::None);
}

TEST_F(PrimitiveToolTest, ARunawayPatternOnAPagesLinkMatchesNothingInsteadOfHanging) {
    // Nested repetition against a link that almost matches: without a time limit this takes hours.
    const std::string link = std::string(40, 'a') + "!";
    const std::array<std::string, 4> patterns = {"^(a+)*$", "", "", ""};
    EXPECT_EQ(PrimitiveTool::classOfPrimitiveWithLink(link, patterns), PrimitiveClass::None);
    // The same pattern still has to match a plain run of 40 letters. This shows that the long
    // search is what gets cut off, and that the pattern itself is not refused.
    EXPECT_EQ(PrimitiveTool::classOfPrimitiveWithLink(std::string(40, 'a'), patterns),
              PrimitiveClass::MainViewController);
}

TEST_F(PrimitiveToolTest, PageParameterTable) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* param;
    };
    // With a star at the end, the result starts at the length of the pattern without its star:
    // "page/item/" has 10 characters, so "page/items/5" yields "/5". With text after the star, the
    // result lies between the two parts and runs to the last closing part: "a*b" on "a1b2b" gives
    // "1b2".
    const Case cases[] = {
        {"page/item/42", "page/item/*", "42"},
        {"PAGE/ITEM/42", "page/item/*", "42"},
        {"page/items/5", "page/item/*", "/5"},
        {"page/item", "page/item/*", ""},
        {"xx/page/item/42", "page/item/*", "em/42"}, // always from index 10 of the link
        {"xxaqqbyy", "a*b", "qq"},
        {"a1b2b", "a*b", "1b2"},
        {"no star here", "no star", ""},
        {"", "a*", ""},
        {"abc", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jiequRegExpressResult(c.text, c.pattern), c.param) << c.text;
}

TEST_F(PrimitiveToolTest, ReadsTheFourSettingsAtEachCall) {
    // The first two addresses are equal once a trailing slash is cut, so the list link fits both.
    // The expected class shows that the list pattern wins over the member pattern.
    portico::testing::installSettings({{"nativeListMatchUrl", "https://x.test/list/"},
                                       {"nativeMemberMatchUrl", "https://x.test/list"},
                                       {"nativeLinkageMatchUrl", "https://x.test/cat/*"}});
    const auto& router = PrimitiveTool::shareInstance();
    EXPECT_EQ(router.classOfPrimitiveWithLink("https://x.test/list/"), PrimitiveClass::ListViewController);
    EXPECT_EQ(router.classOfPrimitiveWithLink("https://x.test/cat/3"),
              PrimitiveClass::ClassificationListViewController);
    EXPECT_EQ(router.classOfPrimitiveWithLink("https://x.test/"), PrimitiveClass::None);
}

TEST_F(PrimitiveToolTest, TabIndexByExactAddress) {
    const std::vector<std::string> tabs = {"https://x.test", "https://x.test/list", "https://x.test/me"};
    EXPECT_EQ(PrimitiveTool::returnClassNumWithClass(
                  &tabs, PrimitiveTool::stringInterceptLink("https://x.test/list/")),
              1);
    EXPECT_EQ(PrimitiveTool::returnClassNumWithClass(&tabs,
                                                     PrimitiveTool::stringInterceptLink("https://x.test/me")),
              2);
    // 999 is the answer for "no such tab", and also for a null list, so callers must test for it
    // before using the result as an index.
    EXPECT_EQ(PrimitiveTool::returnClassNumWithClass(&tabs,
                                                     PrimitiveTool::stringInterceptLink("https://x.test/no")),
              999);
    EXPECT_EQ(PrimitiveTool::returnClassNumWithClass(nullptr, std::string("https://x.test")), 999);
    EXPECT_EQ(PrimitiveTool().numOfPrimitiveWithLink("https://x.test", nullptr, ""), 999);
}

} // namespace
} // namespace portico
