/*
 * Lays out items in flowing lines, section by section, and keeps cells only for what is in sight.
 * computeLayout() asks the data source and delegate for counts, sizes and spacings and stores each
 * header, item and footer frame in content coordinates. Each layoutSubviews() pass loads the data
 * if needed, compares those frames with the bounds, recycles what has left and asks the data
 * source for what has come in. Touches are matched against the same frames and drive a single
 * selection. Frames are only as fresh as the last computeLayout(), so data changes must go through
 * reloadData() or insertItemsAtIndexPaths().
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace portico::ui {

// Made on first use, once the cell is held by a shared_ptr; before that, as in a constructor, it
// returns null and callers must check.
ViewPtr CollectionViewCell::contentView() {
    if (!m_contentView && !weak_from_this().expired()) {
        m_contentView = std::make_shared<View>(bounds());
        addSubview(m_contentView);
    }
    return m_contentView;
}

// Only marks the cell for layout; layoutSubviews() then adds or removes the selected background to
// match.
void CollectionViewCell::setSelected(bool s) {
    if (s == m_selected) return;
    m_selected = s;
    setNeedsLayout();
}

void CollectionViewCell::setHighlighted(bool h) {
    if (h == m_highlighted) return;
    m_highlighted = h;
    setNeedsLayout();
}

// Keeps the order from back to front: background, selected background, content. The background
// views are plain members, so they are attached here, at the first layout after someone sets them.
void CollectionViewCell::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    if (backgroundView) {
        if (backgroundView->superview().get() != this) insertSubview(backgroundView, 0);
        backgroundView->setFrame(b);
    }
    if (selectedBackgroundView) {
        bool show = m_selected || m_highlighted;
        // The selected background is in the tree only while selected or highlighted. It goes in at
        // index 1 when a background holds index 0, and at 0 otherwise.
        if (show && selectedBackgroundView->superview().get() != this)
            insertSubview(selectedBackgroundView, backgroundView ? 1 : 0);
        if (!show && selectedBackgroundView->superview().get() == this)
            selectedBackgroundView->removeFromSuperview();
        selectedBackgroundView->setFrame(b);
    }
    if (auto c = contentView()) {
        c->setFrame(b);
        // Inserting backgrounds must never leave them over the content, so the content view is
        // raised on each pass.
        bringSubviewToFront(c);
    }
}

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), m_layout(layout) {
    setBackgroundColor(Color::black()); // the phone's default, which pages always replace
}

// Before the first load the layout is just stored, because the load computes the frames anyway.
// Afterwards frames are computed at once, and cells in sight move to them on the next layout pass.
void CollectionView::setLayout(const CollectionViewFlowLayout& layout) {
    m_layout = layout;
    if (m_loaded) computeLayout();
    setNeedsLayout();
}

// Clearing the loaded flag puts the reload off to the next layout pass, so the new source is not
// called from inside this setter.
void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds) {
    m_dataSource = ds;
    m_loaded = false;
    setNeedsLayout();
}

// The same object also serves as the scroll view's delegate. Loaded content is reloaded because
// the delegate supplies insets, spacings and sizes that the stored frames depend on.
void CollectionView::setCollectionDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
    m_delegate = d;
    setDelegateInternal(std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<ScrollViewDelegate>(d)));
    if (m_loaded) reloadData();
}

void CollectionView::setBackgroundView(const ViewPtr& v) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = v;
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& identifier,
                                  std::function<CollectionViewCellPtr()> factory) {
    m_cells.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               std::function<CollectionReusableViewPtr()> factory) {
    // Kind and identifier are joined into one key, so a header and a footer may share an
    // identifier without sharing a pool. Views made by the factory carry the joined key as their
    // reuse identifier, which brings them back to the same pool when recycled.
    m_supplementary.registerFactory(kind + "\n" + identifier, std::move(factory));
}

CollectionViewCellPtr CollectionView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    return m_cells.dequeue(identifier);
}

CollectionReusableViewPtr CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& identifier,
                                                                           IndexPath) {
    return m_supplementary.dequeue(kind + "\n" + identifier);
}

std::size_t CollectionView::reusePoolSize() const {
    return m_cells.poolSize();
}

void CollectionView::ensureLoaded() {
    if (!m_loaded && dataSource()) reloadData();
}

// The extra reference keeps the view alive should a data source or delegate callback drop the last
// other one. Views go to the pools before the new frames are computed, and the flag is set first
// so that ensureLoaded() called from a callback does not start a second load.
void CollectionView::reloadData() {
    auto self = shared_from_this();
    m_cells.recycleAll();
    m_supplementary.recycleAll();
    m_loaded = true;
    computeLayout();
    // A selection survives a reload by index path alone. It is dropped when its row is past the
    // new count; a section that no longer exists counts as 0 rows, so that case is covered too.
    if (m_selected && m_selected->row >= numberOfItemsInSection(m_selected->section)) m_selected.reset();
    setNeedsLayout();
}

// The data source must already hold the new items when this is called. It checks that each
// section's count grew by exactly the number of paths given: with 5 items laid out and two paths,
// the source must now report 7. On a mismatch, or before the first load, it falls back to a full
// reload.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    auto ds = dataSource();
    if (!m_loaded || !ds) return reloadData();
    const long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
    if (sections != numberOfSections()) return reloadData();
    std::map<long, long> added;
    std::optional<IndexPath> first;
    for (const auto& p : paths) {
        ++added[p.section];
        if (!first || p < *first) first = p;
    }
    for (long s = 0; s < sections; ++s)
        if (ds->numberOfItemsInSection(*this, s) != numberOfItemsInSection(s) + added[s]) return reloadData();
    if (!first) return;
    auto self = shared_from_this();
    const IndexPath from = *first;
    // Items before the first insertion keep their index paths, so their cells stay. Later ones may
    // have shifted and are recycled, to be asked for again at their new paths. Headers and footers
    // are all rebuilt.
    m_cells.recycleUnless([from](const IndexPath& p) { return p < from; });
    m_supplementary.recycleAll();
    computeLayout();
    setNeedsLayout();
}

// Rebuilds all frames from scratch with one running position along the scrolling axis. Each
// section adds its header, leading inset, lines of items, trailing inset and footer in turn, and
// the same code serves both directions by swapping which of width and height is used.
void CollectionView::computeLayout() {
    auto ds = dataSource();
    auto d = collectionDelegate();
    m_sections.clear();
    m_sectionsInOrder = true;
    bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    double width = bounds().width(), height = bounds().height();
    // Remembered so that layoutSubviews() can tell a resize, which needs new lines, from a scroll,
    // which does not.
    m_laidOutWidth = width;
    m_laidOutHeight = height;
    // Along: the scrolling axis; across: the axis the lines fill.
    double along = 0;
    long sections = ds ? std::max(0L, ds->numberOfSectionsInCollectionView(*this)) : 0;
    for (long s = 0; s < sections; ++s) {
        Section sec;
        sec.start = along;
        EdgeInsets in = m_layout.sectionInset;
        if (d)
            if (auto o = d->insetForSectionAtIndex(*this, s)) in = *o;
        // A negative spacing, from the delegate or because there is none, means the layout's own
        // value. Insets and sizes use an empty optional for the same purpose, since they have no
        // spare value.
        double lineSpacing = d ? d->minimumLineSpacingForSectionAtIndex(*this, s) : -1;
        if (lineSpacing < 0) lineSpacing = m_layout.minimumLineSpacing;
        double itemSpacing = d ? d->minimumInteritemSpacingForSectionAtIndex(*this, s) : -1;
        if (itemSpacing < 0) itemSpacing = m_layout.minimumInteritemSpacing;
        Size headerSize = m_layout.headerReferenceSize;
        if (d)
            if (auto o = d->referenceSizeForHeaderInSection(*this, s)) headerSize = *o;
        Size footerSize = m_layout.footerReferenceSize;
        if (d)
            if (auto o = d->referenceSizeForFooterInSection(*this, s)) footerSize = *o;

        double headerAlong = vertical ? headerSize.height : headerSize.width;
        // Headers and footers span the full cross size; section insets apply to the items only.
        sec.header = vertical ? Rect{0, along, width, headerAlong} : Rect{along, 0, headerAlong, height};
        along += headerAlong;
        along += vertical ? in.top : in.left;
        double crossStart = vertical ? in.left : in.top;
        double crossSpace = (vertical ? width - in.left - in.right : height - in.top - in.bottom);

        long items = std::max(0L, ds->numberOfItemsInSection(*this, s));
        std::vector<Size> sizes;
        for (long i = 0; i < items; ++i) {
            Size sz = m_layout.itemSize;
            if (d)
                if (auto o = d->sizeForItemAtIndexPath(*this, {s, i})) sz = *o;
            sizes.push_back({std::max(0.0, sz.width), std::max(0.0, sz.height)});
        }
        sec.items.resize(sizes.size());
        std::size_t i = 0;
        while (i < sizes.size()) {
            // Fill one line.
            std::size_t first = i;
            // The first item is taken without checking that it fits, so an item wider than the
            // line gets its own line and the loop always moves on.
            double used = vertical ? sizes[i].width : sizes[i].height;
            double thick = vertical ? sizes[i].height : sizes[i].width;
            ++i;
            while (i < sizes.size()) {
                double next = vertical ? sizes[i].width : sizes[i].height;
                // The tiny tolerance keeps a rounding error from pushing out an item that fits
                // exactly. With 320 across, items of 100 and spacing 10, the third brings the line
                // to 320 and stays; a fourth would need 430 and starts the next line.
                if (used + itemSpacing + next > crossSpace + 1e-9) break;
                used += itemSpacing + next;
                thick = std::max(thick, vertical ? sizes[i].height : sizes[i].width);
                ++i;
            }
            std::size_t count = i - first;
            // Lines of several items are justified; a lone item is centred.
            double gap = count > 1
                             ? itemSpacing + std::max(0.0, crossSpace - used) / static_cast<double>(count - 1)
                             : 0;
            double cross = count == 1 ? crossStart + std::max(0.0, (crossSpace - used) / 2) : crossStart;
            for (std::size_t k = first; k < i; ++k) {
                Size sz = sizes[k];
                double itemThick = vertical ? sz.height : sz.width;
                double offset = along + (thick - itemThick) / 2; // centred within the line
                sec.items[k] = vertical ? Rect{cross, offset, sz.width, sz.height}
                                        : Rect{offset, cross, sz.width, sz.height};
                cross += (vertical ? sz.width : sz.height) + gap;
            }
            along += thick;
            // Line spacing goes between lines only; after the last one the section inset follows
            // directly.
            if (i < sizes.size()) along += lineSpacing;
        }
        along += vertical ? in.bottom : in.right;
        double footerAlong = vertical ? footerSize.height : footerSize.width;
        sec.footer = vertical ? Rect{0, along, width, footerAlong} : Rect{along, 0, footerAlong, height};
        along += footerAlong;
        sec.end = along;
        // Negative insets can move items out of their section's stretch: then every section is
        // looked at.
        if (sec.end < sec.start) m_sectionsInOrder = false;
        for (const Rect& r : sec.items)
            if ((vertical ? r.minY() : r.minX()) < sec.start || (vertical ? r.maxY() : r.maxX()) > sec.end)
                m_sectionsInOrder = false;
        m_sections.push_back(std::move(sec));
    }
    // The cross size equals the bounds, so the content extends past the view only along the
    // scrolling axis.
    setContentSize(vertical ? Size{width, along} : Size{along, height});
}

// Returns a half-open range of section indexes found by binary search, which needs starts and ends
// that never go backwards. With sections at 0 to 100, 100 to 250 and 250 to 400, the stretch 120
// to 260 gives {1, 3}, the second and third. When the order is broken, the whole list is returned
// instead.
std::pair<std::size_t, std::size_t> CollectionView::sectionsAlong(double from, double to) const {
    // Sections follow one another along the axis; one that only touches the stretch is taken too (the
    // frames themselves decide what shows).
    if (!m_sectionsInOrder) return {0, m_sections.size()};
    auto begin = std::partition_point(m_sections.begin(), m_sections.end(),
                                      [from](const Section& s) { return s.end < from; });
    auto end =
        std::partition_point(begin, m_sections.end(), [to](const Section& s) { return s.start <= to; });
    return {static_cast<std::size_t>(begin - m_sections.begin()),
            static_cast<std::size_t>(end - m_sections.begin())};
}

// Answers from the last computed layout, not the data source, so it gives 0 before the first load
// and the old count until the next computation. A section out of range also gives 0, which the
// other lookups use as their bounds check.
long CollectionView::numberOfItemsInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<long>(m_sections[static_cast<std::size_t>(section)].items.size());
}

Rect CollectionView::frameForItemAtIndexPath(IndexPath p) const {
    if (p.row < 0 || p.row >= numberOfItemsInSection(p.section)) return {};
    return m_sections[static_cast<std::size_t>(p.section)].items[static_cast<std::size_t>(p.row)];
}

// Any kind other than the footer's is answered with the header frame.
Rect CollectionView::frameForSupplementaryElement(const std::string& kind, long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& sec = m_sections[static_cast<std::size_t>(section)];
    return kind == kCollectionElementKindSectionFooter ? sec.footer : sec.header;
}

// The point is in content coordinates. Sections and items are searched in order, so where frames
// overlap the lowest index path wins, and a point in a gap, header or footer gives none.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
    for (std::size_t s = 0; s < m_sections.size(); ++s)
        for (std::size_t i = 0; i < m_sections[s].items.size(); ++i)
            if (m_sections[s].items[i].contains(p))
                return IndexPath{static_cast<long>(s), static_cast<long>(i)};
    return std::nullopt;
}

CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(IndexPath p) const {
    return m_cells.cellAt(p);
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() const {
    return m_cells.visibleCells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return m_cells.visibleKeys();
}

// Runs while scrolling as well as after changes, so it reuses stored frames and touches only what
// enters or leaves the bounds. The steps depend on their order: load, recompute after a resize,
// recycle, then fill.
void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    if (m_loaded && (bounds().width() != m_laidOutWidth || bounds().height() != m_laidOutHeight))
        computeLayout();
    auto self = shared_from_this();
    // The bounds move with the scroll offset, so item frames in content coordinates can be
    // compared with them directly.
    Rect visible = bounds();
    if (m_backgroundView) {
        m_backgroundView->setFrame(visible);
        // Sent back on each pass, so that cells and headers added meanwhile stay above it.
        sendSubviewToBack(m_backgroundView);
    }
    auto ds = dataSource();
    auto d = collectionDelegate();
    // Only the sections in sight are looked at: a page of a thousand sections lays out as fast as
    // one of ten.
    const bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    const auto range = vertical ? sectionsAlong(visible.minY(), visible.maxY())
                                : sectionsAlong(visible.minX(), visible.maxX());
    const std::size_t first = range.first, last = range.second;
    std::set<IndexPath> wanted;
    for (std::size_t s = first; s < last; ++s)
        for (std::size_t i = 0; i < m_sections[s].items.size(); ++i) {
            Rect r = m_sections[s].items[i];
            if (!r.isEmpty() && r.intersects(visible))
                wanted.insert({static_cast<long>(s), static_cast<long>(i)});
        }
    // Recycling comes before any new cell is asked for, so cells that just scrolled out can be
    // dequeued for those coming in.
    m_cells.recycleUnless([&](const IndexPath& p) { return wanted.count(p) > 0; });
    for (auto& p : wanted) {
        // A cell still in sight is kept without asking the data source again, but its frame is set
        // anew because the layout may have changed under it.
        if (auto cell = m_cells.cellAt(p)) {
            cell->setFrame(frameForItemAtIndexPath(p));
            continue;
        }
        if (!ds) break;
        auto cell = ds->cellForItemAtIndexPath(*this, p);
        // A null cell leaves a gap and is not recorded, so the item is asked for again on the next
        // pass.
        if (!cell) continue;
        m_cells.show(p, cell);
        cell->setFrame(frameForItemAtIndexPath(p));
        addSubview(cell);
        // A cell from the pool may still carry the selection of its former item, so the flag is
        // set either way. The delegate is told last, when frame, parent and selection are in
        // place.
        cell->setSelected(m_selected == p);
        if (d) d->willDisplayCell(*this, cell, p);
    }
    // Clears headers and footers of sections out of range. The loop below visits only sections in
    // range, so without this step the others would stay in the tree.
    m_supplementary.recycleUnless([first, last](const std::pair<std::string, long>& key) {
        return key.second >= static_cast<long>(first) && key.second < static_cast<long>(last);
    });
    for (std::size_t s = first; s < last; ++s) {
        for (const char* kind : {kCollectionElementKindSectionHeader, kCollectionElementKindSectionFooter}) {
            auto key = std::make_pair(std::string(kind), static_cast<long>(s));
            Rect r = frameForSupplementaryElement(kind, static_cast<long>(s));
            // Empty frames never show, so a section with a zero height header in a vertical layout
            // does not cause a request for a view.
            bool show = !r.isEmpty() && r.intersects(visible);
            auto view = m_supplementary.cellAt(key);
            if (show && !view && ds) {
                view = ds->viewForSupplementaryElement(*this, kind, {static_cast<long>(s), 0});
                if (view) {
                    addSubview(view);
                    m_supplementary.show(key, view);
                }
            }
            if (!view) continue;
            if (show)
                view->setFrame(r);
            else
                m_supplementary.recycle(key);
        }
    }
}

// Replaces the current selection without calling the delegate; only touches report to it. A null
// path clears the selection. If the item is off screen there is no cell to mark, and
// layoutSubviews() sets the flag when the cell appears.
void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> p, Animated) {
    if (m_selected)
        if (auto c = cellForItemAtIndexPath(*m_selected)) c->setSelected(false);
    m_selected = p;
    if (p)
        if (auto c = cellForItemAtIndexPath(*p)) c->setSelected(true);
}

// The stored selection is cleared only if it is this item, so deselecting another path leaves it
// alone.
void CollectionView::deselectItemAtIndexPath(IndexPath p, Animated) {
    if (auto c = cellForItemAtIndexPath(p)) c->setSelected(false);
    if (m_selected == p) m_selected.reset();
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    if (m_selected) return {*m_selected};
    return {};
}

// For an item from 500 to 600 in a view 400 long, Middle aims at 350, Bottom at 200 and other
// positions at the item's start, 500. None moves only as far as scrollRectToVisible() decides. An
// unknown path or an empty item has an empty frame and does nothing.
void CollectionView::scrollToItemAtIndexPath(IndexPath p, ScrollPosition position, Animated animated) {
    Rect r = frameForItemAtIndexPath(p);
    if (r.isEmpty()) return;
    bool vertical = m_layout.scrollDirection == ScrollDirection::Vertical;
    Point o = contentOffset();
    double extent = vertical ? bounds().height() : bounds().width();
    double start = vertical ? r.minY() : r.minX(), end = vertical ? r.maxY() : r.maxX();
    double target = position == ScrollPosition::Middle   ? (start + end) / 2 - extent / 2
                    : position == ScrollPosition::Bottom ? end - extent
                                                         : start;
    if (position == ScrollPosition::None) {
        scrollRectToVisible(r, animated);
        return;
    }
    // The clamp keeps items near either end from scrolling past the content's limits; the other
    // axis keeps its offset.
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    if (vertical)
        o.y = std::clamp(target, lo.y, hi.y);
    else
        o.x = std::clamp(target, lo.x, hi.x);
    setContentOffset(o, animated);
}

// Highlights the item under the first touch and remembers it; nothing is selected until the touch
// ends on the same item.
void CollectionView::touchesBegan(const Touches& touches) {
    m_touchItem.reset();
    if (!allowsSelection || touches.empty()) return;
    auto p = indexPathForItemAtPoint(touches.front().locationInView(this));
    if (!p) return;
    m_touchItem = p;
    if (auto c = cellForItemAtIndexPath(*p)) c->setHighlighted(true);
}

// Selects only when the touch ends on the item where it began. The remembered item is cleared
// first, so callbacks that run later find no touch in progress, and the view holds itself alive
// through them.
void CollectionView::touchesEnded(const Touches& touches) {
    auto item = m_touchItem;
    m_touchItem.reset();
    if (!item || touches.empty()) return;
    auto self = shared_from_this();
    if (auto c = cellForItemAtIndexPath(*item)) c->setHighlighted(false);
    if (indexPathForItemAtPoint(touches.front().locationInView(this)) != item) return;
    auto d = collectionDelegate();
    // A refusal comes before anything changes, so the earlier selection stays.
    if (d && !d->shouldSelectItemAtIndexPath(*this, *item)) return;
    // The old item is deselected and reported before the new one is selected. Tapping the item
    // already selected skips this step but still reports a selection.
    if (m_selected && m_selected != item) {
        auto old = *m_selected;
        deselectItemAtIndexPath(old, Animated::No);
        if (d) d->didDeselectItemAtIndexPath(*this, old);
    }
    selectItemAtIndexPath(item, Animated::No);
    if (d) d->didSelectItemAtIndexPath(*this, *item);
}

// Undoes the highlight and forgets the item, leaving the selection as it was.
void CollectionView::touchesCancelled(const Touches&) {
    if (m_touchItem)
        if (auto c = cellForItemAtIndexPath(*m_touchItem)) c->setHighlighted(false);
    m_touchItem.reset();
}

} // namespace portico::ui
