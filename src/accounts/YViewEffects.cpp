#include "accounts/YViewEffects.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/ui/Animation.h"

namespace portico {

void fadeInWithTime(const ui::ViewPtr& view, double t) {
    view->setAlpha(0);
    ui::animate(t, [view] { view->setAlpha(1); });
}

void fadeOutWithTime(const ui::ViewPtr& view, double t) {
    view->setAlpha(1);
    ui::animate(
        t, [view] { view->setAlpha(0); }, [view](bool) { view->removeFromSuperview(); });
}

void scalingWithTime(const ui::ViewPtr& view, double t, double s) {
    ui::animate(t, [view, s] { view->setTransform(ui::AffineTransform::makeScale(s, s)); });
}

void RevolvingWithTime(const ui::ViewPtr& view, double t, double a) {
    ui::animate(t, [view, a] { view->setTransform(ui::AffineTransform::makeRotation(a)); });
}

void y_setImage(ui::Button& button, const std::string& name) {
    // Read anew each time, without a cache; the screen-scale file first, as the phone looks it up.
    // A missing file leaves the button without an image.
    auto image = imageNamed(name + "@2x");
    button.setImage(image ? image : imageNamed(name));
}

} // namespace portico
