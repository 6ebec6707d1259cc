/*
 * Keeps one window's controllers, layout and touches in step. Swapping the root or showing the
 * window drives the controllers' appearance callbacks, ending them on the next main-queue turn.
 * Display requests collapse into one queued task that lays the tree out and then tells the host.
 * Touches enter through sendTouches, which hit-tests new ones and keeps a record per identifier;
 * deliver then offers them to the recognisers before the views and drops the record once the touch
 * ends.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <set>

namespace portico::ui {

Window::Window() : View(Screen::mainScreen().bounds()) {}
Window::Window(Rect frame) : View(frame) {}
Window::~Window() = default;

// Setting the current root again does nothing. The old root gets its whole disappearance within
// this call, while the new one finishes appearing a turn later. A null vc leaves the window
// without a root.
void Window::setRootViewController(const ViewControllerPtr& vc) {
    if (vc == m_rootViewController) return;
    auto old = m_rootViewController;
    bool visible = isKeyWindow() && !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        // The superview check leaves the old view alone if another parent has taken it in the
        // meantime.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    m_rootViewController = vc;
    if (vc) {
        auto v = vc->view();
        v->setFrame(bounds());
        // Index 0 puts the root view beneath presented views that are already in the window.
        insertSubview(v, 0);
        if (visible) {
            vc->beginAppearanceTransition(true, false);
            // The weak pointer lets a controller released before the next turn go without its
            // closing callback.
            std::weak_ptr<ViewController> weak = vc;
            runOnMainAfter(0, [weak] {
                if (auto c = weak.lock()) c->endAppearanceTransition();
            });
        }
    }
    setNeedsLayout();
}

void Window::setWindowLevel(double level) {
    m_windowLevel = level;
    setNeedsDisplay();
}

// Needs a window already owned by a shared_ptr: shared_from_this throws without one, so this can't
// run from a constructor.
void Window::makeKeyWindow() {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::sharedApplication().addWindowInternal(self);
    Application::sharedApplication().setKeyWindowInternal(self);
}

void Window::makeKeyAndVisible() {
    // Read before the two calls below, which change what it tests. A second call on a visible key
    // window therefore doesn't start the root's appearance again.
    bool wasVisible = isKeyWindow() && !isHidden();
    setHidden(false);
    makeKeyWindow();
    if (!wasVisible && m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        std::weak_ptr<ViewController> weak = m_rootViewController;
        runOnMainAfter(0, [weak] {
            if (auto c = weak.lock()) c->endAppearanceTransition();
        });
    }
    scheduleDisplay();
}

bool Window::isKeyWindow() const {
    return Application::sharedApplication().keyWindow().get() == this;
}

ViewControllerPtr Window::topViewController() const {
    auto vc = m_rootViewController;
    while (vc && vc->presentedViewController())
        vc = vc->presentedViewController();
    return vc;
}

// Starts from the screen's insets and, on a screen without a notch, makes the top depend on the
// status bar: at least its height when shown, zero when hidden.
EdgeInsets Window::safeAreaInsetsOfWindow() const {
    const Screen& screen = Screen::mainScreen();
    Rect f = frame();
    Rect s = screen.bounds();
    EdgeInsets in = screen.safeAreaInsets();
    if (!Application::sharedApplication().effectiveStatusBarHidden() && !screen.hasNotch())
        in.top = std::max(in.top, screen.statusBarHeight());
    else if (!screen.hasNotch())
        in.top = 0;
    // Only the parts of the screen's insets the window covers count.
    EdgeInsets out;
    // Each edge loses the gap between window and screen. With a top inset of 20, a window starting
    // 5 below the screen's top gets 15, and one starting 50 below gets 0 rather than -30.
    out.top = std::max(0.0, in.top - (f.minY() - s.minY()));
    out.left = std::max(0.0, in.left - (f.minX() - s.minX()));
    out.bottom = std::max(0.0, in.bottom - (s.maxY() - f.maxY()));
    out.right = std::max(0.0, in.right - (s.maxX() - f.maxX()));
    return out;
}

void Window::scheduleDisplay() {
    if (m_displayPending) return;
    m_displayPending = true;
    std::weak_ptr<View> weak = weak_from_this();
    // No shared_ptr owns the window, as during construction. The flag is cleared again so that a
    // later call can still queue the task.
    if (weak.expired()) {
        m_displayPending = false;
        return;
    }
    fnd::Scheduler::main().async([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        self->layoutIfNeeded();
        // Cleared after layout and before the handler: requests made during the layout pass are
        // absorbed into this turn, while those made by the handler queue another.
        self->m_displayPending = false;
        if (self->m_displayHandler) self->m_displayHandler();
    });
}

void Window::takePicture(std::function<void(ImagePtr)> done) {
    std::weak_ptr<View> weak = weak_from_this();
    // Serves both paths: a null picture, from the host or from the queued call below, falls back
    // to the Painter. If the window has gone by then, done gets nullptr.
    auto shown = [weak, done = std::move(done)](ImagePtr picture) {
        if (picture) return done(std::move(picture));
        auto self = std::static_pointer_cast<Window>(weak.lock());
        done(self ? Painter::snapshot(*self) : nullptr);
    };
    if (m_pictureHandler) return m_pictureHandler(std::move(shown));
    fnd::Scheduler::main().async([shown] { shown(nullptr); });
}

void Window::screenDidChange() {
    setFrame(Screen::mainScreen().bounds());
    setNeedsLayoutEverywhere();
    layoutIfNeeded();
}

// Walks down from the window itself, so views whose own frame stays the same are marked as well.
void Window::setNeedsLayoutEverywhere() {
    std::function<void(View&)> mark = [&](View& v) {
        v.setNeedsLayout();
        for (auto& s : v.subviews())
            mark(*s);
    };
    mark(*this);
}

void Window::layoutSubviews() {
    View::layoutSubviews();
    // The root view and every presented view fill the window.
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->setFrame(bounds());
    for (auto& weak : m_presentedViews)
        if (auto vc = weak.lock(); vc && vc->isViewLoaded()) vc->view()->setFrame(bounds());
}

void Window::showPresentedView(const ViewControllerPtr& vc) {
    auto v = vc->view();
    v->setFrame(bounds());
    addSubview(v);
    m_presentedViews.push_back(vc);
    setNeedsLayout();
}

void Window::hidePresentedView(const ViewControllerPtr& vc) {
    // Also drops entries whose controller has died, as the list holds weak pointers only.
    std::erase_if(m_presentedViews, [&](auto& w) { return w.expired() || w.lock() == vc; });
    if (vc->isViewLoaded() && vc->view()->superview().get() == this) vc->view()->removeFromSuperview();
}

// --- Touches ---

namespace {
// Collects from the hit view up to the root, so the nearest recognisers come first. Disabled ones
// and those whose delegate refuses the touch are left out for the touch's whole life, since this
// runs only when it begins.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(const ViewPtr& hit, const Touch& touch) {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    // A control's own tracking wins over single taps of its ancestors, as on the phone.
    auto control = std::dynamic_pointer_cast<Control>(hit);
    bool controlTracks = control && control->isEnabled();
    for (auto v = hit; v; v = v->superview()) {
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled()) continue;
            // Only ancestors' recognisers are skipped; the control's own stay, and so do
            // ancestors' double taps or two-finger taps.
            if (controlTracks && v != hit) {
                auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
                if (tap && tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1) continue;
            }
            if (auto d = g->delegate(); d && !d->shouldReceiveTouch(*g, touch)) continue;
            out.push_back(g);
        }
    }
    return out;
}
} // namespace

void Window::sendTouch(int identifier, TouchPhase phase, Point windowPoint) {
    Touch t;
    t.identifier = identifier;
    t.phase = phase;
    t.windowLocation = windowPoint;
    sendTouches({t});
}

void Window::tap(Point p) {
    sendTouch(0, TouchPhase::Began, p);
    sendTouch(0, TouchPhase::Ended, p);
}

// Delivers a mixed set grouped by phase, not in the caller's order: given an Ended for touch 0 and
// a Began for touch 1, touch 1 begins first.
void Window::sendTouches(Touches touches) {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // Hit-testing reads frames, so pending layout has to be settled first.
    layoutIfNeeded();
    double now = fnd::Scheduler::main().now();
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                             TouchPhase::Cancelled}) {
        Touches batch;
        for (auto& t : touches) {
            if (t.phase != phase) continue;
            Touch touch = t;
            if (touch.timestamp == 0) touch.timestamp = now;
            touch.window = self;
            if (phase == TouchPhase::Began) {
                if (m_touches.count(touch.identifier)) continue; // already down
                auto hit = hitTest(touch.windowLocation);
                // A touch that hits nothing gets no record, so its later phases are ignored too.
                if (!hit) continue;
                touch.view = hit;
                touch.previousWindowLocation = touch.windowLocation;
                TouchRecord rec;
                rec.touch = touch;
                rec.view = hit;
                for (auto& g : recognizersFor(hit, touch))
                    rec.recognizers.push_back(g);
                m_touches[touch.identifier] = rec;
            } else {
                auto it = m_touches.find(touch.identifier);
                if (it == m_touches.end()) continue;
                touch.view = it->second.view;
                // Taken from the record before it is overwritten below. A touch going from (10,
                // 10) to (10, 30) reports (10, 10) as its previous location. The view stays the
                // one first hit, even when the touch leaves it.
                touch.previousWindowLocation = it->second.touch.windowLocation;
                touch.tapCount = it->second.touch.tapCount;
                it->second.touch = touch;
            }
            batch.push_back(touch);
        }
        if (!batch.empty()) deliver(batch, phase);
    }
}

void Window::deliver(const Touches& batch, TouchPhase phase) {
    // Every recogniser of the touches currently down shares them as peers.
    std::vector<std::shared_ptr<GestureRecognizer>> all;
    // The strong pointers in this list keep the recognisers alive through the callbacks, and the
    // search keeps one that follows two touches from being listed twice.
    for (auto& [id, rec] : m_touches)
        for (auto& w : rec.recognizers)
            if (auto g = w.lock(); g && std::find(all.begin(), all.end(), g) == all.end()) all.push_back(g);
    std::vector<std::weak_ptr<GestureRecognizer>> peers(all.begin(), all.end());
    for (auto& g : all)
        g->setPeersInternal(peers);

    // Recognisers first, each with the touches that belong to it.
    for (auto& g : all) {
        Touches mine;
        for (auto& t : batch) {
            auto& rec = m_touches[t.identifier];
            for (auto& w : rec.recognizers)
                if (w.lock() == g) mine.push_back(t);
        }
        if (mine.empty()) continue;
        switch (phase) {
        case TouchPhase::Began:
            g->touchesBegan(mine);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            g->touchesMoved(mine);
            break;
        case TouchPhase::Ended:
            g->touchesEnded(mine);
            break;
        case TouchPhase::Cancelled:
            g->touchesCancelled(mine);
            break;
        }
    }

    // Then the views, unless a recogniser that cancels touches has taken them.
    for (auto& t : batch) {
        // Recognisers have already handled the batch, so their states here include this very
        // event. A recogniser that cancels touches and reaches Ended on touch-up makes the view
        // see Began and then Cancelled, never Ended.
        auto it = m_touches.find(t.identifier);
        if (it == m_touches.end()) continue;
        TouchRecord& rec = it->second;
        auto view = rec.view.lock();
        bool taken = false;
        for (auto& w : rec.recognizers) {
            auto g = w.lock();
            if (!g || !g->cancelsTouchesInView()) continue;
            auto s = g->state();
            if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended)
                taken = true;
        }
        if (view && !rec.viewCancelled) {
            if (taken && phase != TouchPhase::Began) {
                // Set before the call, and from then on the view hears nothing more of this touch.
                rec.viewCancelled = true;
                Touch c = t;
                c.phase = TouchPhase::Cancelled;
                view->touchesCancelled({c});
            } else if (!taken || phase != TouchPhase::Began) {
                switch (phase) {
                case TouchPhase::Began:
                    view->touchesBegan({t});
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    view->touchesMoved({t});
                    break;
                case TouchPhase::Ended:
                    view->touchesEnded({t});
                    break;
                case TouchPhase::Cancelled:
                    view->touchesCancelled({t});
                    break;
                }
            } else {
                // Taken at the very start: the view never saw a Began, so it gets no Cancelled
                // either.
                rec.viewCancelled = true;
            }
        }
    }

    // Records go only after both loops above have used them; the identifier is then free for a new
    // touch.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto& t : batch)
            m_touches.erase(t.identifier);
        for (auto& g : all)
            g->resetIfFinished();
    }
}

} // namespace portico::ui
