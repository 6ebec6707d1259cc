#include "platform/ui/Animation.h"

#include "platform/foundation/Scheduler.h"

#include <cmath>

namespace portico::ui {

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    animate(duration, AnimationOptions{}, changes, std::move(completion));
}

void animate(double duration, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion) {
    if (std::isnan(duration) || duration < 0) duration = 0;
    if (std::isnan(options.delay) || options.delay < 0) options.delay = 0;
    if (options.delay > 0 && changes) {
        // A delayed animation starts later; its changes apply when it starts.
        fnd::Scheduler::main().after(options.delay,
                                     [duration, changes, completion = std::move(completion)]() mutable {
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

void animateWithSpring(double duration, double delay, double, double, const std::function<void()>& changes,
                       std::function<void(bool)> completion) {
    AnimationOptions o;
    o.delay = delay;
    animate(duration, o, changes, std::move(completion));
}

} // namespace portico::ui
