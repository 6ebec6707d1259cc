/*
 * Runs interface changes on the main scheduler in two ways. animate applies the changes in one go
 * and uses the duration only to time the completion, while animateSteps calls a step function from
 * a repeating timer until the time is up. In both, the completion runs from the scheduler and not
 * inside the call.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace portico::ui {

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    animate(duration, AnimationOptions{}, changes, std::move(completion));
}

void animate(double duration, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion) {
    // NaN needs its own test, since comparing it with 0 is false and it would pass as a valid
    // duration.
    if (std::isnan(duration) || duration < 0) duration = 0;
    if (std::isnan(options.delay) || options.delay < 0) options.delay = 0;
    if (options.delay > 0 && changes) {
        // A delayed animation starts later; its changes apply when it starts.
        fnd::Scheduler::main().after(options.delay,
                                     [duration, changes, completion = std::move(completion)]() mutable {
                                         // This overload carries no delay, so the second pass
                                         // applies the changes directly. A delay of 0.5 with a
                                         // duration of 0.2 completes about 0.7 seconds after the
                                         // first call.
                                         animate(duration, changes, std::move(completion));
                                     });
        return;
    }
    if (changes) changes();
    auto done = [completion = std::move(completion)] {
        if (completion) completion(true);
    };
    // The completion always comes later, never inside the call, as on the phone.
    if (duration > 0)
        fnd::Scheduler::main().after(duration, done);
    else
        fnd::Scheduler::main().async(done);
}

double easedFraction(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut:
        // Two parabolas that meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case AnimationCurve::Linear:
        break;
    }
    return t;
}

void animateSteps(double duration, AnimationCurve curve, std::function<void(double)> step,
                  std::function<void(bool)> completion) {
    // Shared by the copies of the tick closure, so it outlives the call to animateSteps.
    struct State {
        double start = 0;
        double duration = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::function<void(double)> step;
        std::function<void(bool)> completion;
        fnd::Scheduler::TimerId timer = 0;
    };
    auto& scheduler = fnd::Scheduler::main();
    auto state = std::make_shared<State>();
    state->start = scheduler.now();
    state->duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    state->curve = curve;
    state->step = std::move(step);
    state->completion = std::move(completion);
    auto tick = [state] {
        auto& main = fnd::Scheduler::main();
        const double t = state->duration > 0 ? (main.now() - state->start) / state->duration : 1;
        // The small tolerance lets a tick that falls short of 1 by rounding alone count as the
        // last one.
        const bool last = t >= 1 - 1e-9;
        if (state->step) state->step(last ? 1.0 : easedFraction(state->curve, t));
        if (!last) return;
        // The timer is 0 when the single step was queued with async; there is nothing to cancel
        // then.
        if (state->timer) main.cancel(std::exchange(state->timer, 0));
        if (auto done = std::move(state->completion)) done(true);
        state->step = {};
    };
    if (state->duration == 0) {
        scheduler.async(tick);
        return;
    }
    state->timer = scheduler.every(1.0 / 60, tick);
}

void animateWithSpring(double duration, double delay, double, double, const std::function<void()>& changes,
                       std::function<void(bool)> completion) {
    AnimationOptions o;
    o.delay = delay;
    animate(duration, o, changes, std::move(completion));
}

} // namespace portico::ui
