// View helpers of the system (its view and view-controller categories): the frame accessors that
// ui::View does not already offer, the clipping corner radius, and the default rotation rules
// that every screen without rules of its own follows, read from the Info.plist.
//
// Threads: views on the main queue only; the rotation rules on any thread.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <string>
#include <vector>

namespace portico {

ui::Size size(const ui::View& view);
double centerX(const ui::View& view);
double centerY(const ui::View& view);
void setCenterX(ui::View& view, double x);
void setCenterY(ui::View& view, double y);
// Sets the corner radius and clips the view to its bounds exactly when the radius is above 0.
void setCornerRadius(ui::View& view, double radius);

// The default rotation rules from the Info.plist list "UISupportedInterfaceOrientations".
class ViewControllerRotation {
public:
    ViewControllerRotation() = delete;

    // The list, or only "UIInterfaceOrientationPortrait" when the Info.plist has none.
    static std::vector<std::string> supportedOrientations(const fnd::Value& info);
    static bool supportsPortait(const fnd::Value& info);
    static bool supportsLandscape(const fnd::Value& info);
    // Only when both portrait and landscape are supported.
    static bool shouldAutorotate(const fnd::Value& info);
    // 6 for portrait, plus 24 for landscape: 30, 6, 24 or 0.
    static ui::OrientationMask supportedInterfaceOrientations(const fnd::Value& info);

    // The same over the main bundle's Info.plist.
    static std::vector<std::string> supportedOrientations();
    static bool supportsPortait();
    static bool supportsLandscape();
    static bool shouldAutorotate();
    static ui::OrientationMask supportedInterfaceOrientations();
    // The application's current status-bar orientation (main queue).
    static ui::InterfaceOrientation preferredInterfaceOrientationForPresentation();

    // Makes these the answers of every screen that has no rules of its own.
    static void installAsDefault();
};

} // namespace portico
