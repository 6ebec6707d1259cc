/*
 * Shows one of several child controllers at a time above a bar of buttons. A tap travels from the
 * button through the bar's onSelect to userSelectedIndex, which asks the delegate before changing
 * the selection; showSelected then swaps the views and refreshBar rebuilds the buttons. A change
 * to an item takes the same last step through its onChange. The container view hands each layout
 * pass to layoutContent, which shares the space between the content and the bar. The controller
 * must be owned by a shared_ptr before its bar is first used.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace portico::ui {

void TabBarItem::changed() {
    if (onChange) onChange();
}

// --- Bar ---

TabBar::TabBar() : View(Rect{0, 0, 375, kBarHeight}) {}

void TabBar::setBarTintColor(std::optional<Color> c) {
    barTintColor = c;
    setNeedsDisplay();
}
void TabBar::setUnselectedItemTintColor(std::optional<Color> c) {
    unselectedItemTintColor = c;
    // This colour is copied into the button titles, so the buttons must be refreshed; a redraw
    // alone would keep the old one.
    rebuild();
}
void TabBar::setBackgroundImage(ImagePtr image) {
    backgroundImage = std::move(image);
    setNeedsDisplay();
}
void TabBar::setShadowImage(ImagePtr image) {
    shadowImage = std::move(image);
    setNeedsDisplay();
}

// The bar keeps raw pointers and reads them again in rebuild and layout, so the items must stay
// alive until the next setItems. An index past the end leaves all buttons unselected.
void TabBar::setItems(std::vector<TabBarItem*> items, std::size_t selected) {
    m_items = std::move(items);
    m_selected = selected;
    rebuild();
}

void TabBar::rebuild() {
    // The button handlers need a weak reference to the bar, which exists only under a shared
    // owner. Before that, items are stored but no buttons are made.
    if (weak_from_this().expired()) return;
    // Buttons are reused by position and surplus ones dropped from the end, because each handler
    // captures its index rather than an item. Badges are thrown away and made anew.
    while (m_buttons.size() > m_items.size()) {
        m_buttons.back()->removeFromSuperview();
        m_buttons.pop_back();
    }
    for (auto& b : m_badges)
        b->removeFromSuperview();
    m_badges.clear();
    std::weak_ptr<View> weak = weak_from_this();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (i >= m_buttons.size()) {
            auto b = Button::create(ButtonType::Custom);
            b->adjustsImageWhenHighlighted = false;
            b->addTarget(
                [weak, i](Control&) {
                    auto bar = std::static_pointer_cast<TabBar>(weak.lock());
                    if (bar && bar->onSelect) bar->onSelect(i);
                },
                kControlEventTouchUpInside);
            addSubview(b);
            m_buttons.push_back(b);
        }
        TabBarItem* item = m_items[i];
        auto& b = m_buttons[i];
        bool sel = i == m_selected;
        // An item's own colour wins over the bar's; an unselected title falls back to grey when
        // neither is set.
        Color on = item->selectedTitleColor ? *item->selectedTitleColor : tintColor();
        Color off = item->titleColor          ? *item->titleColor
                    : unselectedItemTintColor ? *unselectedItemTintColor
                                              : Color::white(0.57);
        b->setTitle(item->title);
        b->setTitleColor(sel ? on : off);
        b->titleLabel()->setFont(item->titleFont);
        ImagePtr img = sel && item->selectedImage ? item->selectedImage : item->image;
        b->setImage(img);
        b->setSelected(sel);
        b->setTag(item->tag);
        if (item->badgeValue) {
            auto badge = std::make_shared<Label>();
            badge->setText(*item->badgeValue);
            badge->setFont(Font::systemFont(13));
            badge->setTextColor(Color::whiteColor());
            badge->setTextAlignment(TextAlignment::Center);
            badge->setBackgroundColor(Color::rgb255(255, 59, 48));
            badge->setClipsToBounds(true);
            badge->setCornerRadius(9);
            // Not every item has a badge, so a badge's place in the list says nothing about its
            // tab; layoutSubviews reads the index back from this tag.
            badge->setTag(static_cast<long>(i));
            addSubview(badge);
            m_badges.push_back(badge);
        }
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews() {
    View::layoutSubviews();
    // Also guards the division by the number of items below.
    if (m_items.empty()) return;
    double w = bounds().width() / static_cast<double>(m_items.size());
    for (std::size_t i = 0; i < m_buttons.size() && i < m_items.size(); ++i) {
        auto& b = m_buttons[i];
        // The height is the fixed bar height, not that of the bounds: layoutContent makes the bar
        // taller by the bottom safe area, and the buttons must stay above that strip.
        b->setFrame({w * static_cast<double>(i), 0, w, kBarHeight});
        // Image above the title, both centred.
        Size is = b->currentImage() ? b->currentImage()->size() : Size{0, 0};
        Size ts = b->currentTitle().empty() ? Size{0, 0} : b->titleLabel()->font().measure(b->currentTitle());
        TabBarItem* item = m_items[i];
        // The gap counts only when both parts exist, so an image or a title alone stays centred.
        double gap = is.height > 0 && ts.height > 0 ? 2 : 0;
        // Button insets shift the centred parts by half their difference: the image moves right by
        // half the title's width and up, the title left by half the image's width and down.
        double idy = (ts.height + gap) / 2, tdy = (is.height + gap) / 2;
        const EdgeInsets& ii = item->imageInsets;
        Point ta = item->titlePositionAdjustment;
        // With a 24 × 24 image and a 30 × 12 title, the gap is 2, idy 7 and tdy 13. The image gets
        // {-7, 15, 7, -15} and the title {13, -12, -13, 12}. Around the middle, the image then
        // spans -19 to 5 and the title 7 to 19, a centred block 38 high.
        b->setImageEdgeInsets(
            {-idy + ii.top, ts.width / 2 + ii.left, idy + ii.bottom, -ts.width / 2 + ii.right});
        // The adjustment is added on one side and subtracted on the other, so the title moves by
        // its full amount without changing size.
        b->setTitleEdgeInsets({tdy + ta.y, -is.width / 2 + ta.x, -tdy - ta.y, is.width / 2 - ta.x});
    }
    for (auto& badge : m_badges) {
        auto i = static_cast<std::size_t>(badge->tag());
        if (i >= m_buttons.size()) continue;
        Size s = badge->font().measure(badge->text());
        // At least as wide as it is high, so with the corner radius of 9 a short text gives a
        // circle and a longer one a pill.
        double bw = std::max(18.0, s.width + 10);
        // The badge starts 6 points right of its tab's middle: with tabs 75 wide, the second has
        // its middle at 112.5 and its badge at 118.5.
        double cx = w * (static_cast<double>(i) + 0.5);
        badge->setFrame({cx + 6, 2, bw, 18});
    }
}

// --- Controller ---

class TabBarContainerView : public View {
public:
    explicit TabBarContainerView(Rect frame) : View(frame) {}
    std::string typeName() const override { return "TabBarContainerView"; }
    void layoutSubviews() override {
        View::layoutSubviews();
        // Does nothing while the view isn't linked to a tab bar controller.
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(viewController())) tab->layoutContent();
    }
};

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
    // Made on first use because shared_from_this isn't available in the constructor. The handler
    // holds the controller weakly, since the controller owns the bar.
    if (!m_tabBar) {
        m_tabBar = std::make_shared<TabBar>();
        std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
        m_tabBar->onSelect = [weak](std::size_t i) {
            if (auto tab = weak.lock()) tab->userSelectedIndex(i);
        };
    }
    return m_tabBar;
}

void TabBarController::loadView() {
    auto container = std::make_shared<TabBarContainerView>(Screen::mainScreen().bounds());
    container->setBackgroundColor(Color::whiteColor());
    setView(container);
    container->addSubview(tabBar());
    // Index 0 puts the content behind the bar, which was added first.
    if (auto sel = selectedViewController()) container->insertSubview(sel->view(), 0);
    refreshBar();
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers, Animated) {
    // Must be read before the list changes, as the selection is just an index into it.
    auto old = selectedViewController();
    bool visible = isVisible();
    for (auto& c : m_controllers) {
        // Controllers that stay keep their parent and get no removal callbacks. Of those that
        // leave, just the selected one is told that it disappears, and only if it was visible.
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        if (c == old && visible) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
        if (c->isViewLoaded() && isViewLoaded() && c->view()->superview() == view())
            c->view()->removeFromSuperview();
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    m_controllers.clear();
    for (auto& c : controllers) {
        // Nulls, this controller itself and repeats are dropped, so later indexes can differ from
        // those in the list passed in.
        if (!c || c.get() == this ||
            std::find(m_controllers.begin(), m_controllers.end(), c) != m_controllers.end())
            continue;
        if (c->parentViewController().get() != this) {
            // A controller that belongs to another parent is taken from it first, so it never has
            // two.
            if (c->parentViewController()) c->removeFromParentViewController();
            addChildViewController(c);
            c->didMoveToParentViewController(shared_from_this());
        }
        m_controllers.push_back(c);
    }
    // The selection stays with the position, not the controller: going from A, B, C with B
    // selected to C, A selects A. A position past the new end becomes 0.
    if (m_selectedIndex >= m_controllers.size()) m_selectedIndex = 0;
    bool oldStays = old && std::find(m_controllers.begin(), m_controllers.end(), old) != m_controllers.end();
    // An old controller that left has already been sent its disappearance above; passing null
    // keeps it from getting a second one.
    showSelected(oldStays ? old : nullptr);
}

ViewControllerPtr TabBarController::selectedViewController() const {
    return m_selectedIndex < m_controllers.size() ? m_controllers[m_selectedIndex] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= m_controllers.size()) return;
    auto old = selectedViewController();
    m_selectedIndex = index;
    // Choosing the current tab again leaves the views alone and causes no appearance callbacks.
    if (old != selectedViewController())
        showSelected(old);
    else
        refreshBar();
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
    auto it = std::find(m_controllers.begin(), m_controllers.end(), vc);
    if (it != m_controllers.end()) setSelectedIndex(static_cast<std::size_t>(it - m_controllers.begin()));
}

// The path for taps: unlike setSelectedIndex, it lets the delegate refuse and tells it afterwards.
// Tapping the current tab is reported too.
void TabBarController::userSelectedIndex(std::size_t index) {
    if (index >= m_controllers.size()) return;
    auto vc = m_controllers[index];
    auto d = delegate.lock();
    if (d && !d->shouldSelectViewController(*this, vc)) return;
    setSelectedIndex(index);
    if (d) d->didSelectViewController(*this, vc);
}

void TabBarController::showSelected(const ViewControllerPtr& old) {
    auto sel = selectedViewController();
    bool visible = isVisible();
    if (old != sel) {
        // Both transitions begin before the views are swapped and end after it, so each controller
        // gets its callbacks around the change. While the tab controller isn't visible, neither is
        // told.
        if (visible && old) old->beginAppearanceTransition(false, false);
        if (visible && sel) sel->beginAppearanceTransition(true, false);
        if (isViewLoaded()) {
            // The old view is removed only if it still sits here; it may have been moved elsewhere
            // meanwhile.
            if (old && old->isViewLoaded() && old->view()->superview() == view())
                old->view()->removeFromSuperview();
            if (sel) view()->insertSubviewBelow(sel->view(), tabBar());
            view()->setNeedsLayout();
        }
        if (visible && old) old->endAppearanceTransition();
        if (visible && sel) sel->endAppearanceTransition();
    }
    refreshBar();
}

// The bar gets pointers to items reached through the controllers, so this must run after each
// change to m_controllers. setViewControllers ensures it by ending in showSelected, which always
// comes here.
void TabBarController::refreshBar() {
    std::vector<TabBarItem*> items;
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
    for (auto& c : m_controllers) {
        auto& item = c->tabBarItem();
        item.onChange = [weak] {
            if (auto tab = weak.lock()) tab->refreshBar();
        };
        items.push_back(&item);
    }
    tabBar()->setItems(items, m_selectedIndex);
}

bool TabBarController::isTabBarHidden() const {
    // Asks the existing bar without creating one, and ignores hiding caused by a pushed page.
    return m_tabBar && m_tabBar->isHidden();
}

void TabBarController::setTabBarHidden(bool hidden) {
    if (tabBar()->isHidden() == hidden) return;
    tabBar()->setHidden(hidden);
    if (isViewLoaded()) view()->setNeedsLayout();
}

void TabBarController::layoutContent() {
    if (!isViewLoaded()) return;
    auto v = view();
    Rect b = v->bounds();
    // Without a window the safe area is taken as 0.
    double bottomInset = v->window() ? v->safeAreaInsets().bottom : 0;
    double barH = TabBar::kBarHeight + bottomInset;
    auto bar = tabBar();
    // A pushed page that asks for it hides the bar.
    bool hiddenByPush = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        auto& stack = nav->viewControllers();
        // Starts at 1 because the root was not pushed. One page on the stack that asks is enough,
        // even if a page above it does not.
        for (std::size_t i = 1; i < stack.size(); ++i)
            if (stack[i]->hidesBottomBarWhenPushed) hiddenByPush = true;
    }
    bool shown = !bar->isHidden() && !hiddenByPush;
    bar->setFrame({0, b.height() - barH, b.width(), barH});
    if (hiddenByPush) bar->setFrame({0, b.height(), b.width(), barH}); // slid away below
    if (auto sel = selectedViewController(); sel && sel->isViewLoaded()) {
        auto cv = sel->view();
        // An opaque bar shortens the content, so no inset is needed, and any left from an earlier
        // layout is cleared. Under a translucent or hidden bar the content fills the view, and the
        // inset marks the covered strip, or 0 when the bar isn't shown.
        if (shown && !bar->translucent) {
            cv->setFrame({0, 0, b.width(), b.height() - barH});
            cv->setContainerSafeAreaInsets({});
        } else {
            cv->setFrame(b);
            cv->setContainerSafeAreaInsets({0, 0, shown ? barH : 0, 0});
        }
    }
}

std::vector<ViewControllerPtr> TabBarController::childrenForAppearance() const {
    // Tabs that aren't selected are left out, so they don't count as appearing along with this
    // controller.
    if (auto s = selectedViewController()) return {s};
    return {};
}

bool TabBarController::prefersStatusBarHidden() const {
    auto s = selectedViewController();
    // The selected tab decides; the base class answers only when there are no tabs. The methods
    // below follow the same rule.
    return s ? s->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}
StatusBarStyle TabBarController::preferredStatusBarStyle() const {
    auto s = selectedViewController();
    return s ? s->preferredStatusBarStyle() : ViewController::preferredStatusBarStyle();
}
bool TabBarController::shouldAutorotate() const {
    auto s = selectedViewController();
    return s ? s->shouldAutorotate() : ViewController::shouldAutorotate();
}
OrientationMask TabBarController::supportedInterfaceOrientations() const {
    auto s = selectedViewController();
    return s ? s->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

} // namespace portico::ui
