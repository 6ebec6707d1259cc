// A synthetic touch, as the window host or a test feeds it to Window::sendTouch. Main queue only.
#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace portico::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int identifier = 0;
    TouchPhase phase = TouchPhase::Began;
    Point windowLocation;         // in the window's coordinates
    Point previousWindowLocation; // the location of the previous event of this touch
    double timestamp = 0;         // Scheduler::main().now()
    int tapCount = 1;
    std::weak_ptr<View> view; // the view the touch began in
    std::weak_ptr<Window> window;

    // The location in a view's coordinates (the window's when view is null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
};

using Touches = std::vector<Touch>;

} // namespace portico::ui
