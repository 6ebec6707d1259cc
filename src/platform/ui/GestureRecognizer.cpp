/*
 * Recognises taps, pans, long presses, swipes and pinches from raw touches by running a small
 * state machine per recogniser. The touches* entry points update the tracked touches and then call
 * the subclass hook (began, moved, ended, cancelled), which judges the movement and asks for a new
 * state through transition(). That method settles conflicts with peers, the failure requirement
 * and the delegate, and then calls the targets. A finished recogniser ignores further input until
 * resetIfFinished() finds no touches left and returns it to Possible. Recognisers must be owned by
 * a shared_ptr, since most entry points call shared_from_this().
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace portico::ui {

namespace {
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The mean position in window coordinates; without touches it is (0, 0), which avoids a division
// by zero.
Point centroid(const std::vector<Touch>& touches) {
    Point c;
    if (touches.empty()) return c;
    for (auto& t : touches) {
        c.x += t.windowLocation.x;
        c.y += t.windowLocation.y;
    }
    c.x /= static_cast<double>(touches.size());
    c.y /= static_cast<double>(touches.size());
    return c;
}

// A window-space vector in a view's coordinate system.
Point vectorInView(Point v, const View* view) {
    // Mapping the zero vector as well and subtracting it removes the view's offset and leaves only
    // scale and rotation. For a view placed 100 down, (5, 0) maps to (5, -100) and zero to (0,
    // -100), so the result is (5, 0).
    if (!view) return v;
    Point a = view->convertPointFrom({0, 0}, nullptr);
    Point b = view->convertPointFrom(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
} // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    addTarget(std::move(action));
}

void GestureRecognizer::addTarget(Action action, std::string key) {
    if (action) m_targets.emplace_back(std::move(key), std::move(action));
}

void GestureRecognizer::removeTarget(const std::string& key) {
    std::erase_if(m_targets, [&](auto& t) { return t.first == key; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (!enabled) {
        // Only a running gesture reports Cancelled. This comes before the touches are cleared, so
        // targets can still read the location.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            transition(GestureState::Cancelled);
        cancelTimer();
        m_touches.clear();
        m_state = GestureState::Possible;
        reset();
    }
}

std::shared_ptr<View> GestureRecognizer::view() const {
    // m_view is a raw pointer; going through the weak pointer gives the caller ownership, or null
    // if no shared_ptr holds the view.
    return m_view ? m_view->weak_from_this().lock() : nullptr;
}

void GestureRecognizer::setViewInternal(View* view) {
    m_view = view;
    // Detaching is silent: pending work is dropped and no target hears of a cancellation.
    if (!view) {
        cancelTimer();
        m_touches.clear();
        m_state = GestureState::Possible;
    }
}

Point GestureRecognizer::locationInView(const View* v) const {
    Point c = centroid(m_touches);
    return v ? v->convertPointFrom(c, nullptr) : c;
}

// With removeEnded set, nothing is removed: known touches are updated and unknown ones ignored.
// Without it, unknown touches are added too. The timestamp only moves forward, even when a batch
// arrives with older values.
void GestureRecognizer::updateTouches(const Touches& touches, bool removeEnded) {
    for (auto& t : touches) {
        auto it = std::find_if(m_touches.begin(), m_touches.end(),
                               [&](const Touch& o) { return o.identifier == t.identifier; });
        if (removeEnded) {
            if (it != m_touches.end()) *it = t;
        } else if (it == m_touches.end()) {
            m_touches.push_back(t);
        } else {
            *it = t;
        }
        m_lastTimestamp = std::max(m_lastTimestamp, t.timestamp);
    }
}

static bool finished(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

void GestureRecognizer::touchesBegan(const Touches& touches) {
    // A finger that lands after the gesture finished is not tracked, and its later moves do not
    // add it either.
    if (!m_enabled || finished(m_state)) return;
    // A target called further down may drop the last outside reference; this one keeps the object
    // alive until the method returns. The other entry points do the same.
    auto self = shared_from_this();
    updateTouches(touches, false);
    began(touches);
}

void GestureRecognizer::touchesMoved(const Touches& touches) {
    if (!m_enabled || finished(m_state)) {
        updateTouches(touches, true);
        return;
    }
    auto self = shared_from_this();
    updateTouches(touches, true);
    moved(touches);
}

// The lifted touches stay in m_touches while the hook runs and are erased afterwards. Hooks can
// therefore still take a centroid, and can compare activeTouches() with the batch to see whether
// other fingers remain. Erasing happens even when disabled or finished, or resetIfFinished() would
// never find the list empty.
void GestureRecognizer::touchesEnded(const Touches& touches) {
    auto self = shared_from_this();
    updateTouches(touches, true);
    if (m_enabled && !finished(m_state)) ended(touches);
    for (auto& t : touches)
        std::erase_if(m_touches, [&](const Touch& o) { return o.identifier == t.identifier; });
}

void GestureRecognizer::touchesCancelled(const Touches& touches) {
    auto self = shared_from_this();
    updateTouches(touches, true);
    if (m_enabled && !finished(m_state)) {
        // A gesture that has not begun has nothing to report to its targets, so it just fails.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            cancelled(touches);
        else
            m_state = GestureState::Failed;
    }
    for (auto& t : touches)
        std::erase_if(m_touches, [&](const Touch& o) { return o.identifier == t.identifier; });
}

void GestureRecognizer::resetIfFinished() {
    // Waiting for the last finger keeps a finished recogniser from starting again in the middle of
    // the same touch sequence.
    if (!m_touches.empty()) return;
    if (finished(m_state)) {
        m_state = GestureState::Possible;
        cancelTimer();
        reset();
    }
}

// Called on peers by the recogniser that won. One that is already running or finished is left as
// it is.
void GestureRecognizer::failInternal() {
    if (m_state != GestureState::Possible) return;
    m_state = GestureState::Failed;
    cancelTimer();
}

void GestureRecognizer::timerFired() {
    // The timer is spent, so its id is cleared first; onTimer() may then schedule another without
    // cancelling a used id.
    m_timer = 0;
    auto self = shared_from_this();
    if (m_enabled && !finished(m_state)) onTimer();
    // With no finger down, no touch event is at hand to trigger the reset, so it is done here.
    if (m_touches.empty() && finished(m_state)) resetIfFinished();
}

// One yes from either delegate is enough. Each delegate gets its own recogniser as the first
// argument.
bool GestureRecognizer::canRecognizeWith(GestureRecognizer& other) {
    auto d1 = delegate();
    auto d2 = other.delegate();
    return (d1 && d1->shouldRecognizeSimultaneously(*this, other)) ||
           (d2 && d2->shouldRecognizeSimultaneously(other, *this));
}

// Only a requirement that is running or has ended blocks. One that is Possible, Failed, Cancelled
// or already destroyed does not.
bool GestureRecognizer::blockedByRequirement() const {
    auto other = m_requiredToFail.lock();
    if (!other) return false;
    auto s = other->state();
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}

// For gestures with a duration: lifting the finger ends one that had begun and fails one that
// never did.
void GestureRecognizer::finishContinuous() {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        transition(GestureState::Ended);
    else
        transition(GestureState::Failed);
}

// The single gate for state changes that targets hear about. Leaving Possible for Began or Ended
// must pass every check below, and a refused start turns into Failed. Failed itself is set from
// any state without calling targets. Other changes count only while the gesture runs, so Changed
// in state Possible is ignored.
void GestureRecognizer::transition(GestureState next) {
    auto self = shared_from_this();
    bool starting =
        m_state == GestureState::Possible && (next == GestureState::Began || next == GestureState::Ended);
    if (next == GestureState::Failed) {
        m_state = GestureState::Failed;
        cancelTimer();
        return;
    }
    if (starting) {
        // Another recogniser of the same touches already took them.
        for (auto& w : m_peers) {
            auto peer = w.lock();
            if (!peer || peer.get() == this) continue;
            auto s = peer->state();
            // Ended is not counted as active, so a peer that has already finished does not stop
            // this one.
            bool active = s == GestureState::Began || s == GestureState::Changed;
            if (active && !canRecognizeWith(*peer)) {
                m_state = GestureState::Failed;
                return;
            }
        }
        if (blockedByRequirement()) {
            m_state = GestureState::Failed;
            return;
        }
        if (!canBeginInternal()) {
            m_state = GestureState::Failed;
            cancelTimer();
            return;
        }
        // The delegate is asked last, once nothing else prevents the start.
        if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
            m_state = GestureState::Failed;
            cancelTimer();
            return;
        }
        // The state is set before the peers are failed and the targets called, so both see this
        // gesture as started.
        m_state = next;
        // The others that cannot run alongside fail.
        for (auto& w : m_peers) {
            auto peer = w.lock();
            if (!peer || peer.get() == this) continue;
            if (peer->state() == GestureState::Possible && !canRecognizeWith(*peer)) peer->failInternal();
        }
    } else {
        bool running = m_state == GestureState::Began || m_state == GestureState::Changed;
        if (!running) return;
        m_state = next;
    }
    // Targets are called from a copy, because one of them may add or remove targets and that would
    // invalidate the loop's iterators.
    auto targets = m_targets;
    for (auto& t : targets)
        t.second(*this);
}

// There is one timer per recogniser, so scheduling replaces the pending one. The weak pointer
// keeps a waiting timer from prolonging the recogniser's life.
std::uint64_t GestureRecognizer::scheduleTimer(double seconds) {
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = fnd::Scheduler::main().after(seconds, [weak] {
        if (auto self = weak.lock()) self->timerFired();
    });
    return m_timer;
}

void GestureRecognizer::cancelTimer() {
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
    m_timer = 0;
}

// --- Tap ---

void TapGestureRecognizer::began(const Touches&) {
    cancelTimer(); // a following tap arrived in time
    // The start point is taken only from the first finger of the first tap, so later taps are
    // compared with where the series began.
    if (m_taps == 0 && m_maxTouches == 0) m_start = centroid(activeTouches());
    m_maxTouches = std::max(m_maxTouches, static_cast<int>(activeTouches().size()));
    if (m_maxTouches > numberOfTouchesRequired)
        transition(GestureState::Failed);
    else if (distance(centroid(activeTouches()), m_start) > allowableMovement * 4)
        transition(GestureState::Failed);
}

void TapGestureRecognizer::moved(const Touches&) {
    if (distance(centroid(activeTouches()), m_start) > allowableMovement) transition(GestureState::Failed);
}

void TapGestureRecognizer::ended(const Touches& touches) {
    if (activeTouches().size() > touches.size()) return; // others still down
    // m_maxTouches remembers the largest number of fingers seen, since they may lift in separate
    // batches. For a two-finger tap, the first lift returns above with one finger still down; the
    // second sees only one touch, but the maximum is still 2, so the tap counts.
    if (m_maxTouches != numberOfTouchesRequired) {
        transition(GestureState::Failed);
        return;
    }
    ++m_taps;
    // The next tap counts its fingers afresh, while m_taps carries on. The state stays Possible
    // between taps, so resetIfFinished() does not clear the count.
    m_maxTouches = 0;
    if (m_taps >= numberOfTapsRequired) {
        transition(GestureState::Ended);
    } else {
        scheduleTimer(0.35); // the next tap must come soon
    }
}

// The next tap did not come in time. No finger is down then, since began() cancels the timer, so
// the recogniser can be made ready again at once.
void TapGestureRecognizer::onTimer() {
    transition(GestureState::Failed);
    m_taps = 0;
    m_maxTouches = 0;
    if (activeTouches().empty()) resetIfFinished();
}

void TapGestureRecognizer::reset() {
    m_taps = 0;
    m_maxTouches = 0;
}

// --- Pan ---

Point PanGestureRecognizer::translationInView(const View* v) const {
    Point t{m_lastCentroid.x - m_startCentroid.x + m_translationBase.x,
            m_lastCentroid.y - m_startCentroid.y + m_translationBase.y};
    return vectorInView(t, v);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* v) {
    // The inverse of vectorInView: map a vector of the view's space to the window's.
    Point w = translation;
    if (v) {
        Point a = v->convertPointTo({0, 0}, nullptr);
        Point b = v->convertPointTo(translation, nullptr);
        w = {b.x - a.x, b.y - a.y};
    }
    // The base is chosen so that the current position yields the requested value. Start 100, now
    // 130: setting 0 makes the base -30, and moving on to 135 reads 5.
    m_translationBase = {w.x - (m_lastCentroid.x - m_startCentroid.x),
                         w.y - (m_lastCentroid.y - m_startCentroid.y)};
}

Point PanGestureRecognizer::velocityInView(const View* v) const {
    return vectorInView(m_velocity, v);
}

void PanGestureRecognizer::began(const Touches&) {
    Point c = centroid(activeTouches());
    if (state() == GestureState::Possible) {
        // Only a first finger is tested for its start position; subclasses use this to restrict
        // where a pan may begin.
        if (activeTouches().size() == 1 && !mayStartAt(c)) {
            transition(GestureState::Failed);
            return;
        }
        m_startCentroid = c;
        m_translationBase = {};
        m_velocity = {};
    } else {
        // A finger added mid-pan: keep the translation continuous.
        Point before = m_lastCentroid;
        // The new finger shifts the centroid without any movement. Start 100, last 130, new
        // centroid 160: the base changes by -30, so the translation is still 30.
        m_translationBase = {m_translationBase.x + before.x - c.x, m_translationBase.y + before.y - c.y};
    }
    m_lastCentroid = c;
    m_lastTime = lastTimestamp();
    if (activeTouches().size() > maximumNumberOfTouches) transition(GestureState::Failed);
}

void PanGestureRecognizer::moved(const Touches&) {
    Point c = centroid(activeTouches());
    double t = lastTimestamp();
    double dt = t - m_lastTime;
    // Velocity comes from the latest step alone, with no smoothing. Events with equal timestamps
    // keep the former value rather than divide by zero.
    if (dt > 0) m_velocity = {(c.x - m_lastCentroid.x) / dt, (c.y - m_lastCentroid.y) / dt};
    m_lastCentroid = c;
    m_lastTime = t;
    if (state() == GestureState::Possible) {
        if (activeTouches().size() < minimumNumberOfTouches) return;
        // The start point is not reset here, so the first translation reported already includes
        // the hysteresis distance.
        if (distance(c, m_startCentroid) >= hysteresis) transition(GestureState::Began);
    } else {
        transition(GestureState::Changed);
    }
}

void PanGestureRecognizer::ended(const Touches& touches) {
    if (activeTouches().size() > touches.size()) {
        // One finger of several lifted: the pan goes on with the rest.
        return;
    }
    finishContinuous();
}

void PanGestureRecognizer::reset() {
    m_startCentroid = m_lastCentroid = m_translationBase = m_velocity = {};
    m_lastTime = 0;
}

// Compares window coordinates with the window's bounds; being near any one of the selected edges
// is enough. With a window 320 wide and edgeWidth 20, x = 305 is 15 from the right edge and
// passes.
bool ScreenEdgePanGestureRecognizer::mayStartAt(Point p) const {
    auto v = view();
    auto w = v ? v->window() : nullptr;
    Rect b = w ? w->bounds() : Rect{};
    unsigned e = static_cast<unsigned>(edges);
    if ((e & static_cast<unsigned>(RectEdge::Left)) && p.x - b.minX() <= edgeWidth) return true;
    if ((e & static_cast<unsigned>(RectEdge::Right)) && b.maxX() - p.x <= edgeWidth) return true;
    if ((e & static_cast<unsigned>(RectEdge::Top)) && p.y - b.minY() <= edgeWidth) return true;
    if ((e & static_cast<unsigned>(RectEdge::Bottom)) && b.maxY() - p.y <= edgeWidth) return true;
    return false;
}

// --- Long press ---

void LongPressGestureRecognizer::began(const Touches&) {
    if (state() != GestureState::Possible) return;
    m_start = centroid(activeTouches());
    // The wait starts when the required number of fingers is down, so a finger added later
    // restarts the start point and the wait.
    if (static_cast<int>(activeTouches().size()) == numberOfTouchesRequired)
        scheduleTimer(minimumPressDuration);
    else if (static_cast<int>(activeTouches().size()) > numberOfTouchesRequired)
        transition(GestureState::Failed);
}

void LongPressGestureRecognizer::moved(const Touches&) {
    if (state() == GestureState::Possible) {
        if (distance(centroid(activeTouches()), m_start) > allowableMovement)
            transition(GestureState::Failed);
    } else {
        // Once the press has begun, the movement limit no longer applies and each move is
        // reported.
        transition(GestureState::Changed);
    }
}

// Lifting any finger finishes the press. Before the timer fires this means Failed, which also
// cancels the timer, so a short press never begins.
void LongPressGestureRecognizer::ended(const Touches&) {
    finishContinuous();
}

void LongPressGestureRecognizer::onTimer() {
    if (state() == GestureState::Possible &&
        static_cast<int>(activeTouches().size()) == numberOfTouchesRequired)
        transition(GestureState::Began);
}

void LongPressGestureRecognizer::reset() {
    m_start = {};
}

// --- Swipe ---

void SwipeGestureRecognizer::began(const Touches&) {
    if (static_cast<int>(activeTouches().size()) > numberOfTouchesRequired) {
        transition(GestureState::Failed);
        return;
    }
    if (activeTouches().size() == 1) {
        m_start = centroid(activeTouches());
        m_startTime = lastTimestamp();
    }
}

// Run on every move and once more on lifting. While the fingers are down, a swipe that is still
// too short stays Possible; with final set it fails. Taking too long fails in either case, before
// the distance is looked at.
bool SwipeGestureRecognizer::check(bool final) {
    Point c = centroid(activeTouches());
    double dx = c.x - m_start.x, dy = c.y - m_start.y;
    double elapsed = lastTimestamp() - m_startTime;
    if (elapsed > maximumDuration) {
        transition(GestureState::Failed);
        return false;
    }
    struct Dir {
        SwipeDirection d;
        // Each direction is turned into a distance along it and one across it, so one test serves
        // all four. For dx = -80 and dy = 10, Left has 80 along and 10 across, while Right has -80
        // along and cannot match.
        double along, across;
    } dirs[] = {{SwipeDirection::Right, dx, dy},
                {SwipeDirection::Left, -dx, dy},
                {SwipeDirection::Down, dy, dx},
                {SwipeDirection::Up, -dy, dx}};
    for (auto& d : dirs) {
        // direction is a bit mask, so several directions may be accepted at once.
        if (!(direction & static_cast<unsigned>(d.d))) continue;
        if (d.along >= minimumDistance && std::abs(d.across) <= maximumDeviation &&
            static_cast<int>(activeTouches().size()) == numberOfTouchesRequired) {
            transition(GestureState::Ended);
            return true;
        }
    }
    if (final) transition(GestureState::Failed);
    return false;
}

void SwipeGestureRecognizer::moved(const Touches&) {
    check(false);
}
void SwipeGestureRecognizer::ended(const Touches&) {
    if (state() == GestureState::Possible) check(true);
}
void SwipeGestureRecognizer::reset() {
    m_start = {};
    m_startTime = 0;
}

// --- Pinch ---

double PinchGestureRecognizer::spread() const {
    // Only the two touches tracked longest count; with fewer there is no spread.
    auto& t = activeTouches();
    if (t.size() < 2) return 0;
    return distance(t[0].windowLocation, t[1].windowLocation);
}

// Measuring restarts from the present spread. After setScale(1) at spread 150, a spread of 165
// reads 1.1.
void PinchGestureRecognizer::setScale(double s) {
    m_scaleBase = s;
    m_startSpread = spread();
    m_scale = s;
}

void PinchGestureRecognizer::began(const Touches&) {
    if (activeTouches().size() == 2) {
        m_startSpread = spread();
        // A second finger continues from the current scale instead of jumping back to 1.
        m_scaleBase = m_scale;
        m_lastTime = lastTimestamp();
    } else if (activeTouches().size() > 2 && state() == GestureState::Possible) {
        transition(GestureState::Failed);
    }
}

void PinchGestureRecognizer::moved(const Touches&) {
    // Fingers on the same spot give a start spread of zero, which would be a division by zero
    // below.
    if (activeTouches().size() < 2 || m_startSpread <= 0) return;
    double s = m_scaleBase * spread() / m_startSpread;
    double dt = lastTimestamp() - m_lastTime;
    if (dt > 0) m_velocity = (s - m_scale) / dt;
    m_lastTime = lastTimestamp();
    m_scale = s;
    if (state() == GestureState::Possible) {
        // Scale and velocity are already updated while the state is Possible, so the first report
        // includes the threshold movement: from spread 100 to 108 it begins at scale 1.08.
        if (std::abs(spread() - m_startSpread) >= 8) transition(GestureState::Began);
    } else {
        transition(GestureState::Changed);
    }
}

// Lifting either finger finishes the pinch, as no spread can be measured with one.
void PinchGestureRecognizer::ended(const Touches&) {
    finishContinuous();
}

void PinchGestureRecognizer::reset() {
    // The neutral scale is 1, not 0, because began() takes it over as the factor for the next
    // pinch.
    m_scale = 1;
    m_scaleBase = 1;
    m_startSpread = 0;
    m_velocity = 0;
}

} // namespace portico::ui
