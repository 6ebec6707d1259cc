/*
 * Keeps one table that pairs the name of a pluggable part with a function telling whether it is
 * plugged, and derives the checks from it. The functions ask the shared objects at the moment of
 * the call, so an answer holds only for that moment and the check has to run after the plugging.
 * The start-up check takes the unfilled names in table order and turns the first one that is not
 * excused into an error.
 */
#include "app/Seams.h"

#include "app/LaunchFlow.h"
#include "commands/AppDelegateState.h"
#include "pages/NativePageRoutes.h"
#include "shell/ShareServices.h"
#include "web/BarCodeScanner.h"
#include "web/PWKWebView.h"
#include "web/ScreenServices.h"
#include "web/SecondaryPage.h"

#include <algorithm>

namespace portico {

namespace {

struct Seam {
    const char* name;
    // A plain function pointer, so the table takes template instances, static methods and lambdas
    // without captures alike.
    bool (*filled)();
};

// The member pointer is a template argument, which gives each member its own function without
// parameters; the cast asks whether the member is set.
template <auto Member> bool screenService() {
    return static_cast<bool>(ScreenServices::shared().*Member);
}
template <auto Member> bool pageRoute() {
    return static_cast<bool>(NativePageRoutes::shared().*Member);
}
template <auto Member> bool launchStep() {
    return static_cast<bool>(LaunchFlow::shared().*Member);
}

const Seam kSeams[] = {
    {"ScreenServices.share", screenService<&ScreenServices::share>},
    {"ScreenServices.scanQRCode", screenService<&ScreenServices::scanQRCode>},
    {"ScreenServices.makeAboutPage", screenService<&ScreenServices::makeAboutPage>},
    {"ScreenServices.showPhotos", screenService<&ScreenServices::showPhotos>},
    {"ScreenServices.nativeLinkRoute", screenService<&ScreenServices::nativeLinkRoute>},
    {"ScreenServices.setPaymentWindow", screenService<&ScreenServices::setPaymentWindow>},
    {"SecondaryPage", SecondaryPage::plugged},
    {"BarCodeScanner", BarCodeScanner::plugged},
    {"ShareServices", [] { return ShareServices::shared() != nullptr; }},
    {"PWKWebView.videoPlayerFactory", PWKWebView::videoPlayerPlugged},
    {"NativePageRoutes.tabIndexOfLink", pageRoute<&NativePageRoutes::tabIndexOfLink>},
    {"NativePageRoutes.pageOfLink", pageRoute<&NativePageRoutes::pageOfLink>},
    {"LaunchFlow.suBtn", launchStep<&LaunchFlow::suBtn>},
    {"LaunchFlow.setIntroductionView", launchStep<&LaunchFlow::setIntroductionView>},
    {"LaunchFlow.getAD", launchStep<&LaunchFlow::getAD>},
    {"LaunchFlow.addStartView", launchStep<&LaunchFlow::addStartView>},
    {"LaunchFlow.removeStartView", launchStep<&LaunchFlow::removeStartView>},
    {"LaunchFlow.removeAD", launchStep<&LaunchFlow::removeAD>},
    {"LaunchFlow.getHongBao", launchStep<&LaunchFlow::getHongBao>},
    {"AppDelegateState", [] { return AppDelegateState::shared() != nullptr; }},
};

} // namespace

std::vector<std::string> seamNames() {
    std::vector<std::string> names;
    for (const auto& seam : kSeams)
        names.emplace_back(seam.name);
    return names;
}

std::vector<std::string> unfilledSeams() {
    std::vector<std::string> names;
    for (const auto& seam : kSeams)
        if (!seam.filled()) names.emplace_back(seam.name);
    return names;
}

// Names are compared as whole strings with those in kSeams, so an entry must be spelled exactly as
// there. With the list empty, one unfilled seam is enough to make checkSeams fail.
const std::vector<std::string>& seamsWaitingForFeatures() {
    // A feature that fills its seam removes its line here.
    static const std::vector<std::string> kWaiting = {};
    return kWaiting;
}

fnd::Status checkSeams() {
    const auto& waiting = seamsWaitingForFeatures();
    for (const auto& name : unfilledSeams())
        if (std::find(waiting.begin(), waiting.end(), name) == waiting.end())
            return fnd::Error{"startup", 1, "the seam " + name + " is not filled at start-up"};
    return fnd::Ok{};
}

} // namespace portico
