/*
 * Feeds synthetic touches through a Window to gesture recognizers and checks which of them fire,
 * in which state and with what values. Time is the virtual clock's, so velocities, hold times and
 * swipe speeds come out exactly. Each test attaches recognizers to the target view, records what
 * their handlers see, then sends touches in the order began, moved, ended. A Decider delegate
 * settles conflicts where several recognizers see the same touch.
 */
#include "UiTestBase.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

// The target fills the window from its origin, so a window point is also the same point in the
// target, and the expected values need no conversion.
class GestureTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        target = std::make_shared<View>(Rect{0, 0, 320, 480});
        window->addSubview(target);
    }
    // Moves the clock before sending, so advance is the time between the previous touch and this
    // one. With 0 both carry the same time.
    void touch(int id, TouchPhase phase, Point p, double advance = 0) {
        if (advance > 0) clock->advance(advance);
        window->sendTouch(id, phase, p);
    }

    std::shared_ptr<Window> window;
    ViewPtr target;
};

TEST_F(GestureTest, PanReportsStatesTranslationAndVelocityOnTheVirtualClock) {
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<GestureState> states;
    std::vector<Point> translations;
    Point endVelocity;
    pan->addTarget([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        states.push_back(g.state());
        translations.push_back(p.translationInView(target.get()));
        // Taken inside the handler because the recognizer goes back to Possible once the gesture
        // is over.
        if (g.state() == GestureState::Ended) endVelocity = p.velocityInView(target.get());
    });
    target->addGestureRecognizer(pan);

    touch(1, TouchPhase::Began, {100, 100});
    touch(1, TouchPhase::Moved, {104, 100}, 0.01); // within the hysteresis: nothing yet
    EXPECT_TRUE(states.empty());
    // The pan begins here, and its translation is the full 20 points from the first touch; the
    // distance spent within the hysteresis is not subtracted.
    touch(1, TouchPhase::Moved, {120, 100}, 0.01);
    touch(1, TouchPhase::Moved, {140, 110}, 0.02);
    touch(1, TouchPhase::Ended, {140, 110}, 0);

    ASSERT_EQ(states,
              (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(translations[0], (Point{20, 0}));
    EXPECT_EQ(translations[1], (Point{40, 10}));
    // The last movement: 20 points right and 10 down in 0.02 s.
    EXPECT_NEAR(endVelocity.x, 1000, 1e-6);
    // 10 / 0.02 = 500, and 20 / 0.02 = 1000 for x. The faster step before it, 16 points in 0.01 s,
    // has no share, and the release adds no time.
    EXPECT_NEAR(endVelocity.y, 500, 1e-6);
    // Reset for the next gesture.
    EXPECT_EQ(pan->state(), GestureState::Possible);
}

TEST_F(GestureTest, PanTranslationIsInTheCoordinateSystemOfTheAskedView) {
    auto scaled = std::make_shared<View>(Rect{0, 0, 100, 100});
    target->addSubview(scaled);
    // One point of this view covers two of the window, so a 40-point drag reads as 20 in it.
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    auto pan = std::make_shared<PanGestureRecognizer>();
    Point inScaled, inWindow;
    pan->addTarget([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        inScaled = p.translationInView(scaled.get());
        inWindow = p.translationInView(nullptr);
    });
    target->addGestureRecognizer(pan);
    touch(1, TouchPhase::Began, {50, 50});
    touch(1, TouchPhase::Moved, {90, 50}, 0.01);
    EXPECT_EQ(inWindow, (Point{40, 0}));
    EXPECT_EQ(inScaled, (Point{20, 0}));
    // Makes the current position the new zero, so the move from 90 to 100 reports 10 and not 50.
    pan->setTranslation({0, 0}, nullptr);
    touch(1, TouchPhase::Moved, {100, 50}, 0.01);
    EXPECT_EQ(inWindow, (Point{10, 0}));
    touch(1, TouchPhase::Ended, {100, 50});
}

// Answers the recognizer's questions with fixed flags. The defaults let a gesture begin and
// receive touches but not share them with another.
struct Decider : GestureRecognizerDelegate {
    bool begin = true;
    bool simultaneous = false;
    bool receive = true;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
        return simultaneous;
    }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
};

TEST_F(GestureTest, DelegateDecidesBeginSimultaneityAndTouchDelivery) {
    struct Case {
        const char* name;
        bool begin, simultaneous, receive;
        int innerCalls, outerCalls;
    };
    // A recognizer that wins calls its handler twice, at Began and Ended, since the single move is
    // the one that begins the pan. One that fails, is refused or gets no touch stays at 0.
    const Case cases[] = {
        {"inner wins, outer fails", true, false, true, 2, 0},
        {"both together", true, true, true, 2, 2},
        {"inner refuses to begin, outer takes over", false, false, true, 0, 2},
        {"inner does not receive touches", true, false, false, 0, 2},
    };
    for (const auto& c : cases) {
        auto child = std::make_shared<View>(Rect{0, 0, 200, 200});
        target->addSubview(child);
        auto inner = std::make_shared<PanGestureRecognizer>();
        auto outer = std::make_shared<PanGestureRecognizer>();
        auto d = std::make_shared<Decider>();
        d->begin = c.begin;
        d->simultaneous = c.simultaneous;
        d->receive = c.receive;
        // Only the inner recognizer has a delegate, so its consent alone is enough for both to
        // recognise together.
        inner->setDelegate(d);
        int innerCalls = 0, outerCalls = 0;
        inner->addTarget([&](GestureRecognizer&) { ++innerCalls; });
        outer->addTarget([&](GestureRecognizer&) { ++outerCalls; });
        child->addGestureRecognizer(inner);
        target->addGestureRecognizer(outer);
        touch(1, TouchPhase::Began, {50, 50});
        touch(1, TouchPhase::Moved, {80, 50}, 0.01);
        touch(1, TouchPhase::Ended, {80, 50}, 0.01);
        EXPECT_EQ(innerCalls, c.innerCalls) << c.name;
        EXPECT_EQ(outerCalls, c.outerCalls) << c.name;
        // The target lives through all cases, so both recognizers must go before the next one. A
        // leftover outer one would compete for the next touches and call a handler whose captured
        // counters no longer exist.
        child->removeFromSuperview();
        target->removeGestureRecognizer(outer);
    }
}

TEST_F(GestureTest, RecognisedPanCancelsTheViewsOwnTouches) {
    std::vector<TouchPhase> seen;
    // The view sees Began, then Cancelled in place of the move that begins the pan, and nothing of
    // the release: from there the touch belongs to the recognizer.
    target->onTouch = [&](View&, const Touches&, TouchPhase phase) { seen.push_back(phase); };
    target->addGestureRecognizer(std::make_shared<PanGestureRecognizer>());
    touch(1, TouchPhase::Began, {10, 10});
    touch(1, TouchPhase::Moved, {60, 10}, 0.01);
    touch(1, TouchPhase::Ended, {60, 10}, 0.01);
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled}));
}

TEST_F(GestureTest, TapLongPressAndSwipeFromSyntheticTouches) {
    auto tap = std::make_shared<TapGestureRecognizer>();
    auto press = std::make_shared<LongPressGestureRecognizer>();
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->direction = static_cast<unsigned>(SwipeDirection::Left);
    auto d = std::make_shared<Decider>();
    // All three sit on one view, so without this the first to recognise would shut out the others
    // and the counts would depend on who was first.
    d->simultaneous = true;
    for (auto g : std::vector<std::shared_ptr<GestureRecognizer>>{tap, press, swipe})
        g->setDelegate(d);
    int taps = 0, swipes = 0;
    std::vector<GestureState> pressStates;
    tap->addTarget([&](GestureRecognizer&) { ++taps; });
    press->addTarget([&](GestureRecognizer& g) { pressStates.push_back(g.state()); });
    swipe->addTarget([&](GestureRecognizer&) { ++swipes; });
    target->addGestureRecognizer(tap);
    target->addGestureRecognizer(press);
    target->addGestureRecognizer(swipe);

    window->tap({100, 100});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(pressStates.empty());

    // Held for the minimum duration: the long press begins on the clock, ends on release.
    touch(1, TouchPhase::Began, {100, 100});
    // The hold is checked on both sides of the minimum, at 0.49 s and at 0.51 s. No touch is sent
    // in between, so it is the clock that starts the press.
    clock->advance(0.49);
    EXPECT_TRUE(pressStates.empty());
    clock->advance(0.02);
    touch(1, TouchPhase::Ended, {100, 100});
    EXPECT_EQ(pressStates, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
    EXPECT_EQ(taps, 2); // a slow tap still counts for the tap recogniser here

    // A quick move to the left is a swipe; a slow one is not.
    touch(1, TouchPhase::Began, {200, 100});
    touch(1, TouchPhase::Moved, {120, 105}, 0.1);
    touch(1, TouchPhase::Ended, {120, 105}, 0.01);
    EXPECT_EQ(swipes, 1);
    touch(1, TouchPhase::Began, {200, 100});
    // The same 80-point path as before, but at 100 points a second instead of 800, so only the
    // speed can make the difference.
    touch(1, TouchPhase::Moved, {120, 105}, 0.8);
    touch(1, TouchPhase::Ended, {120, 105}, 0.01);
    EXPECT_EQ(swipes, 1);
}

TEST_F(GestureTest, PinchScaleFollowsTheSpreadOfTwoTouches) {
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    std::vector<double> scales;
    pinch->addTarget(
        [&](GestureRecognizer& g) { scales.push_back(static_cast<PinchGestureRecognizer&>(g).scale()); });
    target->addGestureRecognizer(pinch);
    Touch a{1, TouchPhase::Began, {100, 200}}, b{2, TouchPhase::Began, {200, 200}};
    // Both touches travel in one call, so the spread goes from 100 to 200 in a single step and the
    // first scale is 200 / 100 = 2. Sent one by one, the first move would already give 150 / 100 =
    // 1.5.
    window->sendTouches({a, b});
    clock->advance(0.05);
    a.phase = b.phase = TouchPhase::Moved;
    a.windowLocation = {50, 200};
    b.windowLocation = {250, 200};
    window->sendTouches({a, b});
    a.phase = b.phase = TouchPhase::Ended;
    window->sendTouches({a, b});
    // Two handler calls are expected, one for the beginning and one for the end, when both fingers
    // lift together.
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_DOUBLE_EQ(scales[0], 2.0);
    EXPECT_EQ(pinch->state(), GestureState::Possible);
}

TEST_F(GestureTest, ScreenEdgePanStartsOnlyAtItsEdge) {
    auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>();
    edge->edges = RectEdge::Left;
    int began = 0;
    // Adds 1 only for the Began state, so later states of the same gesture do not raise the count.
    edge->addTarget([&](GestureRecognizer& g) { began += g.state() == GestureState::Began; });
    target->addGestureRecognizer(edge);
    touch(1, TouchPhase::Began, {150, 100});
    touch(1, TouchPhase::Moved, {200, 100}, 0.01);
    touch(1, TouchPhase::Ended, {200, 100}, 0.01);
    EXPECT_EQ(began, 0);
    // A similar move to the right as before, now starting 5 points from the left edge instead of
    // 150; the starting point alone decides.
    touch(1, TouchPhase::Began, {5, 100});
    touch(1, TouchPhase::Moved, {60, 100}, 0.01);
    touch(1, TouchPhase::Ended, {60, 100}, 0.01);
    EXPECT_EQ(began, 1);
}

} // namespace
} // namespace portico::ui
