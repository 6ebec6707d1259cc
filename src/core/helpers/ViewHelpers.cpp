/*
 * Adds small accessors for a view's geometry and derives the default rotation rules from the
 * Info.plist. The rules form a chain: supportedOrientations reads the list, the two supports
 * functions search it, and the autorotation answer and the orientation mask combine their results.
 * Each step takes the dictionary as an argument, and the versions without one pass in the main
 * bundle's. installAsDefault hands the chain to ui::ViewController as callbacks.
 */
#include "core/helpers/ViewHelpers.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace portico {

ui::Size size(const ui::View& view) {
    return view.frame().size;
}

double centerX(const ui::View& view) {
    return view.center().x;
}

double centerY(const ui::View& view) {
    return view.center().y;
}

void setCenterX(ui::View& view, double x) {
    // The centre is set as a whole point, so the current one is read first to keep the other
    // coordinate.
    ui::Point c = view.center();
    c.x = x;
    view.setCenter(c);
}

void setCenterY(ui::View& view, double y) {
    ui::Point c = view.center();
    c.y = y;
    view.setCenter(c);
}

void setCornerRadius(ui::View& view, double radius) {
    view.setCornerRadius(radius);
    // A radius of 0 switches clipping off, even if the view was clipping for another reason
    // before.
    view.setClipsToBounds(radius > 0);
}

namespace {

bool holdsAny(const std::vector<std::string>& list, const char* a, const char* b) {
    return std::find(list.begin(), list.end(), a) != list.end() ||
           std::find(list.begin(), list.end(), b) != list.end();
}

const fnd::Value& mainInfo() {
    return fnd::Bundle::main().infoDictionary();
}

} // namespace

std::vector<std::string> ViewControllerRotation::supportedOrientations(const fnd::Value& info) {
    const fnd::Value* list = fnd::find(info, "UISupportedInterfaceOrientations");
    // The portrait default covers a missing list or a value of another kind. An empty list stays
    // empty, which makes both supports functions false and the mask 0.
    if (!list || !list->is_array()) return {"UIInterfaceOrientationPortrait"};
    std::vector<std::string> result;
    for (const auto& item : *list)
        if (item.is_string()) result.push_back(item.get<std::string>());
    return result;
}

// Either of the two portrait names is enough.
bool ViewControllerRotation::supportsPortait(const fnd::Value& info) {
    return holdsAny(supportedOrientations(info), "UIInterfaceOrientationPortrait",
                    "UIInterfaceOrientationPortraitUpsideDown");
}

bool ViewControllerRotation::supportsLandscape(const fnd::Value& info) {
    return holdsAny(supportedOrientations(info), "UIInterfaceOrientationLandscapeLeft",
                    "UIInterfaceOrientationLandscapeRight");
}

bool ViewControllerRotation::shouldAutorotate(const fnd::Value& info) {
    return supportsLandscape(info) && supportsPortait(info);
}

// Works by group, not by single entry: a list with just "UIInterfaceOrientationLandscapeLeft"
// allows both landscape directions and gives 24, while shouldAutorotate is false for it.
ui::OrientationMask ViewControllerRotation::supportedInterfaceOrientations(const fnd::Value& info) {
    ui::OrientationMask mask = 0;
    if (supportsPortait(info)) mask |= ui::kOrientationMaskPortrait | ui::kOrientationMaskPortraitUpsideDown;
    if (supportsLandscape(info)) mask |= ui::kOrientationMaskLandscape;
    return mask;
}

std::vector<std::string> ViewControllerRotation::supportedOrientations() {
    return supportedOrientations(mainInfo());
}
bool ViewControllerRotation::supportsPortait() {
    return supportsPortait(mainInfo());
}
bool ViewControllerRotation::supportsLandscape() {
    return supportsLandscape(mainInfo());
}
bool ViewControllerRotation::shouldAutorotate() {
    return shouldAutorotate(mainInfo());
}
ui::OrientationMask ViewControllerRotation::supportedInterfaceOrientations() {
    return supportedInterfaceOrientations(mainInfo());
}

ui::InterfaceOrientation ViewControllerRotation::preferredInterfaceOrientationForPresentation() {
    return ui::Application::sharedApplication().statusBarOrientation();
}

void ViewControllerRotation::installAsDefault() {
    ui::ViewController::RotationRules rules;
    // The callbacks capture nothing and call the versions without arguments, so the Info.plist is
    // consulted when a screen asks, not at installation.
    rules.shouldAutorotate = [] { return shouldAutorotate(); };
    rules.supportedInterfaceOrientations = [] { return supportedInterfaceOrientations(); };
    rules.preferredInterfaceOrientationForPresentation = [] {
        return preferredInterfaceOrientationForPresentation();
    };
    ui::ViewController::setDefaultRotationRules(std::move(rules));
}

} // namespace portico
