#include "platform/ui/InkBounds.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace portico::ui {

namespace {

// Labels clip their text one point outside their bounds; strokes and edges spread less than that.
constexpr double kMargin = 1;

Rect grown(const Rect& r, double by) {
    return r.standardized().insetBy(-by, -by);
}

// The view's own paint: background, content, border and shadow, not its subviews.
std::optional<Rect> ownInk(const View& v) {
    // Content that may run past the bounds without a clip.
    if (dynamic_cast<const TextView*>(&v) || dynamic_cast<const ActivityIndicatorView*>(&v) ||
        dynamic_cast<const PageControl*>(&v))
        return std::nullopt;
    if (auto* bar = dynamic_cast<const NavigationBar*>(&v); bar && bar->shadowImage) return std::nullopt;
    if (auto* bar = dynamic_cast<const TabBar*>(&v); bar && bar->shadowImage) return std::nullopt;

    Rect ink = grown(v.bounds(), kMargin + std::max(0.0, v.borderWidth()));
    if (auto* iv = dynamic_cast<const ImageView*>(&v)) {
        if (auto img = iv->displayedImage())
            ink = ink.unionWith(
                grown(imageRectForContentMode(iv->contentMode(), img->size(), v.bounds()), kMargin));
    } else if (dynamic_cast<const TableViewCell*>(&v)) {
        // The accessory mark sits at a fixed size beside the right edge, whatever the cell's height.
        Rect b = v.bounds();
        ink = ink.unionWith(Rect{b.maxX() - 28, b.midY() - 8, 16, 16});
    }
    if (v.shadowOpacity() > 0 && !v.shadowColor().isClear())
        ink = ink.unionWith(grown(v.bounds().offsetBy(v.shadowOffset().width, v.shadowOffset().height),
                                  v.shadowRadius() + kMargin));
    return ink;
}

// A rectangle of the subview's bounds coordinates in its superview's bounds coordinates: the
// transform turns the subview about its centre.
Rect inSuperview(const View& sub, const Rect& r) {
    const Rect b = sub.bounds();
    return sub.transform().apply(r.offsetBy(-b.midX(), -b.midY())).offsetBy(sub.center().x, sub.center().y);
}

} // namespace

std::optional<Rect> inkBounds(const View& view) {
    auto ink = ownInk(view);
    if (!ink) return std::nullopt;
    if (view.clipsToBounds()) {
        // The subviews are clipped to the bounds, which the own ink already holds.
        return ink;
    }
    for (const auto& sub : view.subviews()) {
        if (sub->isHidden() || sub->alpha() <= 0) continue;
        auto subInk = inkBounds(*sub);
        if (!subInk) return std::nullopt;
        *ink = ink->unionWith(inSuperview(*sub, *subInk));
    }
    return ink;
}

} // namespace portico::ui
