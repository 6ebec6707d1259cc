/*
 * Tests collection view layout, paging and cell building, then links and UTF-16 ranges in text.
 * The collection tests share one pattern: register factories, attach a Grid as data source and
 * delegate, lay out, then compare frames and visible cells with values worked out by hand or by
 * brute force. Touch tests go through a Window, so hit testing and gesture handling take part as
 * well. The text tests tap a link under a delegate that may refuse, and convert between UTF-8
 * bytes and UTF-16 units.
 */
#include "UiTestBase.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <set>

namespace portico::ui {
namespace {

using CollectionAndTextTest = UiTest;

// Serves as data source and delegate at once. The length of counts is the number of sections and
// each entry the number of items in one, so a test reshapes the grid by replacing counts before
// the view is first laid out.
struct Grid : CollectionViewDataSource, CollectionViewDelegate {
    std::vector<long> counts{5, 1};
    std::vector<IndexPath> selected;
    long numberOfSectionsInCollectionView(CollectionView&) override {
        return static_cast<long>(counts.size());
    }
    long numberOfItemsInSection(CollectionView&, long s) override {
        return counts[static_cast<std::size_t>(s)];
    }
    CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& cv, IndexPath p) override {
        return cv.dequeueReusableCell("cell", p);
    }
    void didSelectItemAtIndexPath(CollectionView&, IndexPath p) override { selected.push_back(p); }
};

TEST_F(CollectionAndTextTest, FlowLayoutJustifiesLinesAndCentresALoneItem) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {80, 50};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 5;
    layout.sectionInset = {10, 10, 10, 10};
    layout.headerReferenceSize = {0, 30};
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 300, 400}, layout);
    auto grid = std::make_shared<Grid>();
    cv->registerCell("cell", [] { return std::make_shared<CollectionViewCell>(); });
    cv->setDataSource(grid);
    cv->setCollectionDelegate(grid);
    cv->layoutIfNeeded();
    // 280 points across: three items a line (3 × 80 + 2 × 10 = 260), spread by 20.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 0}), (Rect{10, 40, 80, 50}));
    // Three 80-point items leave 40 of the 280 points, 20 for each gap, so x runs 10, 110, 210.
    // The y of 40 is the 30-point header plus the top inset of 10.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 1}), (Rect{110, 40, 80, 50}));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 2}), (Rect{210, 40, 80, 50}));
    // The last line of two is justified to both edges.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 3}), (Rect{10, 95, 80, 50}));
    // The second line starts at 40 + 50 + 5 = 95. Two items leave 120 points, all in the single
    // gap, which puts this one at 10 + 80 + 120 = 210.
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 4}), (Rect{210, 95, 80, 50}));
    // Section 1: header at 155, one item centred.
    EXPECT_EQ(cv->frameForSupplementaryElement(kCollectionElementKindSectionHeader, 1),
              (Rect{0, 155, 300, 30}));
    // Section 0 ends at 95 + 50 + 10 = 155. The lone item sits at x = 10 + (280 - 80) / 2 = 110
    // and y = 155 + 30 + 10 = 195.
    EXPECT_EQ(cv->frameForItemAtIndexPath({1, 0}), (Rect{110, 195, 80, 50}));
    // The height is 195 + 50 + the bottom inset of 10. That is under the view's 400 points, so all
    // 5 + 1 cells are in sight.
    EXPECT_EQ(cv->contentSize(), (Size{300, 255}));
    EXPECT_EQ(cv->visibleCells().size(), 6u);

    auto window = std::make_shared<Window>(Rect{0, 0, 300, 400});
    window->addSubview(cv);
    // Both taps hit the second line, which covers y 95 to 145. x = 150 falls in the gap from 90 to
    // 210, x = 250 inside item 4.
    window->tap({150, 120});
    EXPECT_TRUE(grid->selected.empty()); // between items
    window->tap({250, 120});
    ASSERT_EQ(grid->selected.size(), 1u);
    EXPECT_EQ(grid->selected[0], (IndexPath{0, 4}));
}

TEST_F(CollectionAndTextTest, HorizontalPagingSnapsToTheNextPage) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {300, 200};
    // In a horizontal layout the lines are columns, so any line spacing would make a column step
    // wider than the 300-point page and the content wider than 4 × 300 = 1200.
    layout.minimumLineSpacing = 0;
    layout.scrollDirection = ScrollDirection::Horizontal;
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200});
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 300, 200}, layout);
    cv->pagingEnabled = true;
    auto grid = std::make_shared<Grid>();
    grid->counts = {4};
    cv->registerCell("cell", [] { return std::make_shared<CollectionViewCell>(); });
    cv->setDataSource(grid);
    cv->setCollectionDelegate(grid);
    window->addSubview(cv);
    window->layoutTree();
    EXPECT_EQ(cv->contentSize(), (Size{1200, 200}));
    // A short, quick flick to the left turns one page.
    window->sendTouch(1, TouchPhase::Began, {250, 100});
    // The finger travels only 70 points, less than half a page, so distance alone would snap back
    // to 0. The last move covers 40 points in 0.02 s, and that speed is what turns the page.
    clock->advance(0.02);
    window->sendTouch(1, TouchPhase::Moved, {220, 100});
    clock->advance(0.02);
    window->sendTouch(1, TouchPhase::Moved, {180, 100});
    window->sendTouch(1, TouchPhase::Ended, {180, 100});
    // Read without advancing the clock, so the offset must hold the target page as soon as the
    // touch ends. The drag must not count as a tap on the cell either.
    EXPECT_EQ(cv->contentOffset(), (Point{300, 0}));
    EXPECT_TRUE(grid->selected.empty());
}

// Many sections with headers; records which cells and headers the view asks for.
struct LongGrid : Grid {
    // Index paths requested since the last clear; the test empties it before each scroll to see
    // what that scroll alone cost.
    std::vector<IndexPath> asked;
    CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& cv, IndexPath p) override {
        asked.push_back(p);
        return Grid::cellForItemAtIndexPath(cv, p);
    }
    CollectionReusableViewPtr viewForSupplementaryElement(CollectionView& cv, const std::string& kind,
                                                          IndexPath p) override {
        return cv.dequeueReusableSupplementaryView(kind, "header", p);
    }
};

TEST_F(CollectionAndTextTest, OnlyWhatIsInSightIsBuiltWhereverTheViewIsScrolled) {
    // Brute force over every frame: what a view at this offset must show.
    auto inSight = [](CollectionView& cv) {
        std::set<IndexPath> items;
        long headers = 0;
        // Visits every section and item by its frame, so the expected result does not depend on
        // how the view itself finds what is visible.
        for (long s = 0; s < cv.numberOfSections(); ++s) {
            for (long i = 0; i < cv.numberOfItemsInSection(s); ++i)
                if (cv.frameForItemAtIndexPath({s, i}).intersects(cv.bounds())) items.insert({s, i});
            if (cv.frameForSupplementaryElement(kCollectionElementKindSectionHeader, s)
                    .intersects(cv.bounds()))
                ++headers;
        }
        return std::make_pair(items, headers);
    };
    struct Case {
        const char* what;
        EdgeInsets insets;
    };
    // Negative insets move items out of their own section's stretch, over the one before.
    for (const Case& c : {Case{"plain sections", {5, 0, 5, 0}}, Case{"negative insets", {-40, 0, -30, 0}}}) {
        CollectionViewFlowLayout layout;
        layout.itemSize = {140, 50};
        layout.sectionInset = c.insets;
        layout.headerReferenceSize = {0, 20};
        auto cv = std::make_shared<CollectionView>(Rect{0, 0, 300, 400}, layout);
        auto grid = std::make_shared<LongGrid>();
        grid->counts.assign(1000, 3); // two lines a section
        cv->registerCell("cell", [] { return std::make_shared<CollectionViewCell>(); });
        cv->registerSupplementaryView(kCollectionElementKindSectionHeader, "header",
                                      [] { return std::make_shared<CollectionReusableView>(); });
        cv->setDataSource(grid);
        cv->setCollectionDelegate(grid);
        cv->layoutIfNeeded();
        // The largest offset that still fills the 400-point viewport.
        const double end = cv->contentSize().height - 400;
        // Top, middle, on a section's first edge, the very end.
        for (double y :
             {0.0, end / 2, cv->frameForSupplementaryElement(kCollectionElementKindSectionHeader, 500).minY(),
              end}) {
            grid->asked.clear();
            cv->setContentOffset({0, y});
            cv->layoutIfNeeded();
            const auto [items, headers] = inSight(*cv);
            const auto shown = cv->indexPathsForVisibleItems();
            EXPECT_EQ(std::set<IndexPath>(shown.begin(), shown.end()), items) << c.what << " at " << y;
            // Cells that stay in sight need not be requested again, so fewer requests than visible
            // items is fine. More would mean that cells out of sight were built.
            EXPECT_LE(grid->asked.size(), items.size()) << c.what << " at " << y;
            // Item cells also pass the cast to CollectionReusableView, so they have to be excluded
            // for the count to cover headers alone.
            long shownHeaders = 0;
            for (const auto& sub : cv->subviews())
                if (std::dynamic_pointer_cast<CollectionReusableView>(sub) &&
                    !std::dynamic_pointer_cast<CollectionViewCell>(sub))
                    ++shownHeaders;
            EXPECT_EQ(shownHeaders, headers) << c.what << " at " << y;
        }
    }
}

// Records each URL before answering, so a refused tap is still noted in asked.
struct LinkDelegate : TextViewDelegate {
    bool allow = true;
    std::vector<std::string> asked;
    bool shouldInteractWithURL(TextView&, const std::string& url, TextRange) override {
        asked.push_back(url);
        return allow;
    }
};

TEST_F(CollectionAndTextTest, TapOnALinkRangeAsksTheDelegateAndOpens) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200});
    auto tv = std::make_shared<TextView>(Rect{0, 0, 300, 200});
    tv->setEditable(false);
    tv->setFont(Font::systemFont(20));
    tv->setText("请阅读《隐私政策》后继续");
    // The range counts UTF-16 units: 3 to 8 cover the title with its brackets. Each of these
    // characters is one unit, so index and character position agree here.
    tv->setLinks({{{3, 6}, "https://example.com/privacy"}});
    auto d = std::make_shared<LinkDelegate>();
    tv->setTextDelegate(d);
    window->addSubview(tv);
    window->layoutTree();
    // Characters are about one em wide: the sixth one lies in the link, the first one not.
    Point inLink{tv->textContainerInset.left + 20 * 5.5, tv->textContainerInset.top + 10};
    // Five points in is a quarter of the first 20-point character, well before the link, which
    // starts about 60 points in.
    Point outside{tv->textContainerInset.left + 5, tv->textContainerInset.top + 10};
    ASSERT_NE(tv->linkAtPoint(inLink), nullptr);
    EXPECT_EQ(tv->linkAtPoint(outside), nullptr);
    window->tap(outside);
    EXPECT_TRUE(d->asked.empty());
    window->tap(inLink);
    EXPECT_EQ(d->asked, (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_EQ(testing::urlOpener()->opened.size(), 1u);
    // After a refusal the opener's list must stay at the one URL from the earlier tap.
    d->allow = false;
    window->tap(inLink);
    EXPECT_EQ(testing::urlOpener()->opened.size(), 1u);
}

// The sample has bytes a at 0, 中 at 1 to 3, the emoji at 4 to 7 and b at 8, against units 0, 1, 2
// to 3 and 4.
TEST_F(CollectionAndTextTest, Utf16RangesMapToUtf8Bytes) {
    const std::string text = "a中😀b";
    EXPECT_EQ(utf16Length(text), 5u); // a, 中, two units for the emoji, b
    EXPECT_EQ(substringUtf16(text, {1, 1}), "中");
    EXPECT_EQ(substringUtf16(text, {2, 2}), "😀");
    EXPECT_EQ(substringUtf16(text, {3, 1}), "😀"); // half a pair takes the whole character
    // The range starts at b and runs past the end of the 5 units; it is cut to the text, so only b
    // is replaced.
    EXPECT_EQ(replaceUtf16(text, {4, 10}, "c"), "a中😀c");
    EXPECT_EQ(utf16IndexOfUtf8(text, 4), 2u);
    // Broken bytes are one unit each, as the text widget shows them (one U+FFFD each).
    EXPECT_EQ(utf16Length("\xC0\xAF\xED\xA0\x80x"), 6u);
}

} // namespace
} // namespace portico::ui
