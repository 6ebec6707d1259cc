// The share panel's view operations: fades, a scale and a rotation over a time, and the button icon
// read from the bundle.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <string>

namespace portico {

// Alpha from 0 to 1 over t.
void fadeInWithTime(const ui::ViewPtr& view, double t);
// Alpha from 1 to 0 over t; the view then leaves its superview.
void fadeOutWithTime(const ui::ViewPtr& view, double t);
// The transform becomes a uniform scale s over t (not added to the transform there is).
void scalingWithTime(const ui::ViewPtr& view, double t, double s);
// The transform becomes a rotation by a radians over t.
void RevolvingWithTime(const ui::ViewPtr& view, double t, double a);
// The bundle image of that name as the button's normal image; none when there is no such image.
void y_setImage(ui::Button& button, const std::string& name);

} // namespace portico
