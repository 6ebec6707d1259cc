// Gesture recognisers (tap, pan, screen-edge pan, long press, swipe, pinch), fed by the window with
// the touches of the view they are attached to and its subviews. Main queue only; time comes from
// fnd::Scheduler::main().now() through the touches' timestamps.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico::ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureState kGestureRecognized = GestureState::Ended;

// Optional decisions; the defaults are the phone's.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRequireFailureOf(GestureRecognizer&, GestureRecognizer&) { return false; }
    virtual bool shouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer() = default;

    virtual std::string typeName() const { return "GestureRecognizer"; }

    // Targets: every action runs on each state change (Began, Changed, Ended, Cancelled) or on
    // recognition of a discrete gesture. A target may be given a key to remove it again.
    void addTarget(Action action, std::string key = {});
    void removeTarget(const std::string& key);
    std::size_t targetCount() const { return m_targets.size(); }

    GestureState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool v) { m_cancelsTouchesInView = v; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& d) { m_delegate = d; }
    // This recogniser waits until the other one fails.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
        m_requiredToFail = other;
    }

    std::shared_ptr<View> view() const;
    // The centroid of the current touches in a view's coordinates (the window's for nullptr).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return m_touches.size(); }

    // --- Fed by the window (internal to the toolkit) ---
    void setViewInternal(View* view);
    void touchesBegan(const Touches& touches);
    void touchesMoved(const Touches& touches);
    void touchesEnded(const Touches& touches);
    void touchesCancelled(const Touches& touches);
    // Resets to Possible once every touch ended (after Ended, Cancelled or Failed).
    void resetIfFinished();
    // Another recogniser of the same touches began; this one fails unless both may run together.
    void failInternal();
    // Timers of long presses fire through this.
    void timerFired();
    // Set by the window: the recognisers that share the current touches.
    void setPeersInternal(std::vector<std::weak_ptr<GestureRecognizer>> peers) { m_peers = std::move(peers); }
    bool canRecognizeWith(GestureRecognizer& other);

protected:
    virtual void began(const Touches&) {}
    virtual void moved(const Touches&) {}
    virtual void ended(const Touches&) {}
    virtual void cancelled(const Touches&) { transition(GestureState::Cancelled); }
    virtual void onTimer() {}
    virtual void reset() {}
    // The recogniser's own condition to begin, asked before the delegate.
    virtual bool canBeginInternal() { return true; }
    // Moves to a new state: asks shouldBegin on Began/Recognized, resolves conflicts, runs targets.
    void transition(GestureState next);
    // The last touch of a continuous gesture lifted: one that began ends, one that never did fails.
    void finishContinuous();
    // Current touch points (window coordinates) and the last timestamp.
    const std::vector<Touch>& activeTouches() const { return m_touches; }
    double lastTimestamp() const { return m_lastTimestamp; }
    std::uint64_t scheduleTimer(double seconds);
    void cancelTimer();

private:
    void updateTouches(const Touches& touches, bool removeEnded);
    bool blockedByRequirement() const;

    std::vector<std::pair<std::string, Action>> m_targets;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::weak_ptr<GestureRecognizer> m_requiredToFail;
    View* m_view = nullptr; // the view owns its recognisers
    std::vector<Touch> m_touches;
    std::vector<std::weak_ptr<GestureRecognizer>> m_peers;
    double m_lastTimestamp = 0;
    std::uint64_t m_timer = 0;
    bool m_pendingRecognition = false; // recognised but waiting for a required failure
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string typeName() const override { return "TapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    double allowableMovement = 10; // points

protected:
    void began(const Touches&) override;
    void moved(const Touches&) override;
    void ended(const Touches&) override;
    void onTimer() override;
    void reset() override;

private:
    Point m_start;
    int m_taps = 0;
    int m_maxTouches = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string typeName() const override { return "PanGestureRecognizer"; }
    std::size_t minimumNumberOfTouches = 1;
    std::size_t maximumNumberOfTouches = 10;
    double hysteresis = 10; // points of movement before a pan begins

    // Movement since the pan began, in a view's coordinate system (window for nullptr).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the last movement, in a view's coordinate system.
    Point velocityInView(const View* view) const;

protected:
    void began(const Touches&) override;
    void moved(const Touches&) override;
    void ended(const Touches&) override;
    void reset() override;
    // A screen-edge pan checks its start here.
    virtual bool mayStartAt(Point windowPoint) const {
        (void)windowPoint;
        return true;
    }

    Point m_startCentroid;   // window coordinates
    Point m_translationBase; // window-space offset set by setTranslation
    Point m_lastCentroid;
    double m_lastTime = 0;
    Point m_velocity; // window space
};

enum class RectEdge : unsigned { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    std::string typeName() const override { return "ScreenEdgePanGestureRecognizer"; }
    RectEdge edges = RectEdge::None;
    double edgeWidth = 20;

protected:
    bool mayStartAt(Point windowPoint) const override;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string typeName() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    int numberOfTouchesRequired = 1;

protected:
    void began(const Touches&) override;
    void moved(const Touches&) override;
    void ended(const Touches&) override;
    void onTimer() override;
    void reset() override;

private:
    Point m_start;
};

enum class SwipeDirection : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string typeName() const override { return "SwipeGestureRecognizer"; }
    unsigned direction = static_cast<unsigned>(SwipeDirection::Right); // a mask of SwipeDirection
    int numberOfTouchesRequired = 1;
    double minimumDistance = 50;  // points along the direction
    double maximumDuration = 0.5; // seconds
    double maximumDeviation = 40; // points across the direction

protected:
    void began(const Touches&) override;
    void moved(const Touches&) override;
    void ended(const Touches&) override;
    void reset() override;

private:
    bool check(bool final);
    Point m_start;
    double m_startTime = 0;
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string typeName() const override { return "PinchGestureRecognizer"; }
    double scale() const { return m_scale; }
    void setScale(double s);
    double velocity() const { return m_velocity; }

protected:
    void began(const Touches&) override;
    void moved(const Touches&) override;
    void ended(const Touches&) override;
    void reset() override;

private:
    double spread() const;
    double m_startSpread = 0;
    double m_scaleBase = 1;
    double m_scale = 1;
    double m_velocity = 0;
    double m_lastTime = 0;
};

} // namespace portico::ui
