/*
 * Keeps a stack of view controllers and shows the top one's view beneath a bar built from its
 * navigation item. Push, pop and replace first change m_stack and then call show, which sends the
 * appearance and delegate callbacks, swaps the views, detaches removed controllers and refreshes
 * the bar. A changed item reaches the bar through its onChange hook, which updateBar installs.
 * Frames are set separately in layoutContent, run by the container view's layout pass.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace portico::ui {

// --- Bar items ---

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = title;
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image = std::move(image);
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView = std::move(view);
    return item;
}

// Replaces the whole list on that side, and null leaves it empty.
void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
    leftBarButtonItems.clear();
    if (item) leftBarButtonItems.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
    rightBarButtonItems.clear();
    if (item) rightBarButtonItems.push_back(std::move(item));
    changed();
}

// updateBar installs the hook on the top controller's item. An item with no hook just keeps its
// new values until a later updateBar reads them.
void NavigationItem::changed() {
    if (onChange) onChange();
}

// --- Bar ---

NavigationBar::NavigationBar() : View(Rect{0, 0, 375, NavigationController::kBarHeight}) {}

void NavigationBar::setBarTintColor(std::optional<Color> c) {
    barTintColor = c;
    setNeedsDisplay();
}
void NavigationBar::setTranslucent(bool t) {
    translucent = t;
    // The superview has to lay out again because layoutContent chooses the content's frame by this
    // flag.
    if (auto s = superview()) s->setNeedsLayout();
    setNeedsDisplay();
}
void NavigationBar::setBackgroundImage(ImagePtr image) {
    backgroundImage = std::move(image);
    setNeedsDisplay();
}
void NavigationBar::setShadowImage(ImagePtr image) {
    shadowImage = std::move(image);
    setNeedsDisplay();
}
void NavigationBar::setTitleTextAttributes(Color color, std::optional<Font> font) {
    // Colour and font are stored as well as applied, since setItems sets them on the label again
    // each time it runs. Passing no font keeps the current one.
    titleColor = color;
    if (font) titleFont = *font;
    if (m_titleLabel) {
        m_titleLabel->setTextColor(titleColor);
        m_titleLabel->setFont(titleFont);
    }
    setNeedsLayout();
}

// The look is copied from the item when the button is built, so a later change to its title, image
// or enabled state appears once setItems runs again. The action is looked up at the tap, so a
// replaced one takes effect without a rebuild.
ButtonPtr NavigationBar::buttonFor(const BarButtonItemPtr& item) {
    auto b = Button::create(ButtonType::System);
    if (item->image) b->setImage(item->image);
    if (!item->title.empty()) b->setTitle(item->title);
    b->titleLabel()->setFont(Font::systemFont(17));
    b->setTitleColor(item->tintColor ? *item->tintColor : tintColor());
    b->setEnabled(item->enabled);
    b->setTag(item->tag);
    // The button holds its item weakly, so it doesn't keep the item alive, and a tap after the
    // item is gone does nothing.
    std::weak_ptr<BarButtonItem> weak = item;
    b->addTarget(
        [weak](Control&) {
            if (auto i = weak.lock(); i && i->action) i->action(*i);
        },
        kControlEventTouchUpInside);
    return b;
}

// Rebuilds the bar's contents from scratch, apart from the title label, which is made once and
// reused. The two items are read during the call and their pointers are not kept.
void NavigationBar::setItems(NavigationItem* top, NavigationItem* below, bool showBack,
                             std::function<void()> backAction) {
    // Old views leave before new ones are added. A custom view used by both the old and the new
    // items would otherwise be taken out again after being placed.
    for (auto& v : m_leftViews)
        v->removeFromSuperview();
    for (auto& v : m_rightViews)
        v->removeFromSuperview();
    m_leftViews.clear();
    m_rightViews.clear();
    m_itemButtons.clear();
    if (m_titleView) m_titleView->removeFromSuperview();
    m_titleView.reset();
    if (m_backButton) m_backButton->removeFromSuperview();
    m_backButton.reset();
    if (!m_titleLabel) {
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        addSubview(m_titleLabel);
    }
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setTextColor(titleColor);
    m_titleLabel->setText(top ? top->title : std::string());
    m_titleLabel->setHidden(!top || top->titleView);
    // With no top item the bar is left with just its hidden title label.
    if (!top) {
        setNeedsLayout();
        return;
    }
    if (top->titleView) {
        m_titleView = top->titleView;
        addSubview(m_titleView);
    }
    // Null items are skipped, a custom view goes in as it is, and other items get a button. The
    // order in out is the order in which layoutSubviews places them.
    auto place = [&](const std::vector<BarButtonItemPtr>& items, std::vector<ViewPtr>& out) {
        for (auto& item : items) {
            if (!item) continue;
            if (item->customView) {
                out.push_back(item->customView);
            } else {
                auto b = buttonFor(item);
                m_itemButtons.push_back(b);
                out.push_back(b);
            }
            addSubview(out.back());
        }
    };
    place(top->leftBarButtonItems, m_leftViews);
    // Any left item takes the place of the back button, even when a back button was asked for.
    if (top->leftBarButtonItems.empty() && showBack && !top->hidesBackButton) {
        // The title comes from the previous item's back item, else from its own title if that has
        // at most 24 bytes, else it is this default. The limit counts bytes, so in UTF-8 eight
        // Chinese characters of three bytes fit and a ninth brings the default back.
        std::string title = "返回";
        if (below && below->backBarButtonItem && !below->backBarButtonItem->title.empty())
            title = below->backBarButtonItem->title;
        else if (below && !below->title.empty() && below->title.size() <= 24)
            title = below->title;
        m_backButton = Button::create(ButtonType::System);
        m_backButton->setTitle(title);
        m_backButton->titleLabel()->setFont(Font::systemFont(17));
        if (backIndicatorImage) m_backButton->setImage(backIndicatorImage);
        m_backButton->addTarget(
            [backAction](Control&) {
                if (backAction) backAction();
            },
            kControlEventTouchUpInside);
        addSubview(m_backButton);
    }
    place(top->rightBarButtonItems, m_rightViews);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    double h = bounds().height(), w = bounds().width();
    // left and right are the edges of the free space and move inwards as views are placed. Each
    // view takes its width plus a gap of 4.
    double left = 8, right = w - 8;
    auto sizeOf = [](const ViewPtr& v) {
        Size s = v->sizeThatFits(v->bounds().size);
        // A button gets 8 points of extra width and at least 44 in all: one that needs 30 becomes
        // 44, one that needs 50 becomes 58.
        if (std::dynamic_pointer_cast<Button>(v)) s.width = std::max(s.width + 8, 44.0);
        return s;
    };
    if (m_backButton) {
        Size s = sizeOf(m_backButton);
        m_backButton->setFrame({left, (h - s.height) / 2, s.width, s.height});
        left += s.width + 4;
    }
    for (auto& v : m_leftViews) {
        // Custom views that are not buttons keep the size their owner gave them.
        Size s = std::dynamic_pointer_cast<Button>(v) ? sizeOf(v) : v->frame().size;
        v->setFrame({left, (h - s.height) / 2, s.width, s.height});
        left += s.width + 4;
    }
    // Right items are placed from the edge inwards, so the first in the list is the outermost.
    for (auto& v : m_rightViews) {
        Size s = std::dynamic_pointer_cast<Button>(v) ? sizeOf(v) : v->frame().size;
        right -= s.width;
        v->setFrame({right, (h - s.height) / 2, s.width, s.height});
        right -= 4;
    }
    // The title is centred on the bar when it fits between the items, else between them.
    double room = std::max(0.0, std::min(w / 2 - left, right - w / 2) * 2);
    // On a bar 375 wide with a 60-wide back button and no right items, left is 72 and right 367,
    // so room is min(115.5, 179.5) * 2 = 231. A title 200 wide is centred at x 87.5. One 260 wide
    // no longer fits centred, so it starts at 72.
    if (m_titleView) {
        Size s = m_titleView->frame().size;
        double tw = std::min(s.width, std::max(room, right - left));
        double x = tw <= room ? (w - tw) / 2 : left;
        m_titleView->setFrame({x, (h - s.height) / 2, tw, s.height});
    } else if (m_titleLabel) {
        Size s = m_titleLabel->font().measure(m_titleLabel->text());
        // The lower limit of 0 keeps the width from going negative when the items already fill the
        // bar.
        double tw = std::min(s.width, std::max(0.0, right - left));
        double x = tw <= room ? (w - tw) / 2 : left;
        m_titleLabel->setFrame({x, (h - s.height) / 2, tw, s.height});
    }
}

void NavigationBar::describeExtra(std::string& out) const {
    if (barTintColor) out += " barTint=" + barTintColor->hexString();
    if (m_titleLabel && !m_titleLabel->text().empty()) out += " title=\"" + m_titleLabel->text() + "\"";
}

// --- Controller ---

class NavigationContainerView : public View {
public:
    explicit NavigationContainerView(Rect frame) : View(frame) {}
    std::string typeName() const override { return "NavigationContainerView"; }
    // Runs on each layout pass of the container, so asking for layout on the controller's view is
    // enough to place the bar and the content again.
    void layoutSubviews() override {
        View::layoutSubviews();
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(viewController()))
            nav->layoutContent();
    }
    std::weak_ptr<NavigationController> owner;
};

NavigationController::NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create(ViewControllerPtr root) {
    // The root is pushed after make_shared has returned, because pushing calls shared_from_this,
    // which doesn't work inside a constructor.
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->pushViewController(root, Animated::No);
    return nav;
}

void NavigationController::loadView() {
    auto container = std::make_shared<NavigationContainerView>(Screen::mainScreen().bounds());
    container->setBackgroundColor(Color::whiteColor());
    setView(container);
    container->addSubview(navigationBar());
    // Index 0 puts the content behind the bar added just before. Controllers pushed before the
    // view was loaded get their place here.
    if (auto top = topViewController()) container->insertSubview(top->view(), 0);
    updateBar();
    container->addGestureRecognizer(interactivePopGestureRecognizer());
}

// The bar is made on first use, so it can be set up before the view is loaded, and loadView then
// adds that same bar.
std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!m_bar) m_bar = std::make_shared<NavigationBar>();
    return m_bar;
}

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!m_popGesture) {
        auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>();
        edge->edges = RectEdge::Left;
        // The controller owns the recognizer and the recognizer owns this handler, so a strong
        // pointer here would keep all of them alive for good.
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        edge->addTarget([weak](GestureRecognizer& g) {
            auto nav = weak.lock();
            // The swipe is judged once, when it ends, and does nothing while just the root is on
            // the stack.
            if (!nav || g.state() != GestureState::Ended || nav->m_stack.size() < 2) return;
            auto& pan = static_cast<PanGestureRecognizer&>(g);
            auto v = nav->view();
            // Either distance or speed is enough: past half the width, 187.5 on a view 375 wide,
            // or faster than 300 to the right.
            if (pan.translationInView(v.get()).x > v->bounds().width() / 2 ||
                pan.velocityInView(v.get()).x > 300)
                nav->popViewController(Animated::Yes);
        });
        m_popGesture = edge;
    }
    return m_popGesture;
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto p = presentedViewController()) return p;
    return top;
}

void NavigationController::pushViewController(const ViewControllerPtr& vc, Animated animated) {
    // Null, the controller itself, one already on the stack and one with a parent are all ignored
    // without a callback.
    if (!vc || vc.get() == this) return;
    if (std::find(m_stack.begin(), m_stack.end(), vc) != m_stack.end()) return;
    if (vc->parentViewController()) return; // already inside another container
    // The old top must be read before the stack grows, as show needs both ends of the change.
    auto old = topViewController();
    addChildViewController(vc);
    m_stack.push_back(vc);
    vc->didMoveToParentViewController(shared_from_this());
    show(vc, old, isAnimated(animated), {});
}

ViewControllerPtr NavigationController::popViewController(Animated animated) {
    if (m_stack.size() < 2) return nullptr;
    // The local pointer keeps the controller alive through show, where it is both the outgoing one
    // and the one to detach. The root can't be popped; the call returns null instead.
    auto popped = m_stack.back();
    m_stack.pop_back();
    show(m_stack.back(), popped, isAnimated(animated), {popped});
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(Animated animated) {
    if (m_stack.size() < 2) return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& vc,
                                                                         Animated animated) {
    auto it = std::find(m_stack.begin(), m_stack.end(), vc);
    // An unknown controller, or one already on top, changes nothing and gives an empty list.
    if (it == m_stack.end() || it + 1 == m_stack.end()) return {};
    // Popping A, B, C, D to B returns C, D in stack order. They are copied before the erase, which
    // would otherwise drop them.
    std::vector<ViewControllerPtr> removed(it + 1, m_stack.end());
    auto old = m_stack.back();
    // vc may refer to an element of m_stack, as it does from popToRootViewController. Erasing just
    // what follows it leaves that reference valid for show.
    m_stack.erase(it + 1, m_stack.end());
    show(vc, old, isAnimated(animated), removed);
    return removed;
}

// With A, B, C on the stack, a list of A, D, D, B is cleaned to A, D, B. D is adopted, C is
// removed, and show goes from C to B. An empty list leaves no top controller.
void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, Animated animated) {
    std::vector<ViewControllerPtr> clean;
    for (auto& c : controllers)
        if (c && c.get() != this && std::find(clean.begin(), clean.end(), c) == clean.end())
            clean.push_back(c);
    auto old = topViewController();
    std::vector<ViewControllerPtr> removed;
    for (auto& c : m_stack)
        if (std::find(clean.begin(), clean.end(), c) == clean.end()) removed.push_back(c);
    for (auto& c : clean)
        if (c->parentViewController().get() != this) {
            // Unlike a push, this takes a controller out of another container instead of ignoring
            // it.
            if (c->parentViewController()) c->removeFromParentViewController();
            addChildViewController(c);
            c->didMoveToParentViewController(shared_from_this());
        }
    m_stack = clean;
    show(topViewController(), old, isAnimated(animated), removed);
}

void NavigationController::show(const ViewControllerPtr& incoming, const ViewControllerPtr& outgoing,
                                bool animated, const std::vector<ViewControllerPtr>& removed) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    bool visible = isVisible();
    // The top stays the same when just the controllers under it change, as from A, B, C to A, C.
    // No appearance or delegate callbacks are sent, but the bar is refreshed because the back
    // title may now come from A.
    if (incoming == outgoing) {
        for (auto& r : removed) {
            if (r->isViewLoaded()) r->view()->removeFromSuperview();
            r->removeFromParentViewController();
        }
        updateBar();
        return;
    }
    // If this controller is neither visible nor loaded, the incoming view stays unloaded until
    // loadView asks for it.
    if (incoming && (visible || isViewLoaded()))
        incoming->view(); // loads before the callbacks, as on the phone
    if (auto d = delegate.lock(); d && incoming) d->willShowViewController(*this, incoming, animated);
    // visible was read once at the start and is captured for the delayed block too, so each begin
    // call gets its matching end call even if visibility changes in between.
    if (visible && outgoing) outgoing->beginAppearanceTransition(false, animated);
    if (visible && incoming) incoming->beginAppearanceTransition(true, animated);
    if (isViewLoaded()) {
        // The superview check leaves alone a view that has meanwhile been moved somewhere else.
        if (outgoing && outgoing->isViewLoaded() && outgoing->view()->superview() == view())
            outgoing->view()->removeFromSuperview();
        // The content goes under the backdrop once layoutContent has made one, and directly under
        // the bar before that. Either way both stay in front of it.
        if (incoming)
            view()->insertSubviewBelow(incoming->view(),
                                       m_backdrop ? ViewPtr(m_backdrop) : ViewPtr(navigationBar()));
        view()->setNeedsLayout();
    }
    for (auto& r : removed) {
        if (r->isViewLoaded() && r->view()->superview() == view()) r->view()->removeFromSuperview();
        // Each removed controller hears that its parent is going before the link is cut.
        r->willMoveToParentViewController(nullptr);
        r->removeFromParentViewController();
    }
    // Comes after the stack change, so the titles and the back button match the new top.
    updateBar();
    if (auto tab = tabBarController()) tab->layoutContent();
    std::weak_ptr<NavigationController> weak = self;
    std::weak_ptr<ViewController> in = incoming, out = outgoing;
    // The views are already swapped by now; animated decides how long the end callbacks wait and
    // what the callbacks are told. The weak pointers let a popped controller go during the wait,
    // and its end call is then skipped.
    runOnMainAfter(animated ? kTransitionDuration : 0, [weak, in, out, visible, animated] {
        auto nav = weak.lock();
        if (!nav) return;
        if (visible) {
            if (auto o = out.lock()) o->endAppearanceTransition();
            if (auto i = in.lock()) i->endAppearanceTransition();
        }
        if (auto d = nav->delegate.lock())
            if (auto i = in.lock()) d->didShowViewController(*nav, i, animated);
    });
}

void NavigationController::updateBar() {
    auto top = topViewController();
    // The item under the top one supplies the back title. For A, B that is A's item, and a lone
    // root has none.
    NavigationItem* below = m_stack.size() >= 2 ? &m_stack[m_stack.size() - 2]->navigationItem() : nullptr;
    std::weak_ptr<NavigationController> weak =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    // The hook is stored in an item that belongs to a controller on the stack, so it holds this
    // controller weakly to avoid a cycle.
    if (top)
        top->navigationItem().onChange = [weak] {
            if (auto nav = weak.lock()) nav->updateBar();
        };
    navigationBar()->setItems(top ? &top->navigationItem() : nullptr, below, m_stack.size() >= 2, [weak] {
        if (auto nav = weak.lock()) nav->popViewController(Animated::Yes);
    });
}

void NavigationController::setNavigationBarHidden(bool hidden, Animated) {
    if (hidden == m_barHidden) return;
    m_barHidden = hidden;
    navigationBar()->setHidden(hidden);
    // The content has to be placed again, because its top edge or inset depends on whether the bar
    // shows.
    if (isViewLoaded()) view()->setNeedsLayout();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    auto v = view();
    Rect b = v->bounds();
    auto w = v->window();
    double top = 0;
    if (w) {
        // The window's top inset counts just when this view reaches the window's top edge. A
        // container that starts lower down puts its bar at 0.
        top = v->convertRectTo(v->bounds(), nullptr).minY() <= 0 ? w->safeAreaInsetsOfWindow().top : 0;
    }
    auto bar = navigationBar();
    bar->setFrame({0, top, b.width(), kBarHeight});
    // Made at the first layout and placed directly under the bar. It fills the strip above the
    // bar, so with an inset of 20 it covers 0 to 20 and the bar starts at 20.
    if (!m_backdrop) {
        m_backdrop = std::make_shared<NavigationBarBackdrop>(bar);
        v->insertSubviewBelow(m_backdrop, bar);
    }
    m_backdrop->setFrame({0, 0, b.width(), top});
    m_backdrop->setHidden(m_barHidden || top <= 0);
    // A hidden bar counts for nothing, so the content then fills the view with no top inset from
    // here.
    double barBottom = m_barHidden ? 0 : top + kBarHeight;
    if (auto c = topViewController(); c && c->isViewLoaded()) {
        auto cv = c->view();
        // Under an opaque bar the content is made shorter and its inset cleared. Otherwise it
        // fills the view and gets barBottom as an inset, so it can run behind the bar.
        if (!m_barHidden && !bar->translucent) {
            cv->setFrame({0, barBottom, b.width(), b.height() - barBottom});
            cv->setContainerSafeAreaInsets({});
        } else {
            cv->setFrame(b);
            cv->setContainerSafeAreaInsets({barBottom, 0, 0, 0});
        }
    }
}

// Controllers lower in the stack are left out, since their views are not on show.
std::vector<ViewControllerPtr> NavigationController::childrenForAppearance() const {
    if (auto top = topViewController()) return {top};
    return {};
}

bool NavigationController::prefersStatusBarHidden() const {
    // This and the following overrides let the top controller decide, and fall back to the base
    // class when the stack is empty.
    auto t = topViewController();
    return t ? t->prefersStatusBarHidden() : ViewController::prefersStatusBarHidden();
}
StatusBarStyle NavigationController::preferredStatusBarStyle() const {
    auto t = topViewController();
    return t ? t->preferredStatusBarStyle() : ViewController::preferredStatusBarStyle();
}
bool NavigationController::shouldAutorotate() const {
    auto t = topViewController();
    return t ? t->shouldAutorotate() : ViewController::shouldAutorotate();
}
OrientationMask NavigationController::supportedInterfaceOrientations() const {
    auto t = topViewController();
    return t ? t->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}
InterfaceOrientation NavigationController::preferredInterfaceOrientationForPresentation() const {
    auto t = topViewController();
    return t ? t->preferredInterfaceOrientationForPresentation()
             : ViewController::preferredInterfaceOrientationForPresentation();
}

} // namespace portico::ui
