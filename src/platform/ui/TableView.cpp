/*
 * Lays out a scrolling table by working out the vertical position of every row up front, then
 * keeping cells only for rows that intersect the visible bounds. reloadData recycles the cells,
 * drops the section views and rebuilds m_sections through computeGeometry. layoutSubviews reads
 * m_sections to recycle cells out of sight, ask the data source for missing ones and place
 * headers, footers and separators. New row counts or heights therefore take effect only once the
 * geometry is computed again. Touches use the same geometry to find a row, then pass highlight and
 * selection on to the cell and the table delegate.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <set>

namespace portico::ui {

// --- Cell ---

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
}

namespace {
// The view that holds a cell's parts; gesture filters tell a touch on a row by this class name.
class TableViewCellContentView : public View {
public:
    using View::View;
    std::string typeName() const override { return "TableViewCellContentView"; }
};
} // namespace

ViewPtr TableViewCell::contentView() {
    // Nothing is made while no shared_ptr owns the cell, as inside a constructor, so the result
    // can be null and callers check it.
    if (!m_contentView && !weak_from_this().expired()) {
        m_contentView = std::make_shared<TableViewCellContentView>(bounds());
        addSubview(m_contentView);
    }
    return m_contentView;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_textLabel->setFont(Font::systemFont(17));
        if (auto c = contentView()) c->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!m_detailTextLabel) {
        m_detailTextLabel = std::make_shared<Label>();
        // Subtitle puts the detail under the title in smaller black text; the other styles keep it
        // on the title's line in gray.
        bool subtitle = m_style == TableViewCellStyle::Subtitle;
        m_detailTextLabel->setFont(Font::systemFont(subtitle ? 12 : 17));
        m_detailTextLabel->setTextColor(subtitle ? Color::black() : Color::gray());
        // layoutSubviews gives both labels the same frame outside the subtitle layout, so right
        // alignment is what keeps the value apart from the title.
        if (m_style == TableViewCellStyle::Value1) m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        if (auto c = contentView()) c->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_imageView->setContentMode(ContentMode::Center);
        if (auto c = contentView()) c->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setSelected(bool selected, Animated) {
    if (selected == m_selected) return;
    m_selected = selected;
    // Only layout is requested here, because layoutSubviews is where selectedBackgroundView is
    // inserted or removed.
    setNeedsLayout();
}

void TableViewCell::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    // Width taken from the right edge of the content view. A 20 point accessoryView reserves 35, a
    // built-in accessory type 33, and none 0; accessoryView wins when both are set.
    double accessoryWidth = accessoryView                                   ? accessoryView->width() + 15
                            : accessoryType != TableViewCellAccessory::None ? 33
                                                                            : 0;
    if (accessoryView) {
        // accessoryView is a plain field that can be assigned at any time, so layout is what
        // attaches it to the cell.
        if (accessoryView->superview().get() != this) addSubview(accessoryView);
        accessoryView->setOrigin(
            {b.width() - accessoryView->width() - 15, (b.height() - accessoryView->height()) / 2});
    }
    if (selectedBackgroundView) {
        // A selectionStyle of None keeps the background away even though the selected and
        // highlighted flags are still set. Index 0 places it behind the content view.
        bool show = (m_selected || m_highlighted) && selectionStyle != TableViewCellSelectionStyle::None;
        if (show && selectedBackgroundView->superview().get() != this)
            insertSubview(selectedBackgroundView, 0);
        if (!show && selectedBackgroundView->superview().get() == this)
            selectedBackgroundView->removeFromSuperview();
        selectedBackgroundView->setFrame(b);
    }
    auto content = contentView();
    if (!content) return;
    content->setFrame({0, 0, b.width() - accessoryWidth, b.height()});
    double x = 15;
    if (m_imageView && m_imageView->image()) {
        Size s = m_imageView->image()->size();
        m_imageView->setFrame({x, (b.height() - s.height) / 2, s.width, s.height});
        x += s.width + 15;
    }
    // With a 320 point cell, no accessory and a 30 point image, x is 15 + 30 + 15 = 60 and the
    // text gets 320 - 60 - 15 = 245.
    double w = content->width() - x - 15;
    bool hasDetail = m_detailTextLabel && !m_detailTextLabel->text().empty();
    if (m_textLabel) {
        if (m_style == TableViewCellStyle::Subtitle && hasDetail) {
            double th = m_textLabel->font().lineHeight(), dh = m_detailTextLabel->font().lineHeight();
            // The two lines are centred as one block. For line heights of 20 and 14 in a 44 point
            // cell, top is 5 and the detail starts at 25.
            double top = (b.height() - th - dh) / 2;
            m_textLabel->setFrame({x, top, w, th});
            m_detailTextLabel->setFrame({x, top + th, w, dh});
        } else {
            m_textLabel->setFrame({x, 0, w, b.height()});
            if (m_detailTextLabel) m_detailTextLabel->setFrame({x, 0, w, b.height()});
        }
    }
}

// --- Table ---

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), m_style(style) {
    alwaysBounceVertical = true;
    if (style == TableViewStyle::Grouped)
        setBackgroundColor(Color::rgb255(239, 239, 244));
    else
        setBackgroundColor(Color::whiteColor());
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& ds) {
    m_dataSource = ds;
    // Clearing the flag defers the load to the next layout pass, where ensureLoaded calls
    // reloadData.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setTableDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    m_tableDelegate = d;
    // The same object also serves as the base class's scroll delegate, so a table needs just this
    // one setter.
    setDelegateInternal(std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<ScrollViewDelegate>(d)));
    // Row, header and footer heights come from the delegate, so a loaded table has to be rebuilt.
    // Before the first load there is no geometry to replace.
    if (m_loaded) reloadData();
}

void TableView::setTableHeaderView(const ViewPtr& v) {
    if (m_headerView) m_headerView->removeFromSuperview();
    m_headerView = v;
    if (v) addSubview(v);
    // Sections start below the header view, so its height shifts every stored position.
    if (m_loaded) computeGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(const ViewPtr& v) {
    if (m_footerView) m_footerView->removeFromSuperview();
    m_footerView = v;
    if (v) addSubview(v);
    if (m_loaded) computeGeometry();
    setNeedsLayout();
}

void TableView::setBackgroundView(const ViewPtr& v) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = v;
    if (v) insertSubview(v, 0);
    setNeedsLayout();
}

void TableView::registerCell(const std::string& identifier, std::function<TableViewCellPtr()> factory) {
    m_cells.registerFactory(identifier, std::move(factory));
}

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
    return m_cells.dequeue(identifier);
}

// The index path is ignored; both overloads draw on the identifier alone.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    return dequeueReusableCell(identifier);
}

std::size_t TableView::reusePoolSize() const {
    return m_cells.poolSize();
}

void TableView::ensureLoaded() {
    // Without a data source m_loaded stays false, so a later layout pass tries again.
    if (!m_loaded && dataSource()) reloadData();
}

void TableView::reloadData() {
    // Holds the table alive through the data source and delegate calls below, which could release
    // its last outside owner.
    auto self = shared_from_this();
    m_cells.recycleAll();
    for (auto& [s, v] : m_headers)
        v->removeFromSuperview();
    for (auto& [s, v] : m_footers)
        v->removeFromSuperview();
    m_headers.clear();
    m_footers.clear();
    m_loaded = true;
    computeGeometry();
    // The selection is kept by position, not by content, and is dropped only when that position is
    // gone. With row 4 selected, a reload that leaves 3 rows clears it, while one that leaves 5
    // keeps it. This check needs the new geometry, so it follows computeGeometry.
    if (m_selected && (m_selected->section >= numberOfSections() ||
                       m_selected->row >= numberOfRowsInSection(m_selected->section)))
        m_selected.reset();
    setNeedsLayout();
}

void TableView::computeGeometry() {
    auto ds = dataSource();
    auto d = tableDelegate();
    m_sections.clear();
    // y is the running bottom edge of everything placed so far. With a 50 point header view, a 28
    // point section header and 44 point rows, headerTop is 50 and the rows start at 78 and 122.
    double y = m_headerView ? m_headerView->height() : 0;
    // A negative count from the data source is treated as zero, here and for rows.
    long sections = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
    for (long s = 0; s < sections; ++s) {
        Section sec;
        sec.title = ds->titleForHeaderInSection(*this, s);
        // The first non-negative answer wins: the delegate's, then sectionHeaderHeight. Failing
        // both, a titled section gets 28, an untitled one 18 in a grouped table and 0 in a plain
        // one. Zero from the delegate counts as an answer and hides the header.
        double hh = d ? d->heightForHeaderInSection(*this, s) : -1;
        if (hh < 0)
            hh = sectionHeaderHeight >= 0             ? sectionHeaderHeight
                 : sec.title                          ? 28
                 : m_style == TableViewStyle::Grouped ? 18
                                                      : 0;
        sec.headerTop = y;
        sec.headerHeight = hh;
        y += hh;
        long rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows; ++r) {
            double h = d ? d->heightForRowAtIndexPath(*this, {s, r}) : -1;
            if (h < 0) h = rowHeight;
            // rowTops and rowHeights must grow together, since one index is used for both and
            // rowTops.size() serves as the row count.
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        double fh = d ? d->heightForFooterInSection(*this, s) : -1;
        if (fh < 0)
            fh = sectionFooterHeight >= 0 ? sectionFooterHeight : m_style == TableViewStyle::Grouped ? 18 : 0;
        sec.footerHeight = fh;
        y += fh;
        m_sections.push_back(std::move(sec));
    }
    if (m_footerView) {
        m_footerView->setFrame({0, y, bounds().width(), m_footerView->height()});
        y += m_footerView->height();
    }
    // The final y is the full content height, which includes the table header and footer views.
    setContentSize({bounds().width(), y});
}

long TableView::numberOfRowsInSection(long section) const {
    // The check must come before the cast, because a negative section would turn into a huge
    // unsigned index.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<long>(m_sections[static_cast<std::size_t>(section)].rowTops.size());
}

Rect TableView::rectForRowAtIndexPath(IndexPath p) const {
    // A row that does not exist gives an empty rect, which scrollToRowAtIndexPath relies on to do
    // nothing.
    if (p.row < 0 || p.row >= numberOfRowsInSection(p.section)) return {};
    auto& sec = m_sections[static_cast<std::size_t>(p.section)];
    auto r = static_cast<std::size_t>(p.row);
    return {0, sec.rowTops[r], bounds().width(), sec.rowHeights[r]};
}

Rect TableView::rectForHeaderInSection(long section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& sec = m_sections[static_cast<std::size_t>(section)];
    return {0, sec.headerTop, bounds().width(), sec.headerHeight};
}

// Takes a point in the table's content coordinates. Each row owns its top edge but not its bottom
// edge, so with rows at 44 to 88 and 88 to 132, y = 88 belongs to the second. Points on headers,
// footers or past the last row give nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& sec = m_sections[s];
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r)
            if (p.y >= sec.rowTops[r] && p.y < sec.rowTops[r] + sec.rowHeights[r] && p.x >= 0 &&
                p.x < bounds().width())
                return IndexPath{static_cast<long>(s), static_cast<long>(r)};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    return m_cells.keyOf(cell);
}

TableViewCellPtr TableView::cellForRowAtIndexPath(IndexPath p) const {
    return m_cells.cellAt(p);
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
    return m_cells.visibleCells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return m_cells.visibleKeys();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLoaded();
    auto self = shared_from_this();
    // These bounds are compared directly with the stored row tops, so both are in content
    // coordinates.
    Rect visible = bounds();
    double w = visible.width();
    if (m_backgroundView) {
        m_backgroundView->setFrame(visible);
        sendSubviewToBack(m_backgroundView);
    }
    if (m_headerView) m_headerView->setFrame({0, 0, w, m_headerView->height()});
    // Only the width follows the bounds here; the height stays as computeGeometry left it.
    if (contentSize().width != w) setContentSize({w, contentSize().height});
    auto ds = dataSource();
    auto d = tableDelegate();

    // The set is ordered by section and then row, so missing cells are requested from top to
    // bottom.
    std::set<IndexPath> wanted;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& sec = m_sections[s];
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            Rect rr{0, sec.rowTops[r], w, sec.rowHeights[r]};
            // Rows of zero height are skipped, so the data source is never asked for their cells.
            if (rr.height() > 0 && rr.intersects(visible))
                wanted.insert({static_cast<long>(s), static_cast<long>(r)});
        }
    }
    // Recycling comes before the requests below, so that cells leaving the screen can be dequeued
    // for the rows coming in.
    m_cells.recycleUnless([&](const IndexPath& p) { return wanted.count(p) > 0; });
    for (auto& p : wanted) {
        // A row that stays in sight keeps its cell and only has its frame refreshed, in case
        // heights or the width changed.
        if (auto cell = m_cells.cellAt(p)) {
            cell->setFrame(rectForRowAtIndexPath(p));
            continue;
        }
        // The data source is held weakly and may be gone while its geometry remains.
        if (!ds) break;
        auto cell = ds->cellForRowAtIndexPath(*this, p);
        if (!cell) continue; // the data source gave no cell: the row stays empty
        m_cells.show(p, cell);
        cell->setFrame(rectForRowAtIndexPath(p));
        addSubview(cell);
        // A reused cell may still carry its former row's state, so selection is set both ways; an
        // empty m_selected compares unequal to p. It runs before willDisplayCell so that the
        // delegate can still adjust the result.
        cell->setSelected(m_selected == p);
        if (d) d->willDisplayCell(*this, cell, p);
    }
    // Section headers and footers in sight.
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& sec = m_sections[s];
        auto sl = static_cast<long>(s);
        Rect hr{0, sec.headerTop, w, sec.headerHeight};
        if (hr.height() > 0 && hr.intersects(visible)) {
            if (!m_headers.count(sl)) {
                // The delegate's view takes precedence over the title label. When there is
                // neither, nothing is stored and the delegate is asked again on the next pass.
                ViewPtr v = d ? d->viewForHeaderInSection(*this, sl) : nullptr;
                if (!v && sec.title) {
                    auto l = std::make_shared<Label>();
                    l->setText(*sec.title);
                    l->setFont(Font::boldSystemFont(15));
                    l->setBackgroundColor(Color::rgb255(247, 247, 247));
                    v = l;
                }
                if (v) {
                    addSubview(v);
                    m_headers[sl] = v;
                }
            }
            if (m_headers.count(sl)) m_headers[sl]->setFrame(hr);
        } else if (m_headers.count(sl)) {
            // Section views are not pooled; one that scrolls out is dropped and requested again
            // when it returns.
            m_headers[sl]->removeFromSuperview();
            m_headers.erase(sl);
        }
        // The footer top is not stored but derived from the last row. A last row at 122 with
        // height 44 puts it at 166; without rows it sits right under the section header.
        double footerTop = sec.rowTops.empty() ? sec.headerTop + sec.headerHeight
                                               : sec.rowTops.back() + sec.rowHeights.back();
        Rect fr{0, footerTop, w, sec.footerHeight};
        // Footers have no title fallback, so without a delegate none are shown and existing ones
        // are removed.
        if (fr.height() > 0 && fr.intersects(visible) && d) {
            if (!m_footers.count(sl))
                if (auto v = d->viewForFooterInSection(*this, sl)) {
                    addSubview(v);
                    m_footers[sl] = v;
                }
            if (m_footers.count(sl)) m_footers[sl]->setFrame(fr);
        } else if (m_footers.count(sl)) {
            m_footers[sl]->removeFromSuperview();
            m_footers.erase(sl);
        }
    }
    // Separators under the visible rows.
    for (auto& sep : m_separators)
        sep->removeFromSuperview();
    m_separators.clear();
    if (separatorStyle == TableViewSeparatorStyle::SingleLine) {
        for (auto& [p, cell] : m_cells.visible()) {
            Rect rr = rectForRowAtIndexPath(p);
            double left = cell->separatorInset.left;
            // The line lies inside the row's last half point: for a row ending at 88 it starts at
            // 87.5. With insets of 15 and 0 in a 320 point table it is 305 wide.
            auto sep = std::make_shared<View>(
                Rect{left, rr.maxY() - 0.5, w - left - cell->separatorInset.right, 0.5});
            sep->setBackgroundColor(separatorColor);
            // Keeps the line from taking touches meant for the row.
            sep->setUserInteractionEnabled(false);
            addSubview(sep);
            m_separators.push_back(sep);
        }
    }
}

// Selects without telling the delegate; nullopt just clears the selection. If the row is out of
// sight only m_selected changes, and layoutSubviews marks the cell when it appears.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> p, Animated, ScrollPosition position) {
    if (m_selected)
        if (auto c = cellForRowAtIndexPath(*m_selected)) c->setSelected(false);
    m_selected = p;
    if (!p) return;
    if (auto c = cellForRowAtIndexPath(*p)) c->setSelected(true);
    if (position != ScrollPosition::None) scrollToRowAtIndexPath(*p, position, Animated::No);
}

void TableView::deselectRowAtIndexPath(IndexPath p, Animated) {
    if (auto c = cellForRowAtIndexPath(p)) c->setSelected(false);
    // Deselecting a row other than the selected one leaves m_selected alone.
    if (m_selected == p) m_selected.reset();
}

void TableView::scrollToRowAtIndexPath(IndexPath p, ScrollPosition position, Animated animated) {
    Rect r = rectForRowAtIndexPath(p);
    if (r.isEmpty()) return;
    double h = bounds().height();
    double y = contentOffset().y;
    switch (position) {
    case ScrollPosition::Top:
        y = r.minY();
        break;
    case ScrollPosition::Middle:
        // For a row from 440 to 484 in a 400 point view, the middle is 462 and the offset becomes
        // 262.
        y = r.midY() - h / 2;
        break;
    case ScrollPosition::Bottom:
        y = r.maxY() - h;
        break;
    case ScrollPosition::None:
        scrollRectToVisible(r, animated);
        return;
    }
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Clamping keeps rows near either end from scrolling past the content: with a maximum offset
    // of 200, a row top of 500 gives 200.
    setContentOffset({contentOffset().x, std::clamp(y, lo.y, hi.y)}, animated);
}

void TableView::touchesBegan(const Touches& touches) {
    m_touchRow.reset();
    if (!allowsSelection || touches.empty()) return;
    auto p = indexPathForRowAtPoint(touches.front().locationInView(this));
    if (!p) return;
    auto d = tableDelegate();
    // Refusing the highlight also prevents selection, because touchesEnded acts only when
    // m_touchRow is set.
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *p)) return;
    m_touchRow = p;
    if (auto c = cellForRowAtIndexPath(*p); c && c->selectionStyle != TableViewCellSelectionStyle::None)
        c->setHighlighted(true);
}

void TableView::touchesEnded(const Touches& touches) {
    // Copied and cleared first, so no early return or delegate call below can leave a stale touch
    // row behind.
    auto row = m_touchRow;
    m_touchRow.reset();
    if (!row || touches.empty()) return;
    auto self = shared_from_this();
    if (auto c = cellForRowAtIndexPath(*row)) c->setHighlighted(false);
    auto p = indexPathForRowAtPoint(touches.front().locationInView(this));
    // The finger must lift over the row where it went down; ending on another row or outside all
    // rows selects nothing.
    if (p != row) return;
    auto d = tableDelegate();
    if (m_selected && m_selected != row) {
        // A copy is needed because deselectRowAtIndexPath resets m_selected before the delegate is
        // told.
        auto old = *m_selected;
        deselectRowAtIndexPath(old, Animated::No);
        if (d) d->didDeselectRowAtIndexPath(*this, old);
    }
    // The new selection is stored before the callback, so the delegate can read it back from the
    // table. Tapping the selected row again skips the deselect step but still calls
    // didSelectRowAtIndexPath.
    selectRowAtIndexPath(row, Animated::No, ScrollPosition::None);
    if (d) d->didSelectRowAtIndexPath(*this, *row);
}

// Takes back the highlight without changing the selection or telling the delegate.
void TableView::touchesCancelled(const Touches&) {
    if (m_touchRow)
        if (auto c = cellForRowAtIndexPath(*m_touchRow)) c->setHighlighted(false);
    m_touchRow.reset();
}

} // namespace portico::ui
