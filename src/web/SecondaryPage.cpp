/*
 * Keeps one process-wide maker function and turns each page request into a call of it, so an
 * opener never needs the type of the page it opens. A request can come from the settings, with its
 * bar colours filled in, and then goes to the maker as it stands.
 */
#include "web/SecondaryPage.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "settings/SettingsReaders.h"
#include "web/ViewController.h"

namespace portico {

namespace {
// A function-local static is built at its first use, so a maker plugged in by another file's
// static start-up code still finds it ready.
SecondaryPage::Maker& maker() {
    static SecondaryPage::Maker m;
    return m;
}
} // namespace

void SecondaryPage::setMaker(Maker m) {
    maker() = std::move(m);
}

bool SecondaryPage::plugged() {
    return static_cast<bool>(maker());
}

ui::ViewControllerPtr SecondaryPage::make(const SecondaryPageRequest& request) {
    if (!maker()) {
        log::info("shell", "no secondary web page to open an address in");
        return nullptr;
    }
    return maker()(request);
}

SecondaryPageRequest SecondaryPage::requestWithSettings(const std::string& url, const std::string& title) {
    SecondaryPageRequest request;
    request.beginUrl = url;
    request.title = title;
    const double alpha = settingFloat("NavBarAlpha");
    if (settingOn("is_nav_menu")) {
        const std::string type = settingText("navBackgroundType");
        if (type == "1")
            request.navBackgroundImage =
                ViewController::imageByApplyingAlpha(alpha, imageNamed(settingText("navBackgroundImageiOS")));
        else if (type == "0")
            request.navBgColor = settingColor("NavBarBgColor", alpha);
    } else {
        request.navBgColor = settingColor("StatusBarColor", alpha);
    }
    request.titleColor = settingColor("NavBarTitleColor", 1);
    return request;
}

namespace testing {
void resetSecondaryPage() {
    maker() = {};
}
} // namespace testing

} // namespace portico
