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
// Spring animations look the same here: the model changes at once.
void animateWithSpring(double duration, double delay, double damping, double velocity,
                       const std::function<void()>& changes,
                       std::function<void(bool finished)> completion = {});

} // namespace portico::ui
