/*
 * Loads a list page by page into one section of a collection view. getData asks for the page
 * numbered in page; updateDataWithDic turns the answer into rows at the end of dataArray and
 * inserts them, so array and view grow together. reload sets the number back to 1, loadMoreData
 * raises it before asking. Page 1 falls back to its stored copy on failure, while a later page
 * puts the number back.
 */
#include "pages/ListViewController.h"

#include "settings/SettingsReaders.h"

namespace portico {

void ListViewController::prepareList() {
    page = 1;
    // The footer hangs on the collection view that this page holds, so the block takes a weak
    // pointer; a strong one would keep the page alive through its own footer.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto footer = ui::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto self = std::static_pointer_cast<ListViewController>(weak.lock())) self->loadMoreData();
    });
    footer->setTitle(kIdleText, ui::RefreshState::Idle);
    footer->setTitle(kLoadingText, ui::RefreshState::Refreshing);
    footer->setTitle(kNoMoreText, ui::RefreshState::NoMoreData);
    collectionView->setRefreshFooter(footer);
}

PageCopy ListViewController::copy() const {
    return PageCopy("listviewData.plist", param(), CopyShape::ListPage);
}

std::optional<std::string> ListViewController::pageAddress(std::int32_t number) const {
    auto base = nativeDataAddress("nativeListApiUrl", param());
    if (!base) return std::nullopt;
    // Always "&", also when the address has no "?"; no parameter name gives "&=N".
    return *base + "&" + encodedPageParam(settingText("nativeListApiParam")) + "=" + std::to_string(number);
}

void ListViewController::reload() {
    page = 1;
    ModulePage::reload();
}

// Raises the number first because getData reads it. If page 3 fails, the failure handler sets page
// to 2, so the next call asks for 3 again.
void ListViewController::loadMoreData() {
    ++page;
    getData();
}

void ListViewController::getData() {
    showHUDImage();
    // The handlers keep the number they were asked with, since page may have changed by the time
    // the answer comes.
    const std::int32_t number = page;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ListViewController>(weak.lock()); };
    auto endRefreshing = [](ListViewController& list) {
        if (auto header = list.collectionView->refreshHeader()) header->endRefreshing();
        if (auto footer = list.footer()) footer->endRefreshing();
    };
    request(
        pageAddress(number),
        [self, number, endRefreshing](const fnd::Value& answer) {
            auto list = self();
            if (!list) return;
            // Runs before updateDataWithDic, so that the no-more-data state set there for an empty
            // page is the footer's last one.
            endRefreshing(*list);
            const fnd::Value& allData = records::entry(answer, "all_data");
            list->updateDataWithDic(allData);
            // The "all_data" part alone is stored, so a loaded copy can go straight into
            // updateDataWithDic.
            if (number == 1) list->copy().storeInBackground(allData);
        },
        [self, number, endRefreshing] {
            auto list = self();
            if (!list) return;
            endRefreshing(*list);
            if (number == 1) {
                list->updateDataWithDic(list->copy().load().value_or(fnd::Value()));
            } else {
                // The stored first page is not shown again after the others: this page is asked
                // again with the next pull.
                list->page = number - 1;
            }
            list->endAfterFailure();
        });
}

void ListViewController::updateDataWithDic(const fnd::Value& allData) {
    const fnd::Value* type = fnd::find(allData, "type");
    listType = type ? fnd::textOf(*type).value_or("") : "";
    const long before = static_cast<long>(dataArray.size());
    const fnd::Value* list = fnd::find(allData, "list");
    if (list && list->is_array() && !list->empty()) {
        auto rows = dealListElements(listType, *list, PageMetrics::current());
        std::move(rows.begin(), rows.end(), std::back_inserter(dataArray));
    } else if (auto f = footer()) {
        f->endRefreshingWithNoMoreData();
    }
    hiddenHUDImage();
    // The paths cover just the new rows: with 20 held and 10 added they run from 20 to 29.
    // dataArray has to grow before the insertion, because numberOfItemsInSection answers with its
    // size.
    std::vector<ui::IndexPath> added;
    for (long i = before; i < static_cast<long>(dataArray.size()); ++i)
        added.push_back({0, i});
    if (!added.empty()) collectionView->insertItemsAtIndexPaths(added);
}

long ListViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataArray.size());
}

ui::CollectionViewCellPtr ListViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                     ui::IndexPath path) {
    if (path.row < 0 || path.row >= static_cast<long>(dataArray.size()))
        return std::make_shared<ui::CollectionViewCell>();
    return fillCell(view, dataArray[static_cast<std::size_t>(path.row)], path);
}

std::optional<ui::Size> ListViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.row < 0 || path.row >= static_cast<long>(dataArray.size())) return ui::Size{};
    // Here a row of dataArray is a single item, so path.row picks the row and the position inside
    // it is always 0, as in didSelectItemAtIndexPath.
    return itemSize(dataArray[static_cast<std::size_t>(path.row)], 0, PageMetrics::current());
}

std::optional<ui::EdgeInsets> ListViewController::insetForSectionAtIndex(ui::CollectionView&, long) {
    return listSectionLayout(PageMetrics::current()).insets;
}

double ListViewController::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, long) {
    return listSectionLayout(PageMetrics::current()).itemSpacing;
}

double ListViewController::minimumLineSpacingForSectionAtIndex(ui::CollectionView&, long) {
    return listSectionLayout(PageMetrics::current()).lineSpacing;
}

void ListViewController::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (path.row >= 0 && path.row < static_cast<long>(dataArray.size()))
        openTap(dataArray[static_cast<std::size_t>(path.row)], 0);
}

} // namespace portico
