/*
 * Loads a controller's view on first use, keeps the parent/child tree, and drives appearance hooks
 * and modal presentation. Presenting and dismissing share one path: the links between the two
 * controllers are updated, the window shows or hides the view, a begin call starts the appearance
 * change, and a delayed main-queue task ends it and runs the completion. Begin and end work on one
 * appearance state per controller and pass down to children whose views sit inside the parent's.
 * Controllers must be owned by a shared_ptr before their view is loaded or children are added,
 * because these steps call shared_from_this().
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace portico::ui {

// Zero and negative delays also go through the scheduler, so unanimated transitions finish by the
// same route as animated ones.
void runOnMainAfter(double seconds, std::function<void()> task) {
    if (seconds <= 0)
        fnd::Scheduler::main().async(std::move(task));
    else
        fnd::Scheduler::main().after(seconds, std::move(task));
}

// One observer serves all controllers, and assigning through the reference replaces it. It gets
// true on presenting and false on dismissing, after the begin calls and before the delayed end. An
// empty function is skipped.
std::function<void(const std::shared_ptr<ViewController>&, bool)>& ViewController::presentationObserver() {
    static std::function<void(const std::shared_ptr<ViewController>&, bool)> observer;
    return observer;
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

ViewPtr ViewController::view() {
    if (!m_view && !m_loading) {
        // Guards against recursion: if loadView() asks for view(), it gets the still empty pointer
        // instead of starting a second load.
        m_loading = true;
        loadView();
        // Covers a loadView() override that sets no view.
        if (!m_view) setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        m_loading = false;
        // Runs once m_view is set, so the hook can call view() and get the loaded view.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(const ViewPtr& view) {
    // The old view must lose its link first, or it would still name this controller as its owner.
    // The link is weak, so view and controller don't keep each other alive.
    if (m_view) m_view->setViewControllerInternal(nullptr);
    m_view = view;
    if (m_view) m_view->setViewControllerInternal(shared_from_this());
}

void ViewController::loadView() {
    setView(std::make_shared<View>(Screen::mainScreen().bounds()));
}

void ViewController::setTitle(const std::string& title) {
    m_title = title;
    navigationItem().title = title;
    navigationItem().changed();
}

NavigationItem& ViewController::navigationItem() {
    if (!m_navigationItem) m_navigationItem = std::make_unique<NavigationItem>();
    return *m_navigationItem;
}

TabBarItem& ViewController::tabBarItem() {
    if (!m_tabBarItem) {
        m_tabBarItem = std::make_unique<TabBarItem>();
        // The title is copied when the item is first made; setTitle() itself writes only to the
        // navigation item.
        m_tabBarItem->title = m_title;
    }
    return *m_tabBarItem;
}

// --- Containment ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    // Keeps a child in one parent's list at a time.
    if (child->parentViewController()) child->removeFromParentViewController();
    // The hook runs before the link is made, so the child has no parent yet when it is called.
    child->willMoveToParentViewController(shared_from_this());
    m_children.push_back(child);
    child->m_parent = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last strong reference; this one keeps the object alive
    // through the erase and the hook.
    auto self = shared_from_this();
    std::erase(parent->m_children, self);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

// The search starts at the parent, so a navigation controller does not find itself, and the
// nearest enclosing one wins.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

// --- Appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated begin in the same direction stops here, for the children too. The opposite
        // direction is accepted mid-transition: Disappearing turns into Appearing.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared) return;
        // Loads the view first, so viewDidLoad() precedes viewWillAppear() and the child check
        // below has a view to test against.
        view();
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared) return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& c : childrenForAppearance())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(false);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(false);
    } else {
        // Absorbs surplus end calls. If a dismissal interrupts a presentation, two end tasks are
        // pending: the first moves Disappearing to Disappeared, the second finds nothing to do.
        return;
    }
    for (auto& c : childrenForAppearance())
        c->endAppearanceTransition();
}

// Returns a list of strong references, so a hook may change m_children while the caller loops.
std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    // Children whose views are in this controller's view follow it, as the phone forwards them.
    std::vector<std::shared_ptr<ViewController>> out;
    if (!m_view) return out;
    for (auto& c : m_children)
        if (c->isViewLoaded() && c->m_view->isDescendantOf(m_view.get())) out.push_back(c);
    return out;
}

// --- Presentation ---

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, Animated animated,
                                           Completion completion) {
    // A refused request returns without running the completion. A contained child is refused as
    // well, since its parent already shows it.
    if (!vc || vc.get() == this || vc->presentingViewController() || vc->parentViewController()) {
        log::warn("ui", "present: the controller is already shown elsewhere");
        return;
    }
    // The presentation context is the outermost container of this controller.
    auto presenter = shared_from_this();
    // Only the outermost container records a presentation, so siblings in one container share a
    // single slot.
    while (auto p = presenter->parentViewController())
        presenter = p;
    if (presenter->m_presented) {
        log::warn("ui", "present: the controller is already presenting another; ignored");
        return;
    }
    presenter->presentOnTop(vc, isAnimated(animated), std::move(completion));
}

void ViewController::presentOnTop(const std::shared_ptr<ViewController>& vc, bool animated,
                                  Completion completion) {
    auto self = shared_from_this();
    // The links are set before vc->view(), so viewDidLoad() can already see the presenter.
    m_presented = vc;
    vc->m_presenting = self;
    vc->m_beingPresented = true;
    vc->view();
    // These two styles count as covering the presenter, which then goes through disappearance;
    // with other styles it stays as it was.
    bool fullScreen = vc->modalPresentationStyle == ModalPresentationStyle::FullScreen ||
                      vc->modalPresentationStyle == ModalPresentationStyle::PageSheet;
    std::shared_ptr<Window> window = m_view ? m_view->window() : nullptr;
    // Used when the presenter's view is not loaded or is in no window.
    if (!window) window = Application::sharedApplication().keyWindow();
    if (window) window->showPresentedView(vc);
    vc->beginAppearanceTransition(true, animated);
    if (fullScreen) beginAppearanceTransition(false, animated);
    if (auto& obs = presentationObserver()) obs(vc, true);
    Application::sharedApplication().attemptRotationToDeviceOrientation();
    std::weak_ptr<ViewController> weakVc = vc, weakSelf = self;
    // Weak captures keep a pending task from prolonging either controller's life; the completion
    // runs even if both are gone.
    runOnMainAfter(animated ? kTransitionDuration : 0, [weakVc, weakSelf, fullScreen, completion] {
        if (auto v = weakVc.lock()) {
            v->m_beingPresented = false;
            v->endAppearanceTransition();
        }
        if (auto s = weakSelf.lock(); s && fullScreen) s->endAppearanceTransition();
        if (completion) completion();
    });
}

void ViewController::dismissViewController(Animated animated, Completion completion) {
    // The controller that presents (this one, or the one that presented this or an ancestor).
    auto self = shared_from_this();
    // At each level a controller's own presentation is tried before the one that brought it up. If
    // A presents container N holding B, calling this on B finds nothing there, moves to N, and A
    // dismisses N. With no presentation found, the completion is not run.
    for (auto c = self; c; c = c->parentViewController()) {
        if (c->m_presented) {
            c->dismissPresented(isAnimated(animated), std::move(completion));
            return;
        }
        if (auto p = c->presentingViewController()) {
            p->dismissPresented(isAnimated(animated), std::move(completion));
            return;
        }
    }
}

void ViewController::dismissPresented(bool animated, Completion completion) {
    // This strong copy keeps the dismissed controller alive after m_presented is reset; the
    // delayed task takes it over until its end call.
    auto vc = m_presented;
    if (!vc) return;
    auto self = shared_from_this();
    // Whatever the dismissed controller presents goes with it.
    if (vc->m_presented) vc->dismissPresented(false, {});
    bool fullScreen = vc->modalPresentationStyle == ModalPresentationStyle::FullScreen ||
                      vc->modalPresentationStyle == ModalPresentationStyle::PageSheet;
    // The will-hooks run while the view is still in place, before it is taken out below.
    vc->beginAppearanceTransition(false, animated);
    if (fullScreen) beginAppearanceTransition(true, animated);
    if (auto w = vc->isViewLoaded() ? vc->m_view->window() : nullptr)
        w->hidePresentedView(vc);
    else if (vc->isViewLoaded())
        vc->m_view->removeFromSuperview();
    // Cleared before the observer and the rotation update, so both see the presentation as over,
    // even while the transition is still running.
    m_presented.reset();
    vc->m_presenting.reset();
    vc->m_beingPresented = false;
    if (auto& obs = presentationObserver()) obs(vc, false);
    Application::sharedApplication().attemptRotationToDeviceOrientation();
    std::weak_ptr<ViewController> weakSelf = self;
    runOnMainAfter(animated ? kTransitionDuration : 0, [vc, weakSelf, fullScreen, completion] {
        vc->endAppearanceTransition();
        if (auto s = weakSelf.lock(); s && fullScreen) s->endAppearanceTransition();
        if (completion) completion();
    });
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    // Reads m_view directly, so asking for an update does not load a view.
    if (m_view)
        if (auto w = m_view->window()) w->scheduleDisplay();
}

namespace {
// Shared by all controllers and built on first use.
ViewController::RotationRules& defaultRotationRules() {
    static ViewController::RotationRules rules;
    return rules;
}
} // namespace

// Replaces all three rules together; a rule left empty falls back to the built-in answer in its
// getter below.
void ViewController::setDefaultRotationRules(RotationRules rules) {
    defaultRotationRules() = std::move(rules);
}

bool ViewController::shouldAutorotate() const {
    const auto& rules = defaultRotationRules();
    return rules.shouldAutorotate ? rules.shouldAutorotate() : true;
}

OrientationMask ViewController::supportedInterfaceOrientations() const {
    const auto& rules = defaultRotationRules();
    return rules.supportedInterfaceOrientations ? rules.supportedInterfaceOrientations()
                                                : kOrientationMaskAllButUpsideDown;
}

InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
    const auto& rules = defaultRotationRules();
    return rules.preferredInterfaceOrientationForPresentation
               ? rules.preferredInterfaceOrientationForPresentation()
               : InterfaceOrientation::Portrait;
}

} // namespace portico::ui
