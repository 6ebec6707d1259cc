// View animations: the changes are applied to the model at once and the completion runs through
// fnd::Scheduler::main().after(duration) with finished = true. Main queue only.
#pragma once

#include <functional>

namespace portico::ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
};

// The phone's default duration for implicit animations.
constexpr double kDefaultAnimationDuration = 0.2;

void animate(double duration, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {});
void animate(double duration, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {});
// A change shown over time: step(f) runs on the main queue about sixty times a second with the
// eased fraction f of the time gone (0 < f <= 1, the last call with exactly 1), then the completion
// with true. A duration of 0 or less makes one step with 1. For what must move on screen (a window
// sliding in) rather than only end in its new state.
void animateSteps(double duration, AnimationCurve curve, std::function<void(double fraction)> step,
                  std::function<void(bool finished)> completion = {});
// The curve applied to a fraction of time.
double easedFraction(AnimationCurve curve, double t);

// Spring animations look the same here: the model changes at once.
void animateWithSpring(double duration, double delay, double damping, double velocity,
                       const std::function<void()>& changes,
                       std::function<void(bool finished)> completion = {});

} // namespace portico::ui
