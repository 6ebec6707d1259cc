/*
 * Runs the member page as one cycle: reload() empties the rows and starts the request, the answer
 * or the saved copy goes through updateDataWithDic, and the collection view's callbacks read what
 * that left behind. The callbacks share dataArray, type and num, so these are filled before
 * reloadData is called. The sign-in state, name and avatar address go to the shared UserManager
 * instead, and the header cell reads the sign-in state there. Request handlers hold the page
 * weakly, so an answer that comes after the page is gone does nothing.
 */
#include "pages/PersonViewController.h"

#include "core/AlertView.h"
#include "core/AutoScale.h"
#include "core/DataRequest.h"
#include "core/ImageLoader.h"
#include "core/UserManager.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "web/MyDIYHeader.h"

namespace portico {

namespace {
double screenWidth() {
    return ui::Screen::mainScreen().bounds().size.width;
}
} // namespace

const std::vector<std::string>& PersonViewController::cellArray() {
    static const std::vector<std::string> names = {
        "PersonTopCollectionViewCell", "PersonTypeOneCollectionViewCell", "PersonTypeTwoCollectionViewCell"};
    return names;
}

void PersonViewController::viewDidLoad() {
    // Four columns hold until a signed-in answer brings its own "num".
    num = 4;
    NativePageFrame::viewDidLoad();
}

void PersonViewController::loadContent() {
    collectionView = std::make_shared<ui::CollectionView>();
    collectionView->setBackgroundColor(ui::Color::whiteColor());
    collectionView->setScrollEnabled(true);
    // The names registered here must stay the same as those cellForItemAtIndexPath dequeues by.
    collectionView->registerCell("PersonTopCollectionViewCell",
                                 [] { return std::make_shared<PersonTopCollectionViewCell>(); });
    collectionView->registerCell("PersonTypeOneCollectionViewCell",
                                 [] { return std::make_shared<PersonTypeOneCollectionViewCell>(); });
    collectionView->registerCell("PersonTypeTwoCollectionViewCell",
                                 [] { return std::make_shared<PersonTypeTwoCollectionViewCell>(); });
    auto self = std::static_pointer_cast<PersonViewController>(shared_from_this());
    collectionView->setDataSource(self);
    collectionView->setCollectionDelegate(self);
    placeContent(collectionView);
    // The page owns the collection view and, through it, the refresh header; a strong capture in
    // the header's block would close a cycle and keep the page alive.
    std::weak_ptr<PersonViewController> weak = self;
    collectionView->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock<MyDIYHeader>([weak] {
        if (auto page = weak.lock()) page->reload();
    }));
    // The first request comes with the page's appearance.
}

void PersonViewController::viewWillAppear(bool animated) {
    NativePageFrame::viewWillAppear(animated);
    if (collectionView) reload();
}

void PersonViewController::reload() {
    // updateDataWithDic only appends, so the previous rows have to go first. Reloading the view
    // right away keeps its item count in step with the emptied array while the request runs.
    dataArray.clear();
    if (collectionView) collectionView->reloadData();
    getUserData();
}

std::optional<std::string> PersonViewController::dataAddress() {
    // The "&" presumes that the setting's address already carries a query. The check is made on
    // the joined text, so an empty setting leaves "&complex=…", which is no web address, and gives
    // nothing.
    const std::string address = settingText("nativeMemberApiUrl") +
                                "&complex=" + encodedPageParam(settingText("nativeMemberViewType"));
    if (!ImageLoader::isWebAddress(address)) return std::nullopt;
    return address;
}

PageCopy PersonViewController::copy() {
    return PageCopy("personviewData.plist", "", CopyShape::MemberData);
}

void PersonViewController::getUserData() {
    showHUDImage();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The cast needs no check because the weak pointer was taken from this very object; it gives
    // null once the page is gone.
    auto page = [weak] { return std::static_pointer_cast<PersonViewController>(weak.lock()); };
    auto endRefreshing = [](PersonViewController& self) {
        if (auto header = self.collectionView ? self.collectionView->refreshHeader() : nullptr)
            header->endRefreshing();
    };
    request(
        dataAddress(),
        [page, endRefreshing](const fnd::Value& answer) {
            auto self = page();
            if (!self) return;
            self->hiddenHUDImage();
            endRefreshing(*self);
            const fnd::Value& allData = records::entry(answer, "all_data");
            self->updateDataWithDic(allData);
            self->copy().storeInBackground(allData);
        },
        [page, endRefreshing] {
            auto self = page();
            if (!self) return;
            endRefreshing(*self);
            // Without a saved copy a null value is passed on, which takes the path of nobody
            // signed in: no rows, and the login page opens if its address is set.
            self->updateDataWithDic(copy().load().value_or(fnd::Value()));
            self->endAfterFailure();
        });
}

void PersonViewController::updateDataWithDic(const fnd::Value& allData) {
    auto& user = UserManager::shareInstance();
    // Anything but an object counts as signed out; type then keeps its earlier value, which
    // matters little as no entry is added.
    const bool data = allData.is_object();
    const fnd::Value* islogin = fnd::find(allData, "islogin");
    user.isLogin = data && islogin && fnd::boolValue(*islogin);
    if (data) {
        type = fnd::textOf(allData, "type").value_or("");
        // The header row does not depend on the sign-in state, because a signed-out member needs
        // its login button.
        if (auto top = PersonTopModel::fromJson(allData)) {
            // The header's colour is the member page's own, whatever the answer says.
            top->bg_color = "#58c5c7";
            dataArray.push_back({kTopKind, std::make_shared<const PersonTopModel>(std::move(*top)), {}});
        }
    }
    if (user.isLogin) {
        const fnd::Value* columns = fnd::find(allData, "num");
        num = columnCount(columns ? *columns : fnd::Value());
        user.headImageUrl = fnd::textOf(allData, "img").value_or("");
        user.name = fnd::textOf(allData, "name").value_or("");
        for (const fnd::Value* element : records::objects(allData, "list")) {
            auto entry = PersonViewModel::fromJson(*element);
            if (!entry) continue;
            // Each entry carries the column count, since the grid cell sizes its picture from its
            // own model and must agree with sizeForItemAtIndexPath.
            entry->num = num;
            dataArray.push_back({kEntryKind, std::make_shared<const PersonViewModel>(std::move(*entry)), {}});
        }
    } else if (const std::string login = settingText("nativeUserLoginUrl"); !login.empty()) {
        pushVCWithLink(login);
    }
    // Comes last, after the rows and the user's fields are written, because the cells read both
    // while they are filled.
    if (collectionView) collectionView->reloadData();
}

// Called by the header cell's button. A missing address is reported here, whereas
// updateDataWithDic passes over it silently, as nobody had tapped anything.
void PersonViewController::loginAction(ui::Button&) {
    const std::string login = settingText("nativeUserLoginUrl");
    if (login.empty()) {
        showAlertView("提示", "登录错误", "确定");
        return;
    }
    pushVCWithLink(login);
}

// The user's state is not touched here: an answer with "code" "200" reloads the page, and the next
// member answer decides who is signed in. Any other code or a failed request leaves the page as it
// is.
void PersonViewController::quitAction(ui::Button&) {
    const std::string quit = settingText("nativeUserQuitUrl");
    if (!ImageLoader::isWebAddress(quit)) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    DataRequest().getForUrl(
        quit,
        [weak](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
            auto self = std::static_pointer_cast<PersonViewController>(weak.lock());
            if (self && answer && fnd::textOf(*answer, "code") == "200") self->reload();
        },
        [](DataRequest::Operation, const fnd::Error&) {});
}

// The pointer goes into dataArray, so it must not be kept across a reload. An index outside the
// array gives null, which each caller checks.
const PageRow* PersonViewController::rowAt(long item) const {
    if (item < 0 || item >= static_cast<long>(dataArray.size())) return nullptr;
    return &dataArray[static_cast<std::size_t>(item)];
}

long PersonViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataArray.size());
}

ui::CollectionViewCellPtr PersonViewController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                       ui::IndexPath path) {
    const PageRow* row = rowAt(path.row);
    if (row && row->type == kTopKind) {
        auto cell = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
            view.dequeueReusableCell("PersonTopCollectionViewCell", path));
        if (cell) {
            cell->setModel(std::dynamic_pointer_cast<const PersonTopModel>(row->model));
            // Set on every use, since a dequeued cell may be new. The cell holds its delegate
            // weakly, so it does not keep the page alive.
            cell->delegate = std::static_pointer_cast<PersonViewController>(shared_from_this());
            return cell;
        }
    } else if (row) {
        auto entry = std::dynamic_pointer_cast<const PersonViewModel>(row->model);
        if (type == "1") {
            auto cell = std::dynamic_pointer_cast<PersonTypeOneCollectionViewCell>(
                view.dequeueReusableCell("PersonTypeOneCollectionViewCell", path));
            if (cell) cell->setModel(entry);
            if (cell) return cell;
        } else {
            auto cell = std::dynamic_pointer_cast<PersonTypeTwoCollectionViewCell>(
                view.dequeueReusableCell("PersonTypeTwoCollectionViewCell", path));
            if (cell) cell->setModel(entry);
            if (cell) return cell;
        }
    }
    // Reached when the index has no row or the dequeued cell is of another class; the view still
    // gets a cell, an empty one.
    return std::make_shared<ui::CollectionViewCell>();
}

std::optional<ui::Size> PersonViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                     ui::IndexPath path) {
    // The branches must follow those of cellForItemAtIndexPath, or a cell would get the other
    // kind's size. On a 375-point-wide screen with num 4 a grid entry is 375 / 4 = 93.75 wide and
    // 93.75 + 30 high, the 30 being for the caption. A num below 1 counts as 4, which also avoids
    // dividing by zero.
    const AutoScale s = AutoScale::current();
    const double SW = screenWidth();
    const PageRow* row = rowAt(path.row);
    if (!row) return ui::Size{};
    if (row->type == kTopKind) return ui::Size{SW, s.H(180)};
    if (type == "1") {
        const double side = SW / (num < 1 ? 4 : num);
        return ui::Size{side, side + s.H(30)};
    }
    return ui::Size{SW, s.H(50)};
}

void PersonViewController::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    const PageRow* row = rowAt(path.row);
    // A tap on the header row does nothing here, as its buttons report for themselves.
    if (!row || row->type != kEntryKind) return;
    if (auto entry = std::dynamic_pointer_cast<const PersonViewModel>(row->model)) jumpWithLink(entry->link);
}

} // namespace portico
