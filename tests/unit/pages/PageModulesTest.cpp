/*
 * Module lists from JSON are turned into typed rows, and the tests then ask those rows for their
 * item count, size, spacing and tap link. The same metrics go into building the rows and into
 * measuring them, so one screen's numbers must be used throughout a check. Home modules and list
 * elements take separate entry points with different grouping rules. Most tests share kHomeModules
 * and refer to its rows by position, so adding or moving a module there shifts the indexes they
 * use.
 */
#include "pages/PageModules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace portico {
namespace {

fnd::Value json(const char* text) {
    return fnd::Value::parse(text);
}

// Carries the real width beside the scale, because some sizes divide the width and others are
// design sizes multiplied by the scale.
PageMetrics metrics(double width, double height) {
    return {width, AutoScale::forScreen(width, height)};
}

// The home answer of every module kind, plus modules the page must skip.
const char* kHomeModules = R"([
  {"type":"banner","height":"150","list":[{"imgurl":"b1","link":"L-b1"},{"imgurl":"b2"}]},
  {"type":"gongge","num":"4","list":[{"height":40,"link":"L-g0","itemWidth":999},{"height":40},{"height":40},
     {"height":40},{"height":40},{"height":40},{"height":40},{"height":40,"link":"L-g7"}]},
  {"type":"piclist","list":[{"link":"L-p0","style_type":3},{"link":"L-p1"}]},
  {"type":"img4","list":[{},{},{},{}]},
  {"type":"img3right","list":[{},{},{}]},
  {"type":"piclistimgleft_subright","list":[{"link":"L-l0"}]},
  {"type":"titleimg2","list":[{}]},
  {"type":"goodslistimgleft_subleft","list":[{"link":"L-gl"}]},
  {"type":"goodslistimgup_subright","list":[{"link":"L-u0"},{"link":"L-u1"},{"link":"L-u2"}]},
  {"type":"imgrow","radius":"1","height":90,"list":[{"img":"r0","link":"L-r0"},{"img":"r1"},{"img":"r2"}]},
  {"type":"imgrow","radius":"0","height":90,"list":[]},
  {"type":"twotext","list":[{"link":"L-t0","titles":[{"left_textsize":14},{"left_textsize":20}]}]},
  {"type":"unknown","list":[{}]}, {"type":7}, "not an object", null
])";

// Modules and sections do not match one to one. The two "piclist" elements become rows 2 and 3,
// while the three "goodslistimgup_subright" elements share row 9. Unknown types, a number as type,
// a bare text and null add nothing.
TEST(PageModulesTest, HomeModulesBecomeSectionsInOrder) {
    const auto rows = dealHomeModules(json(kHomeModules), metrics(375, 667));
    std::vector<std::string> kinds;
    for (const auto& row : rows)
        kinds.push_back(row.type);
    EXPECT_EQ(kinds, (std::vector<std::string>{"PageScrollModel", "NavigationModel", "GoodsViewModel",
                                               "GoodsViewModel", "FourMapModel", "ThreeMapModel",
                                               "ListImgModel", "TitleImgModel2", "GoodsListImgModel1",
                                               "GoodsListImgModel2", "ImgRowModel", "TwoTextModel"}));
    // An "imgrow" without pictures has no width to share: no section.
    EXPECT_EQ(itemCount(rows[1]), 8);
    EXPECT_EQ(itemCount(rows[9]), 3);
    EXPECT_EQ(itemCount(rows[10]), 3);
    // The element itself says style_type 3; the section's value of 9 must win.
    EXPECT_EQ(dynamic_cast<const GoodsViewModel&>(*rows[2].model).style_type, 9);
    EXPECT_EQ(dynamic_cast<const ListImgModel&>(*rows[6].model).type, "piclistimgleft_subright");
    // A single module object is not a list, so it gives no sections even though its type is known.
    EXPECT_TRUE(dealHomeModules(json(R"({"type":"banner"})"), metrics(375, 667)).empty());
}

// Expected sizes mix three rules. Some lengths scale with the screen, such as the banner's 150.
// Grid cells take a whole share of the width, floor(414 / 4) = 103, and ignore the itemWidth of
// 999 in the data. The picture row takes a third less the scaled gap, 138 − 11.04 = 126.96, and
// keeps its height of 90 unscaled. The two-text row adds 15 to each text size: 14 + 15 + 20 + 15 =
// 64.
TEST(PageModulesTest, SizesAndSpacingsOnTwoScreens) {
    struct Case {
        double width, height;
        std::size_t row;
        ui::Size size;
        double itemSpacing;
    };
    const double w414 = 414.0 / 375, h414 = 736.0 / 667;
    const Case cases[] = {
        {375, 667, 0, {375, 150}, 10},
        {375, 667, 1, {93, 80}, 0}, // floor(375 / 4), height + 40
        {375, 667, 2, {375, 100}, 10},
        {375, 667, 4, {365, 200}, 10},
        {375, 667, 7, {365, 172.5 + 80}, 10},
        {375, 667, 9, {177.5, 310}, 10},
        {375, 667, 10, {115, 90}, 10}, // 375 / 3 − 10
        {375, 667, 11, {375, 14 + 15 + 20 + 15}, 10},
        {414, 736, 0, {414, 150 * h414}, 10 * w414},
        {414, 736, 1, {103, 80 * h414}, 0},
        {414, 736, 4, {414 - 10 * w414, 200 * h414}, 10 * w414},
        {414, 736, 10, {138 - 10 * w414, 90}, 10 * w414},
    };
    // Rows are dealt again for each screen, because a row built with one screen's metrics may
    // already hold lengths scaled for it.
    for (const auto& c : cases) {
        const auto m = metrics(c.width, c.height);
        const auto rows = dealHomeModules(json(kHomeModules), m);
        const auto size = itemSize(rows.at(c.row), 0, m);
        EXPECT_NEAR(size.width, c.size.width, 1e-3) << c.width << " row " << c.row;
        EXPECT_NEAR(size.height, c.size.height, 1e-3) << c.width << " row " << c.row;
        EXPECT_NEAR(homeSectionLayout(rows[c.row], m).itemSpacing, c.itemSpacing, 1e-3) << c.row;
    }
}

// The count is a divisor of the width, so zero, negative and unreadable values must not get
// through. They become 4, while a number written as text is accepted as it is.
TEST(PageModulesTest, ColumnCountsBelowOneLayOutAsFour) {
    for (const char* num : {R"(0)", R"("0")", R"(-2)", R"("x")", "null", R"("4")", "4"})
        EXPECT_EQ(columnCount(json(num)), 4) << num;
    EXPECT_EQ(columnCount(json(R"("3")")), 3);
    // With no "num" at all the grid also takes four columns, so one lone item is still floor(375 /
    // 4) = 93 wide.
    const auto rows =
        dealHomeModules(json(R"([{"type":"gongge","list":[{"height":10}]}])"), metrics(375, 667));
    EXPECT_EQ(itemSize(rows.at(0), 0, metrics(375, 667)).width, 93);
}

// The item number chooses the link only where a section holds several elements, as in rows 1, 9
// and 10. The four-picture section reports no link of its own. The grid has items 0 to 7, so item
// 8 must give no link rather than read beyond the list.
TEST(PageModulesTest, TapsOpenOnlyTheLinksTheirKindNames) {
    const auto m = metrics(375, 667);
    const auto rows = dealHomeModules(json(kHomeModules), m);
    struct Case {
        std::size_t row;
        long item;
        std::optional<std::string> home;
    };
    const Case cases[] = {
        {0, 0, std::nullopt}, // the banner reports its own item
        {1, 7, "L-g7"},       {3, 0, "L-p1"},  {4, 0, std::nullopt}, {6, 0, "L-l0"},       {8, 0, "L-gl"},
        {9, 2, "L-u2"},       {10, 0, "L-r0"}, {11, 0, "L-t0"},      {1, 8, std::nullopt}, // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(tapLinkOf(PageKindId::Home, rows[c.row], c.item), c.home) << c.row;
}

// In a list each element becomes its own entry: four goods give four entries, where the home page
// groups such goods into one section. Goods take their kind from the list's type. Titles take it
// from the element: under "titleimg1" the element typed "titleimg3" becomes TitleImgModel3, and
// the ones with no type or an unknown one are dropped.
TEST(PageModulesTest, ListElementsTakeTheListTypeOrTheirOwn) {
    const auto m = metrics(375, 667);
    EXPECT_EQ(dealListElements("goodslistimgup_subleft", json(R"([{"link":"a"},{},{},{}])"), m).size(), 4u);
    EXPECT_TRUE(dealListElements("banner", json(R"([{},{}])"), m).empty());
    const auto titles = dealListElements("titleimg1", json(R"([{"type":"titleimg3"},{},{"type":"x"}])"), m);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].type, "TitleImgModel3");
    const auto goods = dealListElements("goodslistimgup_subleft", json(R"([{"link":"a"}])"), m);
    EXPECT_EQ(tapLinkOf(PageKindId::List, goods[0], 0), "a");
    EXPECT_EQ(itemSize(goods[0], 0, m).width, 177.5);
    const auto three = dealListElements("img3left", json(R"([{"list":[{"link":"x"}]}])"), m);
    // The inner picture has a link, yet a tap on the whole row must not open it, and on a list
    // page its cell gets no delegate either.
    EXPECT_EQ(tapLinkOf(PageKindId::List, three[0], 0), std::nullopt);
    EXPECT_FALSE(cellPreparationOf(PageKindId::List, three[0]).delegate);
    EXPECT_TRUE(dealListElements("twotext", json(R"("not a list")"), m).empty());
}

} // namespace
} // namespace portico
