/*
 * Checks that a table makes only as many cells as it needs to fill its height and that a tap
 * selects a row while a drag scrolls. One helper object serves as both data source and delegate
 * and records what the table did. Layout is what brings cells in and out, so the tests lay the
 * table out after moving it and before they look at its cells.
 */
#include "UiTestBase.h"

#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

using TableViewTest = UiTest;

// The made counter is raised by the cell factory that a test registers, not in here, so it counts
// new cells and leaves out reused ones.
struct Rows : TableViewDataSource, TableViewDelegate {
    long count = 100;
    int made = 0;
    std::vector<IndexPath> selected;
    long numberOfRowsInSection(TableView&, long) override { return count; }
    TableViewCellPtr cellForRowAtIndexPath(TableView& table, IndexPath p) override {
        auto cell = table.dequeueReusableCell("row", p);
        // The text is set on every request because a reused cell still carries that of its former
        // row.
        cell->textLabel()->setText("行 " + std::to_string(p.row));
        return cell;
    }
    // A negative height asks for the table's default, 44 points in these tests; only row 0 has its
    // own.
    double heightForRowAtIndexPath(TableView&, IndexPath p) override { return p.row == 0 ? 100 : -1; }
    void didSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
};

TEST_F(TableViewTest, CellsAreReusedAsRowsScrollOutOfSight) {
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 440});
    auto rows = std::make_shared<Rows>();
    table->registerCell("row", [rows] {
        ++rows->made;
        return std::make_shared<TableViewCell>();
    });
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    table->layoutIfNeeded();

    // 100 + 44 * 8 = 452 ≥ 440: rows 0 to 8 are in sight.
    EXPECT_EQ(table->visibleCells().size(), 9u);
    EXPECT_EQ(rows->made, 9);
    EXPECT_EQ(table->contentSize(), (Size{320, 100 + 44 * 99}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), (Rect{0, 144, 320, 44}));

    // Holding this pointer keeps the cell alive, so finding the same address later means real
    // reuse and not a new cell at an old address.
    auto firstCell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(firstCell, nullptr);
    // Row n starts at 100 + 44 * (n - 1). The view now spans 880 to 1320: row 18 covers 848 to 892
    // and row 28 covers 1288 to 1332, so both are partly visible and 11 rows show.
    table->setContentOffset({0, 44 * 20});
    table->layoutIfNeeded();
    // Rows 18 to 28 are in sight: the nine cells that left are reused, two more are made.
    EXPECT_EQ(table->visibleCells().size(), 11u);
    EXPECT_EQ(rows->made, 11);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    auto indexPaths = table->indexPathsForVisibleRows();
    ASSERT_FALSE(indexPaths.empty());
    EXPECT_EQ(indexPaths.front(), (IndexPath{0, 18}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 20})->textLabel()->text(), "行 20");
    bool reused = false;
    for (auto& c : table->visibleCells())
        reused |= c == firstCell;
    EXPECT_TRUE(reused);

    // Reloading with fewer rows puts the extra cells back in the pool.
    rows->count = 3;
    table->reloadData();
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    EXPECT_EQ(table->visibleCells().size(), 3u);
    EXPECT_EQ(rows->made, 11);
    // Eleven cells exist and three are shown, which leaves eight waiting in the pool.
    EXPECT_EQ(table->reusePoolSize(), 8u);
}

TEST_F(TableViewTest, TapSelectsTheRowButADragDoesNot) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 480});
    auto rows = std::make_shared<Rows>();
    table->registerCell("row", [] { return std::make_shared<TableViewCell>(); });
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    window->addSubview(table);
    window->layoutTree();

    window->tap({100, 120}); // row 1 (100...144)
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (IndexPath{0, 1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

    // The finger moves up 100 points before lifting, so the touch counts as a scroll: the
    // selection list keeps its single entry from the tap and the offset grows.
    window->sendTouch(1, TouchPhase::Began, {100, 300});
    clock->advance(0.02);
    window->sendTouch(1, TouchPhase::Moved, {100, 200});
    clock->advance(0.02);
    window->sendTouch(1, TouchPhase::Ended, {100, 200});
    EXPECT_EQ(rows->selected.size(), 1u);
    EXPECT_GT(table->contentOffset().y, 0);
}

} // namespace
} // namespace portico::ui
