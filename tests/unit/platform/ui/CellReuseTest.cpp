/*
 * Checks that cells and header views are pooled and handed out again instead of being rebuilt. The
 * first test drives CellReuse directly: a factory makes a cell, show files it under an index path,
 * recycling moves it to the pool, and the next dequeue returns the same object. The second scrolls
 * a CollectionView and counts factory calls, so a header built anew would show as a second call.
 */
#include "UiTestBase.h"

#include "platform/ui/CellReuse.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

namespace portico::ui {
namespace {

using CellReuseTest = UiTest;

// Counts prepareForReuse calls. The test expects a total of 1 after two dequeues, so the call
// belongs to the trip through the pool and not to creation.
struct CountingCell : TableViewCell {
    int reused = 0;
    void prepareForReuse() override { ++reused; }
};

TEST_F(CellReuseTest, DequeuePrefersThePoolAndRecyclingClearsTheHighlight) {
    CellReuse<TableViewCell, IndexPath> reuse;
    EXPECT_EQ(reuse.dequeue("row"), nullptr); // no pool, no factory
    int made = 0;
    reuse.registerFactory("row", [&made] {
        ++made;
        return std::make_shared<CountingCell>();
    });

    auto parent = std::make_shared<View>();
    auto first = reuse.dequeue("row");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->reuseIdentifier(), "row");
    auto loose = std::make_shared<TableViewCell>(); // not made for reuse: never pooled
    for (auto& [p, cell] :
         std::vector<std::pair<IndexPath, TableViewCellPtr>>{{{0, 1}, first}, {{0, 2}, loose}}) {
        parent->addSubview(cell);
        cell->setHighlighted(true);
        reuse.show(p, cell);
    }
    EXPECT_EQ(reuse.keyOf(*loose), (IndexPath{0, 2}));
    EXPECT_EQ(reuse.visibleKeys(), (std::vector<IndexPath>{{0, 1}, {0, 2}}));

    // The predicate names what stays: row 2 keeps its cell, while row 1's is taken off its parent,
    // loses its highlight and enters the pool.
    reuse.recycleUnless([](const IndexPath& p) { return p.row == 2; });
    EXPECT_EQ(reuse.cellAt({0, 1}), nullptr);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_EQ(reuse.poolSize(), 1u);
    // The loose cell leaves its parent too, but did not come from dequeue under an identifier, so
    // the pool stays at 1.
    reuse.recycleAll();
    EXPECT_EQ(loose->superview(), nullptr);
    EXPECT_EQ(reuse.poolSize(), 1u);
    EXPECT_TRUE(reuse.visibleCells().empty());

    EXPECT_EQ(reuse.dequeue("row"), first);
    EXPECT_EQ(static_cast<CountingCell&>(*first).reused, 1);
    EXPECT_EQ(made, 1);
}

struct Headers : CollectionViewDataSource {
    int made = 0;
    long numberOfSectionsInCollectionView(CollectionView&) override { return 3; }
    long numberOfItemsInSection(CollectionView&, long) override { return 4; }
    CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& cv, IndexPath p) override {
        return cv.dequeueReusableCell("item", p);
    }
    CollectionReusableViewPtr viewForSupplementaryElement(CollectionView& cv, const std::string& kind,
                                                          IndexPath p) override {
        return cv.dequeueReusableSupplementaryView(kind, "header", p);
    }
};

TEST_F(CellReuseTest, CollectionHeadersComeBackFromTheirOwnPool) {
    CollectionViewFlowLayout layout;
    // Only the height matters when scrolling vertically; the header takes its width, 320, from the
    // view. The 60-point viewport shows one header at either offset tested, as section 2's starts
    // only at 160.
    layout.headerReferenceSize = {0, 30};
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 320, 60}, layout);
    auto headers = std::make_shared<Headers>();
    cv->registerCell("item", [] { return std::make_shared<CollectionViewCell>(); });
    cv->registerSupplementaryView(kCollectionElementKindSectionHeader, "header", [headers] {
        ++headers->made;
        return std::make_shared<CollectionReusableView>();
    });
    cv->setDataSource(headers);
    cv->layoutIfNeeded();
    EXPECT_EQ(headers->made, 1);

    // Sections are 80 points tall; at 80 section 0's header has left and section 1's has come in,
    // in the view that section 0 gave back.
    cv->setContentOffset({0, 80}, Animated::No);
    cv->layoutIfNeeded();
    EXPECT_EQ(headers->made, 1);
    EXPECT_EQ(cv->frameForSupplementaryElement(kCollectionElementKindSectionHeader, 1),
              (Rect{0, 80, 320, 30}));
}

} // namespace
} // namespace portico::ui
