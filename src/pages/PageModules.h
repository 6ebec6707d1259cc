// The module kinds of the home and list pages as data: which record a module type becomes, the row
// kind it is listed under, the cell that shows the kind, its size, spacing and insets, and which link
// a tap on it opens. The pages build their rows and answer their collection view from these tables.
//
// Pure functions of the answer and the screen's metrics; any thread.
#pragma once

#include "core/AutoScale.h"
#include "pages/PageRecords.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace portico {

// One entry of a page's rows: the module kind and its record, or (for the kinds that show all
// elements of a module in one section) the element records in `arr`.
struct PageRow {
    std::string type;
    PageRecordPtr model;
    std::vector<PageRecordPtr> arr;
};

// The screen the sizes are computed for: S, the main screen's width, and the design scale.
struct PageMetrics {
    double S = 375;
    AutoScale scale;
    static PageMetrics current();
};

enum class PageKindId { Home, List };

// A module with a column count ("gongge" "num", the category grid's "num") below 1 lays out as 4.
int columnCount(const fnd::Value& num);

// The home page: one row per section from the modules of "all_data" in order (unknown, untyped
// and non-object modules are skipped; a value that is not a list gives no rows).
std::vector<PageRow> dealHomeModules(const fnd::Value& allData, const PageMetrics& m);
// The list page: one row per element of `list`, all of the list type (elements that are not objects,
// and every element of a type the list page does not show, are skipped).
std::vector<PageRow> dealListElements(const std::string& listType, const fnd::Value& list,
                                      const PageMetrics& m);

// The number of items of a row's section.
long itemCount(const PageRow& row);
ui::Size itemSize(const PageRow& row, long item, const PageMetrics& m);

struct SectionLayout {
    ui::EdgeInsets insets;
    double itemSpacing = 0; // between items in a line
    double lineSpacing = 0; // between lines
};
SectionLayout homeSectionLayout(const PageRow& row, const PageMetrics& m);
SectionLayout listSectionLayout(const PageMetrics& m);

// The class name of the cell that shows the kind ("" for an unknown kind).
std::string cellClassOf(const std::string& kind);

// How a page prepares a cell of a kind before and after its record is set.
struct CellPreparation {
    bool clearContent = false; // every subview of the content view removed first
    bool draw = false;         // drawNavigationView after the record
    bool cardStyle = false;    // white rounded card
    bool whiteContent = false; // plain white content view
    bool delegate = false;     // the page hears the cell's item taps (home page only)
};
CellPreparation cellPreparationOf(PageKindId page, const PageRow& row);

// The link a tap on an item opens, when the kind opens one on that page.
std::optional<std::string> tapLinkOf(PageKindId page, const PageRow& row, long item);

// The registered cell classes of each page.
const std::vector<std::string>& cellArrayOf(PageKindId page);

} // namespace portico
