// A table: sections of rows from a data source, heights and selection from a delegate, cells
// reused by identifier as they scroll out of sight, section headers and footers, a table header
// and footer view. Main queue only.
#pragma once

#include "platform/ui/CellReuse.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <optional>

namespace portico::ui {

// The defaulted comparison goes by section first and then row, so {0, 5} sorts before {1, 0}. The
// table's set of wanted rows depends on this order, and equality comes from the same declaration.
struct IndexPath {
    long section = 0;
    long row = 0; // the item, for collection views
    long item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessory { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSelectionStyle { None, Default };

// A row's view, whose parts are arranged in layoutSubviews. The selected and highlighted flags are
// copies for display; the table itself remembers which row is selected.
class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    std::string typeName() const override { return "TableViewCell"; }

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifierInternal(const std::string& id) { m_reuseIdentifier = id; }
    TableViewCellStyle style() const { return m_style; }
    // The parts are made on first use.
    ViewPtr contentView();
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();
    // Assigning this or the other public fields below does not request layout; the new value is
    // picked up on the next pass.
    TableViewCellAccessory accessoryType = TableViewCellAccessory::None;
    ViewPtr accessoryView;
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    // Attached only while the cell is selected or highlighted, and stretched over the whole cell,
    // including the accessory area.
    ViewPtr selectedBackgroundView;
    // The table uses only the left and right values, when it places the separator.
    EdgeInsets separatorInset{0, 15, 0, 0};
    bool isSelected() const { return m_selected; }
    // The table also calls this for each cell it newly shows, often with an unchanged value, so
    // overrides must cope with repeated calls.
    virtual void setSelected(bool selected, Animated animated = Animated::No);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    // Called when the cell comes back from the reuse pool.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

private:
    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    ViewPtr m_contentView;
    std::shared_ptr<Label> m_textLabel, m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    bool m_selected = false;
    bool m_highlighted = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

class TableView;

// Supplies counts, titles and cells. Counts and titles are read for the whole table when geometry
// is computed, cells only as rows come into sight.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long numberOfRowsInSection(TableView&, long section) = 0;
    // After a null result the same row is requested again on the next layout pass while it remains
    // in sight.
    virtual TableViewCellPtr cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, long) { return std::nullopt; }
};

// Heights: a negative answer means "use the table's own value".
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Called for every row whenever geometry is computed, not just for visible ones, so a slow
    // answer is multiplied by the row count.
    virtual double heightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual double heightForHeaderInSection(TableView&, long) { return -1; }
    virtual double heightForFooterInSection(TableView&, long) { return -1; }
    // Null falls back to a label with the section title, if there is one.
    virtual ViewPtr viewForHeaderInSection(TableView&, long) { return nullptr; }
    // Null leaves the footer's height as an empty gap.
    virtual ViewPtr viewForFooterInSection(TableView&, long) { return nullptr; }
    virtual void willDisplayCell(TableView&, const TableViewCellPtr&, IndexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
    // Sent for taps only; selectRowAtIndexPath does not trigger it.
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewSeparatorStyle { None, SingleLine };
enum class ScrollPosition { None, Top, Middle, Bottom };

// Must be owned by a shared_ptr before it is loaded or laid out, since reloadData and
// layoutSubviews call shared_from_this, which throws otherwise.
class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    std::string typeName() const override { return "TableView"; }
    TableViewStyle style() const { return m_style; }

    void setDataSource(const std::shared_ptr<TableViewDataSource>& ds);
    void setTableDelegate(const std::shared_ptr<TableViewDelegate>& d);
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }

    // Used for rows where the delegate gives a negative height. Like the two section heights
    // below, it is read while geometry is computed, so a change needs reloadData.
    double rowHeight = 44;
    double sectionHeaderHeight = -1; // -1: 28 for titled or grouped sections, else 0
    // When negative, grouped tables use 18 and plain ones 0.
    double sectionFooterHeight = -1;
    TableViewSeparatorStyle separatorStyle = TableViewSeparatorStyle::SingleLine;
    Color separatorColor = Color::rgb255(200, 199, 204);
    // Blocks touches only; selectRowAtIndexPath still works when this is false.
    bool allowsSelection = true;
    ViewPtr tableHeaderView() const { return m_headerView; }
    void setTableHeaderView(const ViewPtr& v);
    ViewPtr tableFooterView() const { return m_footerView; }
    void setTableFooterView(const ViewPtr& v);
    ViewPtr backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const ViewPtr& v);

    // Cell classes by identifier; dequeue makes a new one when the pool is empty.
    void registerCell(const std::string& identifier, std::function<TableViewCellPtr()> factory);
    // A pooled cell, or nullptr when there is none and no registration.
    TableViewCellPtr dequeueReusableCell(const std::string& identifier);
    TableViewCellPtr dequeueReusableCell(const std::string& identifier, IndexPath indexPath);

    void reloadData();
    // The list is ignored and the whole table reloads, as with reloadSections, so every visible
    // cell is recycled.
    void reloadRows(const std::vector<IndexPath>& rows) { (void)rows, reloadData(); }
    void reloadSections(const std::vector<long>& sections) { (void)sections, reloadData(); }
    // Counts the sections of the last computed geometry without asking the data source, so it is 0
    // before the first load.
    long numberOfSections() const { return static_cast<long>(m_sections.size()); }
    long numberOfRowsInSection(long section) const;
    Rect rectForRowAtIndexPath(IndexPath p) const;
    Rect rectForHeaderInSection(long section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Null for a row that currently has no cell, such as one scrolled out of sight.
    TableViewCellPtr cellForRowAtIndexPath(IndexPath p) const;
    std::vector<TableViewCellPtr> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(std::optional<IndexPath> p, Animated animated, ScrollPosition position);
    void deselectRowAtIndexPath(IndexPath p, Animated animated);
    void scrollToRowAtIndexPath(IndexPath p, ScrollPosition position, Animated animated);
    // How many cells wait in the reuse pools (for tests).
    std::size_t reusePoolSize() const;

    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

private:
    // Positions of one section in content coordinates. rowTops and rowHeights always have the same
    // length, and the footer's top is derived from the last row.
    struct Section {
        double headerTop = 0, headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops, rowHeights;
        std::optional<std::string> title;
    };
    void ensureLoaded();
    void computeGeometry();

    TableViewStyle m_style;
    // Both references are weak, so the caller must keep the data source and delegate alive.
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    // False until the first reloadData, and again after setDataSource.
    bool m_loaded = false;
    std::vector<Section> m_sections;
    CellReuse<TableViewCell, IndexPath> m_cells;
    // Keyed by section number and holding only the views now in sight.
    std::map<long, ViewPtr> m_headers, m_footers;
    std::vector<ViewPtr> m_separators;
    ViewPtr m_headerView, m_footerView, m_backgroundView;
    // The selected row, which may have no cell at the moment.
    std::optional<IndexPath> m_selected;
    // Set from an accepted touch down until that touch ends or is cancelled.
    std::optional<IndexPath> m_touchRow;
};

using TableViewPtr = std::shared_ptr<TableView>;

} // namespace portico::ui
