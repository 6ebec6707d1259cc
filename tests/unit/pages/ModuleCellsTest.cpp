/*
 * Checks the module cells on their own, without a page or a server: a record is given to a cell,
 * the cell is laid out, and the resulting frames are compared with fixed numbers. Records are
 * built directly or parsed from JSON as an answer would carry them. The expected numbers hold for
 * a screen 375 points wide with scale factors of 1.
 */
#include "pages/ModuleCells.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

// On the default iPhone 8 screen: 375 × 667, factors 1.
class ModuleCellsTest : public testing::PorticoTest {
protected:
    // Follows the steps of a reused cell: old content is cleared before the record is set, and
    // drawing comes after it because the tiles are made from the record. The frame is set first,
    // so that each later step can rely on it.
    template <class Cell>
    std::shared_ptr<Cell> cell(ui::Rect frame, const PageRecordPtr& model, bool draw = false) {
        auto c = std::make_shared<Cell>();
        c->setFrame(frame);
        c->clearContent();
        c->setModel(model);
        if (draw) c->drawNavigationView();
        c->layoutIfNeeded();
        return c;
    }
    // The parsed result is dereferenced unchecked, so the JSON must be something T accepts.
    template <class T> static PageRecordPtr record(const char* json) {
        return std::make_shared<const T>(*T::fromJson(fnd::Value::parse(json)));
    }
    // Looks at direct subviews only and keeps their order, which the expected lists depend on.
    std::vector<ui::Rect> framesOf(const ui::View& content, const std::string& type) {
        std::vector<ui::Rect> out;
        for (const auto& v : content.subviews())
            if (v->typeName() == type) out.push_back(v->frame());
        return out;
    }
    fnd::testing::ScopedVirtualScheduler scheduler;
};

TEST_F(ModuleCellsTest, GoodsCellLaysOutByStyle) {
    struct Case {
        int style;
        ui::Rect picture, name, description;
    };
    // Style 3 splits the width in three: a picture of 375 / 3 = 125 square, the name under it at
    // 125 and the description at 155. Style 1 takes the full width and a height of 200.
    const Case cases[] = {
        {9, {6, 10, 80, 80}, {92, 12, 213, 30}, {92, 48, 213, 30}},
        {3, {0, 0, 125, 125}, {0, 125, 125, 30}, {0, 155, 125, 30}},
        {1, {0, 0, 375, 200}, {0, 200, 375, 30}, {0, 230, 375, 30}},
        {0, {6, 10, 80, 80}, {92, 12, 213, 30}, {92, 48, 213, 30}}, // below 1: as 9, no division by zero
    };
    for (const auto& c : cases) {
        GoodsViewModel model;
        model.style_type = c.style;
        auto goods = cell<GoodsViewCollectionViewCell>({0, 0, 375, 100},
                                                       std::make_shared<const GoodsViewModel>(model));
        EXPECT_EQ(goods->imgView->frame(), c.picture) << c.style;
        EXPECT_EQ(goods->nameLabel->frame(), c.name) << c.style;
        EXPECT_EQ(goods->descriptionLabel->frame(), c.description) << c.style;
    }
}

TEST_F(ModuleCellsTest, PictureCellsShowTheirTilesOnlyWithTheItemsTheyNeed) {
    const char* three =
        R"({"type":"img3right","list":[{"link":"a"},{"link":"b"},{"link":"c"},{"link":"d"}]})";
    auto right = cell<ThreeMapCollectionViewCell>({0, 0, 365, 200}, record<MapModel>(three), true);
    // The fourth item is left out. The tiles are 375 / 2 = 187.5 wide, from the screen and not
    // from the cell's 365, and the two on the right share the height of 200.
    EXPECT_EQ(framesOf(*right->contentView(), "MultiMapItemView"),
              (std::vector<ui::Rect>{{0, 0, 187.5, 200}, {187.5, 0, 187.5, 100}, {187.5, 100, 187.5, 100}}));
    auto two =
        cell<ThreeMapCollectionViewCell>({0, 0, 365, 200}, record<MapModel>(R"({"list":[{},{}]})"), true);
    // Two items are too few for three tiles, so nothing is drawn rather than a part of the layout.
    EXPECT_TRUE(two->contentView()->subviews().empty());
    auto four =
        cell<FourMapCollectionViewCell>({0, 0, 365, 200}, record<MapModel>(R"({"list":[{},{},{}]})"), true);
    EXPECT_TRUE(four->contentView()->subviews().empty());
}

TEST_F(ModuleCellsTest, TwoTextRowsStackByTheirLeftTextSize) {
    auto model =
        record<TwoTextModel>(R"({"titles":[{"left_textsize":14,"right_textsize":30},{"left_textsize":20}]})");
    auto rows = cell<TwoTextCollectionViewCell>({0, 0, 375, 64}, model);
    // Each row is its left text size plus 15 high: 14 gives 29 and 20 gives 35, together the
    // cell's 64. The right size of 30 has no effect.
    EXPECT_EQ(framesOf(*rows->contentView(), "TwoTextItemView"),
              (std::vector<ui::Rect>{{0, 0, 375, 29}, {0, 29, 375, 35}}));
}

TEST_F(ModuleCellsTest, TitleIconsTakeTheirPictureSizeUpToTwentyHigh) {
    struct Case {
        ui::Size picture, icon;
    };
    // A picture higher than 20 shrinks in proportion, so 60 × 30 becomes 40 × 20. A smaller one
    // keeps its size, and an empty one stays at zero without a division by its height.
    const Case cases[] = {{{40, 40}, {20, 20}}, {{60, 30}, {40, 20}}, {{16, 16}, {16, 16}}, {{0, 0}, {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(TitleImgCellBase::iconSize(c.picture), c.icon) << c.picture.width;
    // An icon without a picture shrinks to nothing on the title line; the title starts at the edge.
    auto title = cell<TitleImg3CollectionViewCell>(
        {0, 0, 365, 200}, record<TitleImgModel>(R"({"type":"titleimg3","list":[{},{},{},{},{}]})"), true);
    EXPECT_EQ(title->leftIcon->frame(), ui::Rect(10, 25, 0, 0));
    EXPECT_EQ(title->titleLabel->frame().origin.x, 10);
    // Only three of the five items are used, and the tags count from 1000, so the third button has
    // 1002.
    EXPECT_EQ(title->pictures.size(), 3u);
    EXPECT_EQ(title->buttons[2]->tag(), 1002);
}

TEST_F(ModuleCellsTest, AReusedLinesCellShowsOnlyItsNewRecordAndEmptyMissingLines) {
    auto list = std::make_shared<ListLeftImgCollectionViewCell>();
    list->setFrame({0, 0, 365, 130});
    // Four titles for three lines, so every line has text that could be left behind.
    list->setModel(record<ListImgModel>(
        R"({"type":"piclistimgleft_subright","titles":[{"text":"a"},{"text":"b"},{"text":"c"},{"text":"d"}]})"));
    list->clearContent();
    list->setModel(record<ListImgModel>(R"({"type":"piclistimgright_subleft","titles":[{"text":"only"}]})"));
    list->layoutIfNeeded();
    EXPECT_EQ(list->contentView()->subviews().size(), 4u); // the picture and three lines, no leftovers
    ASSERT_EQ(list->lines.size(), 3u);
    EXPECT_EQ(list->lines[0]->text(), "only");
    // A line without a title is still there but empty, not showing the earlier "b".
    EXPECT_EQ(list->lines[1]->text(), "");
    EXPECT_EQ(list->lines[0]->textAlignment(), ui::TextAlignment::Left);
    // The picture ends 10 before the right edge: 365 - 10 - 100 = 255. The lines run from 10 to
    // 245, which leaves a gap of 10 and makes them 235 wide.
    EXPECT_EQ(list->picture->frame(), ui::Rect(255, 10, 100, 100));
    EXPECT_EQ(list->lines[0]->frame(), ui::Rect(10, 10, 235, 30));
}

} // namespace
} // namespace portico
