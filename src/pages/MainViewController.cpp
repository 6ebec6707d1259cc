/*
 * Shows the home answer as a collection view with one section per row of dataArray. getData passes
 * the answer, or the stored copy after a failure, to updateDataWithDic, which appends the rows and
 * reloads the view. The data source, layout and tap methods then look up their section through
 * rowAt, so a section number out of range gives an empty result instead of a bad access. Apart
 * from that, the page listens for a notification and may show its text in an alert.
 */
#include "pages/MainViewController.h"

#include "core/AlertView.h"
#include "core/NotificationNames.h"
#include "platform/ui/TabBarController.h"
#include "settings/ColorHelpers.h"
#include "web/MyDIYHeader.h"

#include <algorithm>

namespace portico {

namespace {
// prepareList registers the header view under this identifier and viewForSupplementaryElement asks
// for it by the same one, so both must use this constant.
constexpr const char* kHeaderIdentifier = "header";
} // namespace

void MainViewController::viewDidLoad() {
    // The observer is a member of the page, so its block holds the page weakly and does nothing
    // once the page is gone.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    m_sideMenuLinks = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kQRCodeResult, [weak](const fnd::Notification& n) {
            if (auto page = std::static_pointer_cast<MainViewController>(weak.lock()))
                page->QRCodeResult(n.object);
        });
    ModulePage::viewDidLoad();
}

void MainViewController::prepareList() {
    collectionView->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, kHeaderIdentifier,
                                              [] { return std::make_shared<ui::CollectionReusableView>(); });
}

PageCopy MainViewController::copy() const {
    return PageCopy("mainData.plist", param(), CopyShape::HomeAnswer);
}

void MainViewController::getData() {
    showHUDImage();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto page = [weak] { return std::static_pointer_cast<MainViewController>(weak.lock()); };
    request(
        nativeDataAddress("nativeMainApiUrl", param()),
        [page](fnd::Value answer) {
            auto self = page();
            if (!self) return;
            if (auto header = self->collectionView->refreshHeader()) header->endRefreshing();
            // Showing comes before storing because the store call moves the answer away. The whole
            // answer is stored, so a loaded copy still has the "all_data" entry that
            // updateDataWithDic looks for.
            self->updateDataWithDic(answer);
            self->copy().storeInBackground(std::move(answer));
        },
        [page] {
            auto self = page();
            if (!self) return;
            if (auto header = self->collectionView->refreshHeader()) header->endRefreshing();
            self->updateDataWithDic(self->copy().load().value_or(fnd::Value()));
            self->endAfterFailure();
        });
}

// Rows go behind those already in dataArray and nothing is cleared here, so the array must be
// empty beforehand if just the new modules are to show.
void MainViewController::updateDataWithDic(const fnd::Value& answer) {
    auto rows = dealHomeModules(records::entry(answer, "all_data"), PageMetrics::current());
    std::move(rows.begin(), rows.end(), std::back_inserter(dataArray));
    hiddenHUDImage();
    collectionView->reloadData();
}

void MainViewController::QRCodeResult(const fnd::Value& object) {
    // Both start at 0, so a page without a tab bar controller counts as the shown one. A page not
    // found among the tabs gets -1, which equals no tab index.
    long position = 0, selected = 0;
    if (auto tabs = tabBarController()) {
        const auto& pages = tabs->viewControllers();
        auto at = std::find(pages.begin(), pages.end(), shared_from_this());
        position = at == pages.end() ? -1 : static_cast<long>(at - pages.begin());
        selected = static_cast<long>(tabs->selectedIndex());
    }
    const std::string url = fnd::textOf(object, "urlString").value_or("");
    // rfind with start 0 tests the beginning of the text only: "12345" is shown in the alert,
    // while a text starting with "http" is not.
    if (position == selected && url.rfind("http", 0) != 0) showAlertView("", url);
}

// The pointer leads into dataArray and is valid only until the array changes, so use it at once
// and don't keep it.
const PageRow* MainViewController::rowAt(long section) const {
    if (section < 0 || section >= static_cast<long>(dataArray.size())) return nullptr;
    return &dataArray[static_cast<std::size_t>(section)];
}

long MainViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return static_cast<long>(dataArray.size());
}

long MainViewController::numberOfItemsInSection(ui::CollectionView&, long section) {
    auto row = rowAt(section);
    return row ? itemCount(*row) : 0;
}

ui::CollectionViewCellPtr MainViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                     ui::IndexPath path) {
    auto row = rowAt(path.section);
    if (!row) return std::make_shared<ui::CollectionViewCell>();
    return fillCell(view, *row, path);
}

ui::CollectionReusableViewPtr MainViewController::viewForSupplementaryElement(ui::CollectionView& view,
                                                                              const std::string& kind,
                                                                              ui::IndexPath path) {
    if (kind != ui::kCollectionElementKindSectionHeader) return nullptr;
    auto header = view.dequeueReusableSupplementaryView(kind, kHeaderIdentifier, path);
    if (!header) return nullptr;
    header->setBackgroundColor(colorWithHexNumber("0xF5F5F5"));
    // Header views are reused, so whatever an earlier use left inside is removed. The loop runs
    // over a copy of the list, because removing a view changes the header's own list.
    const auto subviews = header->subviews();
    for (const auto& sub : subviews)
        sub->removeFromSuperview();
    return header;
}

// The section picks the module and path.row the item inside it, the same split as in
// cellForItemAtIndexPath and didSelectItemAtIndexPath.
std::optional<ui::Size> MainViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    auto row = rowAt(path.section);
    return row ? itemSize(*row, path.row, PageMetrics::current()) : ui::Size{};
}

std::optional<ui::EdgeInsets> MainViewController::insetForSectionAtIndex(ui::CollectionView&, long section) {
    auto row = rowAt(section);
    return row ? homeSectionLayout(*row, PageMetrics::current()).insets : ui::EdgeInsets{};
}

double MainViewController::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, long section) {
    auto row = rowAt(section);
    return row ? homeSectionLayout(*row, PageMetrics::current()).itemSpacing : 0;
}

double MainViewController::minimumLineSpacingForSectionAtIndex(ui::CollectionView&, long section) {
    auto row = rowAt(section);
    return row ? homeSectionLayout(*row, PageMetrics::current()).lineSpacing : 0;
}

// The first section gets a header of zero size, so nothing stands above the first module: three
// modules give two bands, over sections 1 and 2.
std::optional<ui::Size> MainViewController::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                            long section) {
    // A band of the list colour separates the modules.
    if (section == 0) return ui::Size{};
    const auto m = PageMetrics::current();
    return ui::Size{m.S, m.scale.H(10)};
}

void MainViewController::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    if (auto row = rowAt(path.section)) openTap(*row, path.row);
}

} // namespace portico
