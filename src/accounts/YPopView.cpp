/*
 * Puts the share panel over a host view and takes it away again. showToView builds the parts,
 * stores the entries and has the grid load them; the grid reports choices to GridSide, which
 * passes them to choose or chooseGroup. A chosen entry or a touch on the panel ends in hiding the
 * panel and fading the dim layer, while a group leaves the panel open. The parts refer back to the
 * panel weakly, since the panel holds them.
 */
#include "accounts/YPopView.h"

#include "accounts/YPanelGeometry.h"
#include "accounts/YViewEffects.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace portico {

namespace {
constexpr double kShow = 0.25;
constexpr double kDimAway = 0.15;
constexpr double kHideDelay = 0.3;
constexpr double kHideFade = 0.03;
} // namespace

// The panel as the grid's data source and delegate, holding the panel weakly.
class YPopView::GridSide : public YCenterViewDataSource, public YCenterViewDelegate {
public:
    explicit GridSide(std::weak_ptr<YPopView> panel) : m_panel(std::move(panel)) {}
    int numberOfItemsWithCenterView(YCenterView&) override {
        auto panel = m_panel.lock();
        return panel ? static_cast<int>(panel->items.size()) : 0;
    }
    YItemPtr itemWithCenterView(YCenterView&, int item) override {
        auto panel = m_panel.lock();
        if (!panel || item < 0 || item >= static_cast<int>(panel->items.size())) return nullptr;
        return panel->items[static_cast<std::size_t>(item)];
    }
    void didSelectItemWithCenterView(YCenterView&, const YItemPtr& item) override {
        if (auto panel = m_panel.lock()) panel->choose(item);
    }
    void didSelectMoreWithCenterView(YCenterView&, const std::shared_ptr<YGroup>& group) override {
        if (auto panel = m_panel.lock()) panel->chooseGroup(group);
    }

private:
    std::weak_ptr<YPopView> m_panel;
};

std::shared_ptr<YPopView> YPopView::showToView(const ui::ViewPtr& view, std::vector<YItemPtr> items,
                                               SelectBlock selectBlock) {
    if (!view) return nullptr;
    auto panel = std::make_shared<YPopView>(view->bounds());
    // initWithFrame uses shared_from_this, so it cannot run in the constructor. It is given the
    // count because items is filled later, and it runs before the panel joins the host, which puts
    // the dim layer beneath the panel.
    panel->initWithFrame(view->bounds(), static_cast<int>(items.size()));
    view->addSubview(panel);
    panel->selectBlock = std::move(selectBlock);
    fadeInWithTime(panel, kShow);
    panel->items = std::move(items);
    // Comes last, since reloadData reads items through GridSide and builds the buttons at once.
    panel->showItems();
    return panel;
}

std::shared_ptr<YPopView> YPopView::showToView(const ui::ViewPtr& view,
                                               const std::vector<std::string>& images,
                                               const std::vector<std::string>& titles,
                                               SelectBlock selectBlock) {
    std::vector<YItemPtr> items;
    // Pairs by index up to the shorter list: three images and two titles give two entries.
    for (std::size_t i = 0; i < images.size() && i < titles.size(); ++i)
        items.push_back(std::make_shared<YItem>(titles[i], images[i]));
    return showToView(view, std::move(items), std::move(selectBlock));
}

void YPopView::hideWithView(const ui::ViewPtr& view) {
    if (!view) return;
    // The wait leaves time for the 0.25 zoom of a chosen button in YCenterView before the panel
    // fades.
    fnd::Scheduler::main().after(kHideDelay, [view] { fadeOutWithTime(view, kHideFade); });
}

void YPopView::hideFromView(const ui::ViewPtr& view) {
    if (!view) return;
    for (const auto& subview : std::vector<ui::ViewPtr>(view->subviews()))
        if (std::dynamic_pointer_cast<YPopView>(subview)) hideWithView(subview);
}

void YPopView::hide() {
    hideWithView(shared_from_this());
}

void YPopView::showItems() {
    if (centerView) centerView->reloadData();
}

void YPopView::hideItems() {
    if (centerView) centerView->dismis();
}

void YPopView::initWithFrame(ui::Rect frame, int count) {
    const ui::Rect host{0, 0, frame.width(), frame.height()};
    auto image = std::make_shared<ui::ImageView>();
    image->setFrame(host);
    addSubview(image);
    background = image;
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    // The dim layer lives in the key window, under the panel when the host is that window.
    blackView = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    blackView->setBackgroundColor(ui::Color::rgb255(114, 114, 114, 0.2));
    if (auto window = ui::Application::sharedApplication().keyWindow()) window->addSubview(blackView);
    // The grid keeps only weak references to this object, so the panel has to hold it, or the grid
    // would find no entries.
    m_gridSide = std::make_shared<GridSide>(std::static_pointer_cast<YPopView>(shared_from_this()));
    centerView = std::make_shared<YCenterView>(YPanelGeometry::gridFrame(screen, host, count));
    centerView->setBackgroundColor(ui::Color::whiteColor());
    // Buttons start below the grid's frame and grow past their cells when chosen; clipping would
    // cut them off.
    centerView->setClipsToBounds(false);
    centerView->dataSource = m_gridSide;
    centerView->centerDelegate = m_gridSide;
    addSubview(centerView);
    const double b = YPanelGeometry::barHeight(screen);
    auto bar = std::make_shared<YBottomBar>(ui::Rect{0, host.height() - b, host.width(), b});
    bar->build();
    std::weak_ptr<YPopView> weak = std::static_pointer_cast<YPopView>(shared_from_this());
    bar->backClick = [weak] {
        if (auto panel = weak.lock(); panel && panel->centerView) panel->centerView->scrollBack();
    };
    bar->closeClick = [weak] {
        if (auto panel = weak.lock()) panel->close();
    };
    addSubview(bar);
    bottomBar = bar;
}

void YPopView::touchesBegan(const ui::Touches&) {
    close();
}

void YPopView::close() {
    hideItems();
    hide();
    dimAway();
}

void YPopView::dimAway() {
    // The dim layer belongs to the window and not to the panel, so hiding the panel leaves it in
    // place; close and choose therefore call this as well.
    if (blackView) fadeOutWithTime(blackView, kDimAway);
}

void YPopView::choose(const YItemPtr& item) {
    // The block runs before the hiding starts, and with no block set the panel still closes.
    if (selectBlock) selectBlock(item);
    hide();
    dimAway();
}

void YPopView::chooseGroup(const std::shared_ptr<YGroup>& group) {
    if (selectBlock) selectBlock(group);
    if (auto bar = bottomBar.lock()) bar->setIsMoreBar(true);
}

} // namespace portico
