/*
 * Fills a category page of two panes: a table of categories on the left and a grid of the chosen
 * category's items on the right. Each pane asks for its list through m_requests, puts the answer
 * into its dataArray and falls back on a stored copy when the request fails. The left pane reports
 * a choice through CellSelectedBlock; the right one builds its address from url and page and adds
 * each further page to the items it has. updateDataWithDic of the grid never empties dataArray, so
 * a change of category has to clear it and set url and page before getDataListApiUrl2 runs.
 */
#include "pages/CategoryPanes.h"

#include "core/AutoScale.h"
#include "core/ImageLoader.h"
#include "pages/ModuleCell.h"
#include "pages/NativePageFrame.h"
#include "pages/PageModules.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/RootContainer.h"

namespace portico {

namespace {
constexpr const char* kRightCell = "BHCategoryRightCollectionCell";
// The left pane's background and its chosen row's.
ui::Color paneColor() {
    return ui::Color::rgb255(245, 246, 247);
}
ui::Color chosenColor() {
    return ui::Color::rgb255(254, 255, 255);
}
// A number or a string is read; a missing key or a value of another type gives 0. loadMoreData
// relies on that 0 to tell that the answer carried no page counts.
int intOf(const fnd::Value& object, const char* key) {
    const fnd::Value* value = fnd::find(object, key);
    return value && (value->is_number() || value->is_string()) ? static_cast<int>(fnd::intValue(*value)) : 0;
}
} // namespace

// --- Left pane ---

std::shared_ptr<BHCategoryLeftTableViewCell>
BHCategoryLeftTableViewCell::cellWithTableView(ui::TableView& table) {
    // The cast gives null both when nothing was dequeued and when the cell is of another type, and
    // a new cell takes its place. The views are made here, so callers may use titleLabel and
    // leftLine at once.
    auto cell =
        std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(table.dequeueReusableCell(kIdentifier));
    if (!cell) cell = std::make_shared<BHCategoryLeftTableViewCell>();
    cell->creatSubViews();
    return cell;
}

void BHCategoryLeftTableViewCell::creatSubViews() {
    // A reused cell comes through here again; without this check it would get a second label and
    // line on top of the first.
    if (titleLabel) return;
    titleLabel = portico::textLabel({3, 0, 100, 45}, "", 15, ui::Color::black(), ui::TextAlignment::Center);
    titleLabel->setFont(ui::Font::systemFont(15, ui::FontWeight::Semibold));
    contentView()->addSubview(titleLabel);
    // The line covers x 0 to 3 and the title starts at 3, so the two do not overlap.
    leftLine = std::make_shared<ui::View>(ui::Rect{0, 10, 3, 25});
    leftLine->setBackgroundColor(ui::Color::redColor());
    leftLine->setHidden(true);
    addSubview(leftLine);
}

std::shared_ptr<BHCategoryLeftTabelView> BHCategoryLeftTabelView::create(const ui::Rect& frame) {
    auto pane = std::shared_ptr<BHCategoryLeftTabelView>(
        new BHCategoryLeftTabelView(frame, ui::TableViewStyle::Plain));
    // The pane is its own data source and delegate. Both calls take a shared pointer to it, which
    // does not exist yet inside the constructor.
    pane->setDataSource(pane);
    pane->setTableDelegate(pane);
    pane->rowHeight = 50;
    pane->setBackgroundColor(paneColor());
    pane->separatorStyle = ui::TableViewSeparatorStyle::None;
    pane->registerCell(BHCategoryLeftTableViewCell::kIdentifier,
                       [] { return std::make_shared<BHCategoryLeftTableViewCell>(); });
    return pane;
}

// Marks the row without calling CellSelectedBlock. The mark is drawn in cellForRowAtIndexPath,
// hence the reload; a row outside the list leaves no row marked.
void BHCategoryLeftTabelView::setSelectedRow(long row) {
    m_selectedRow = row;
    reloadData();
}

PageCopy BHCategoryLeftTabelView::copy() {
    return PageCopy("categoryLeftTabel.plist", "", CopyShape::CategoryList);
}

void BHCategoryLeftTabelView::getDataListApiUrl1() {
    const std::string address = settingText("nativeLinkageApiUrl");
    // The callbacks hold the pane weakly, as it may be gone when the answer comes.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto pane = [weak] { return std::static_pointer_cast<BHCategoryLeftTabelView>(weak.lock()); };
    m_requests.start(
        ImageLoader::isWebAddress(address) ? std::optional<std::string>(address) : std::nullopt,
        [pane](fnd::Value answer) {
            // The answer is shown before it is moved into the store; the other way round the pane
            // would read a moved-from value. Storing does not need the pane, so it happens even
            // when the pane is gone.
            if (auto self = pane()) self->updateDataWithDic(answer);
            copy().storeInBackground(std::move(answer));
        },
        [pane] {
            // Without a stored copy an empty value is passed on, which empties the table and
            // selects nothing.
            if (auto self = pane()) self->updateDataWithDic(copy().load().value_or(fnd::Value()));
        });
}

void BHCategoryLeftTabelView::updateDataWithDic(const fnd::Value& answer) {
    dataArray.clear();
    if (const fnd::Value* list = fnd::find(answer, "list"); list && list->is_array())
        for (const auto& category : *list)
            dataArray.push_back(category);
    // A list asked again shows its first category, marked, whichever was chosen before.
    m_selectedRow = 0;
    reloadData();
    // The block runs after the reload, and not for an empty list, which has no row 0 to choose.
    if (CellSelectedBlock && !dataArray.empty()) CellSelectedBlock({0, 0});
}

long BHCategoryLeftTabelView::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(dataArray.size());
}

ui::TableViewCellPtr BHCategoryLeftTabelView::cellForRowAtIndexPath(ui::TableView& table,
                                                                    ui::IndexPath path) {
    auto cell = BHCategoryLeftTableViewCell::cellWithTableView(table);
    const auto row = static_cast<std::size_t>(path.row);
    // A negative row turns into a huge unsigned number, so this one comparison catches rows off
    // either end and gives them an empty title.
    cell->titleLabel->setText(row < dataArray.size() ? fnd::textOf(dataArray[row], "name").value_or("") : "");
    const bool chosen = path.row == m_selectedRow;
    // The line and the colours are set for unchosen rows too, since a reused cell still has those
    // of its former row.
    cell->leftLine->setHidden(!chosen);
    cell->setBackgroundColor(chosen ? chosenColor() : paneColor());
    cell->contentView()->setBackgroundColor(chosen ? chosenColor() : paneColor());
    return cell;
}

void BHCategoryLeftTabelView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
    setSelectedRow(path.row);
    if (CellSelectedBlock) CellSelectedBlock(path);
}

// --- Right pane ---

void BHCategoryRightCollectionCell::createUI() {
    if (goodImageView) return;
    goodImageView = std::make_shared<ui::ImageView>();
    goodImageView->setBackgroundColor(ui::Color::redColor());
    goodImageView->setClipsToBounds(true);
    goodNameLabel = textLabel({}, "", 14, ui::Color::black(), ui::TextAlignment::Center);
    contentView()->addSubview(goodImageView);
    contentView()->addSubview(goodNameLabel);
}

std::shared_ptr<BHCategoryRightCollectionView>
BHCategoryRightCollectionView::create(const ui::Rect& frame, const ui::CollectionViewFlowLayout& layout) {
    auto grid =
        std::shared_ptr<BHCategoryRightCollectionView>(new BHCategoryRightCollectionView(frame, layout));
    grid->setDataSource(grid);
    grid->setCollectionDelegate(grid);
    grid->setBackgroundColor(ui::Color::whiteColor());
    grid->registerCell(kRightCell, [] { return std::make_shared<BHCategoryRightCollectionCell>(); });
    return grid;
}

void BHCategoryRightCollectionView::setFootRefresh() {
    // The block must not hold the grid strongly: the grid keeps the footer, which keeps the block,
    // and none of them would be freed.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto footer = ui::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto self = std::static_pointer_cast<BHCategoryRightCollectionView>(weak.lock()))
            self->loadMoreData();
    });
    footer->setTitle(kIdleText, ui::RefreshState::Idle);
    footer->setTitle(kLoadingText, ui::RefreshState::Refreshing);
    footer->setTitle(kNoMoreText, ui::RefreshState::NoMoreData);
    setRefreshFooter(footer);
}

std::optional<std::string> BHCategoryRightCollectionView::pageAddress(int number) const {
    // The page is joined on with "&", so the link must already carry a query. For page 3 and a
    // parameter that encodes to "p", "&p=3" is appended.
    if (!ImageLoader::isWebAddress(url)) return std::nullopt;
    // Built anew from the category's link for every page.
    return url + "&" + encodedPageParam(settingText("nativeLinkageApiParam")) + "=" + std::to_string(number);
}

PageCopy BHCategoryRightCollectionView::copy() const {
    return PageCopy("categoryRightCollection.plist", url, CopyShape::ListPage);
}

void BHCategoryRightCollectionView::getDataListApiUrl2() {
    showHUDImage();
    // The callbacks keep the number they were started with, because page may have moved on by the
    // time they run.
    const int number = page;
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto grid = [weak] { return std::static_pointer_cast<BHCategoryRightCollectionView>(weak.lock()); };
    m_requests.start(
        pageAddress(number),
        [grid, number](fnd::Value answer) {
            auto self = grid();
            if (!self) return;
            // Refreshing ends before updateDataWithDic, which may put the footer in its
            // no-more-data state; that state has to be set last.
            if (auto f = self->footer()) f->endRefreshing();
            self->hiddenHUDImage();
            self->updateDataWithDic(answer);
            // Later pages are not stored, as the copy stands for the first page alone. The move
            // comes last because updateDataWithDic still reads the answer.
            if (number == 1) self->copy().storeInBackground(std::move(answer));
        },
        [grid, number] {
            if (auto self = grid()) {
                if (auto f = self->footer()) f->endRefreshing();
                // If page 3 fails, page goes back to 2 and loadMoreData raises it to 3 again.
                if (number == 1) {
                    self->updateDataWithDic(self->copy().load().value_or(fnd::Value()));
                } else {
                    // The stored first page is not shown again after the others: this page is
                    // asked again with the next pull.
                    self->page = number - 1;
                }
                self->hiddenHUDImage();
            }
            // Outside the check above, so that it runs after a failure even when the grid is gone.
            if (auto root = RootContainer::shared()) root->hiddenLunchImageWithResult([](bool) {});
        });
}

void BHCategoryRightCollectionView::loadMoreData() {
    // With current 3 and all 3 nothing more is asked. Both are 0 when the answer had no counts;
    // they are equal then too, but that must not stop the paging.
    if (current == all && current != 0) {
        if (auto f = footer()) f->endRefreshingWithNoMoreData();
        return;
    }
    ++page;
    getDataListApiUrl2();
}

void BHCategoryRightCollectionView::updateDataWithDic(const fnd::Value& answer) {
    const fnd::Value* num = fnd::find(answer, "num");
    eachLineNum = columnCount(num ? *num : fnd::Value());
    all = intOf(answer, "all");
    current = intOf(answer, "current");
    // Taken before the new items are appended, so that it is the row of the first one.
    const long before = static_cast<long>(dataArray.size());
    const fnd::Value* list = fnd::find(answer, "list");
    if (list && list->is_array() && !list->empty()) {
        for (const auto& item : *list)
            if (item.is_object()) dataArray.push_back(item);
    } else if (auto f = footer()) {
        // Reached when the list is missing, not an array or empty. A list whose entries are all
        // skipped as non-objects does not come here.
        f->endRefreshingWithNoMoreData();
    }
    // With 20 items before and 5 new ones the rows are 20 to 24. When nothing was added, the base
    // class's count of what the grid holds is compared with dataArray: 12 shown against 0 left
    // means a reload.
    std::vector<ui::IndexPath> added;
    for (long i = before; i < static_cast<long>(dataArray.size()); ++i)
        added.push_back({0, i});
    // The grid reloads when it shows other items than those before (the category changed).
    if (!added.empty())
        insertItemsAtIndexPaths(added);
    else if (ui::CollectionView::numberOfItemsInSection(0) != static_cast<long>(dataArray.size()))
        reloadData();
}

void BHCategoryRightCollectionView::showHUDImage() {
    if (!m_hud) m_hud = loadingIndicator(ui::Screen::mainScreen().bounds());
    auto window = this->window();
    if (!window) return;
    // The indicator is made for the whole screen, and must not take the touches meant for the
    // panes under it.
    m_hud->setUserInteractionEnabled(false);
    window->addSubview(m_hud);
    m_hud->showAnimated(ui::Animated::Yes);
}

void BHCategoryRightCollectionView::hiddenHUDImage() {
    // The indicator may never have been made, or was made while the grid had no window and so was
    // not shown.
    if (m_hud && m_hud->isShowing()) m_hud->hideAnimated(ui::Animated::Yes);
}

long BHCategoryRightCollectionView::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataArray.size());
}

ui::CollectionViewCellPtr BHCategoryRightCollectionView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                ui::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(view.dequeueReusableCell(kRightCell, path));
    // A row that dataArray does not have gets a plain empty cell instead of an access out of
    // range.
    if (!cell || path.row < 0 || path.row >= static_cast<long>(dataArray.size()))
        return std::make_shared<ui::CollectionViewCell>();
    cell->createUI();
    const fnd::Value& item = dataArray[static_cast<std::size_t>(path.row)];
    // Dereferenced unchecked: sizeForItemAtIndexPath must go on returning a size for every path.
    const double w = sizeForItemAtIndexPath(view, path)->width;
    // The cell's own frames first: a reused cell keeps nothing of its previous item.
    cell->goodImageView->setFrame({0, 0, w - 25, w - 25});
    // Moves the picture sideways and keeps its height. In a cell 68.5 wide the picture is 43.5
    // square, and the label runs from 43.5 to 63.5.
    cell->goodImageView->setCenter({w / 2, cell->goodImageView->center().y});
    cell->goodNameLabel->setFrame({0, cell->goodImageView->frame().maxY(), w, 20});
    cell->goodNameLabel->setText(records::text(item, "txt"));
    cell->goodNameLabel->setFont(ui::Font::systemFont(AutoScale::current().W(intOf(item, "size"))));
    cell->goodNameLabel->setTextColor(recordColor(records::color(item, "color")));
    ImageLoader::setImageWithURL(cell->goodImageView, records::text(item, "img"));
    const double width = records::number(item, "width"), height = records::number(item, "height");
    // The item's own size counts when both sides are positive. The label stays where the default
    // picture put it.
    if (width > 0 && height > 0) {
        cell->goodImageView->setFrame({0, 0, width, height});
        cell->goodImageView->setCenter({w * 0.5, (w - 20) * 0.5});
    }
    return cell;
}

std::optional<ui::Size> BHCategoryRightCollectionView::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                              ui::IndexPath) {
    // On a screen 375 wide, 4 columns give (375 - 101) / 4 = 68.5 and 3 give about 91.3. A count
    // below 1 is taken as 4, which also keeps the division from zero.
    const double side =
        (ui::Screen::mainScreen().bounds().width() - 101) / (eachLineNum < 1 ? 4 : eachLineNum);
    return ui::Size{side, side};
}

} // namespace portico
