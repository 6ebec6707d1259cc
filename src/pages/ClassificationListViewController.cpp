#include "pages/ClassificationListViewController.h"

#include "platform/ui/NavigationController.h"
#include "web/ViewControllerLayout.h"

namespace portico {

void ClassificationListViewController::setupSubviews() {
    // Below the header (none when it is off) and, for a tab's root on a notched screen, above the
    // home indicator; the panes leave a one-point gap between them.
    const double top = headerShown() ? headerHeight() : 0;
    const double bottom = bottomAllowance(NativeKind::Linkage, isNotchScreen(), isTabItemVC());
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(ui::Color::whiteColor());
        navigation->navigationBar()->setTranslucent(false);
    }
    leftView = BHCategoryLeftTabelView::create({});
    ui::Constraints left;
    left.top = ui::Pin::fixed(top);
    left.left = ui::Pin::fixed(0);
    left.width = ui::Pin::fixed(100);
    left.bottom = ui::Pin::fixed(bottom);
    leftView->setConstraints(left);
    view()->addSubview(leftView);

    ui::CollectionViewFlowLayout layout;
    layout.minimumLineSpacing = layout.minimumInteritemSpacing = 0;
    rightView = BHCategoryRightCollectionView::create({}, layout);
    ui::Constraints right = left;
    right.left = ui::Pin::fixed(101);
    right.width = {};
    right.right = ui::Pin::fixed(0);
    rightView->setConstraints(right);
    view()->addSubview(rightView);

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    leftView->CellSelectedBlock = [weak](ui::IndexPath path) {
        auto page = std::static_pointer_cast<ClassificationListViewController>(weak.lock());
        if (!page) return;
        const auto& categories = page->leftView->dataArray;
        const auto row = static_cast<std::size_t>(path.row);
        auto& grid = *page->rightView;
        grid.page = 1;
        grid.dataArray.clear();
        grid.url = row < categories.size() ? fnd::textOf(categories[row], "link").value_or("") : "";
        if (auto footer = grid.footer()) footer->resetNoMoreData();
        grid.getDataListApiUrl2();
    };
    leftView->getDataListApiUrl1();
    rightView->setFootRefresh();
    // No category is chosen yet: this first request has no address and shows nothing until the
    // left list's first row starts the real one.
    rightView->getDataListApiUrl2();
}

void ClassificationListViewController::reload() {
    if (leftView) leftView->getDataListApiUrl1();
}

} // namespace portico
