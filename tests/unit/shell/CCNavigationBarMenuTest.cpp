/*
 * Checks a drop-down menu built from an origin and a width: first its frames, then how it opens,
 * reports a choice and closes. The frames follow from the number of items and the row height, so
 * they are read again after each change. The second test moves the fixture's scheduler by hand,
 * because the menu finishes opening and closing only once that clock has advanced.
 */
#include "shell/CCNavigationBarMenu.h"

#include "ShellFixture.h"

namespace portico {
namespace {

class CCNavigationBarMenuTest : public testing::ShellFixture {
protected:
    // Titles count from zero, so row 1 carries "Item 1"; the images stay null.
    static std::vector<CCNavigationBarMenuItemPtr> items(int n) {
        std::vector<CCNavigationBarMenuItemPtr> list;
        for (int i = 0; i < n; ++i)
            list.push_back(CCNavigationBarMenuItem::navigationBarMenuItemWithImage(nullptr, "Item " + std::to_string(i)));
        return list;
    }
};

TEST_F(CCNavigationBarMenuTest, SizesFollowTheItemsAndTheRowHeight) {
    auto menu = CCNavigationBarMenu::initWithOrigin({200, 64}, 150);
    EXPECT_EQ(menu->triangleView()->frame(), ui::Rect(125, 5, 16, 12));
    menu->setItems(items(3));
    // Three rows of 60 make the table 180 high, below the 17 points that end at the triangle's
    // base (5 + 12), so the whole is 197. Rows of 40 give 17 + 120 = 137.
    EXPECT_EQ(menu->contentView()->frame(), ui::Rect(200, 64, 150, 197));
    EXPECT_EQ(menu->tableView()->frame(), ui::Rect(0, 17, 150, 180));
    menu->setRowHeight(40);
    EXPECT_EQ(menu->contentView()->height(), 137);
    EXPECT_EQ(menu->tableView()->height(), 120);
    // The triangle: tip at the middle of its top edge.
    const auto& mask = menu->triangleView()->maskPath();
    ASSERT_TRUE(mask);
    EXPECT_EQ(*mask, (std::vector<ui::Point>{{8, 0}, {0, 12}, {16, 12}}));

    // Stored only until the triangle is drawn again, or drawn at once.
    menu->setTriangleFrame({10, 0, 20, 10});
    EXPECT_EQ(menu->triangleView()->frame(), ui::Rect(125, 5, 16, 12));
    // The given y of 0 comes out as 5, the same top offset as in the first frame.
    menu->settriangleFrame({10, 0, 20, 10});
    EXPECT_EQ(menu->triangleView()->frame(), ui::Rect(10, 5, 20, 10));
    menu->setSeparatorColor(ui::Color::blueColor());
    EXPECT_EQ(menu->tableView()->separatorColor, ui::Color::blueColor());
}

TEST_F(CCNavigationBarMenuTest, ChoosingARowReportsItAndATapOutsideOnlyCloses) {
    show(std::make_shared<ui::ViewController>());
    auto menu = CCNavigationBarMenu::initWithOrigin({200, 64}, 150);
    menu->setItems(items(3));
    std::vector<std::string> chosen;
    menu->didSelectMenuItem = [&](CCNavigationBarMenu&, const CCNavigationBarMenuItemPtr& item) {
        chosen.push_back(item->title);
    };
    menu->show();
    EXPECT_EQ(menu->contentView()->superview(), window);
    scheduler->advance(0.35);
    EXPECT_EQ(menu->contentView()->alpha(), 1);
    EXPECT_EQ(menu->maskView()->alpha(), 0.2);
    menu->didSelectRowAtIndexPath(*menu->tableView(), {0, 1});
    EXPECT_EQ(chosen, (std::vector<std::string>{"Item 1"}));
    scheduler->advance(0.15);
    EXPECT_FALSE(menu->contentView()->superview());

    // The same menu object must open again after it has left the window.
    menu->show();
    scheduler->advance(0.35);
    window->tap({10, 600}); // the dimmed area
    scheduler->advance(0.15);
    EXPECT_FALSE(menu->maskView()->superview());
    EXPECT_EQ(chosen.size(), 1u);
}

} // namespace
} // namespace portico
