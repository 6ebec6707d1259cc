/*
 * Sets up the collection view of a module page and fills its cells. Loading registers a maker for
 * each cell class, connects the page as data source and delegate, then asks the subclass for data.
 * Filling picks the record for one item, prepares the cell as its kind requires and hands it over;
 * a tap on the row becomes a link to jump to.
 */
#include "pages/ModulePage.h"

#include "settings/ColorHelpers.h"
#include "web/MyDIYHeader.h"

namespace portico {

void ModulePage::loadContent() {
    collectionView = std::make_shared<ui::CollectionView>();
    collectionView->setBackgroundColor(colorWithHexNumber("0xF5F5F5"));
    collectionView->setScrollEnabled(true);
    for (const auto& name : cellArray()) {
        auto make = moduleCellMaker(name);
        collectionView->registerCell(
            name, [make] { return std::static_pointer_cast<ui::CollectionViewCell>(make()); });
    }
    auto self = std::dynamic_pointer_cast<ModulePage>(shared_from_this());
    collectionView->setDataSource(self);
    collectionView->setCollectionDelegate(self);
    placeContent(collectionView);
    std::weak_ptr<ModulePage> weak = self;
    // The page owns the collection view, which holds this header, so the block keeps the page
    // weakly to avoid a cycle.
    collectionView->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock<MyDIYHeader>([weak] {
        if (auto page = weak.lock()) page->reload();
    }));
    prepareList();
    getData();
}

void ModulePage::reload() {
    dataArray.clear();
    // The view shows no rows until the new answer: it is never asked for rows that are gone.
    if (collectionView) collectionView->reloadData();
    getData();
}

ui::CollectionViewCellPtr ModulePage::fillCell(ui::CollectionView& view, const PageRow& row,
                                               ui::IndexPath path) {
    const std::string cls = cellClassOf(row.type);
    auto cell = std::dynamic_pointer_cast<ModuleCell>(view.dequeueReusableCell(cls, path));
    if (!cell) return std::make_shared<ui::CollectionViewCell>();
    const CellPreparation prep = cellPreparationOf(m_pageKind, row);
    // Clearing must come before setModel, since some kinds already add their views there.
    if (prep.clearContent) cell->clearContent();
    PageRecordPtr model = row.model;
    const auto item = static_cast<std::size_t>(path.row);
    // An item past the end gets a null record instead of an out-of-range read. A NavigationModel
    // row with no items also ends up here and never falls back to the row's own record.
    if (!row.arr.empty() || row.type == "NavigationModel") {
        model = item < row.arr.size() ? row.arr[item] : nullptr;
    } else if (auto imgRow = dynamic_cast<const ImgRowModel*>(row.model.get())) {
        model = item < imgRow->itemModelArray.size()
                    ? std::make_shared<const ImgRowItemsModel>(imgRow->itemModelArray[item])
                    : nullptr;
    }
    // A reused cell may still hold the delegate of an earlier row, so it is dropped before the new
    // row's rule applies.
    cell->delegate.reset();
    if (prep.delegate) cell->delegate = std::dynamic_pointer_cast<ModuleItemDelegate>(shared_from_this());
    cell->setModel(model);
    if (prep.draw) cell->drawNavigationView();
    if (prep.cardStyle) cellBgColorWithCell(*cell);
    if (prep.whiteContent) cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    return cell;
}

void ModulePage::openTap(const PageRow& row, long item) {
    if (auto link = tapLinkOf(m_pageKind, row, item)) jumpWithLink(*link);
}

} // namespace portico
