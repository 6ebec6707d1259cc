// The privacy statement of the root container.
#include "app/SliderViewController.h"
#include "core/VersionCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "web/SecondaryPage.h"

#include <algorithm>

namespace portico {

namespace {

constexpr const char* kAgreedKey = "standardEveryPrivacyStatement";

// A clause address without any blank; nothing when it is missing, empty or its unset value.
std::optional<std::string> clauseAddress(const std::string& key) {
    std::string url = settingText(key);
    // Spaces go from the whole text, not just its ends, and before the two tests, so a value of
    // spaces alone counts as empty.
    url.erase(std::remove(url.begin(), url.end(), ' '), url.end());
    if (url.empty() || url == "_" + key) return std::nullopt;
    return url;
}

} // namespace

// Several ends of the launch display call this, so it must stand being called repeatedly: the
// settings, the stored agreement and pViewCount decide whether a card is still due.
void SliderViewController::alertPrivacyView() {
    if (!settingOn("isOpenPrivacyStatement")) return;
    // With "everyPrivacyStatement" on, the stored agreement is not even looked at.
    if (!settingOn("everyPrivacyStatement") &&
        fnd::UserDefaults::standardUserDefaults().boolForKey(kAgreedKey))
        return;
    if (pViewCount == 1) return;
    // Stays 1 after didSelectLeftBtn has dropped the card, so a later call on this container does
    // not bring it back.
    pViewCount = 1;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    // The card leaves 40 points free on each side once centred: on a screen 390 wide it is 310
    // wide.
    pView = PrivacyView::create({0, 0, screen.width() - 80, 300});
    pView->setBackgroundColor(ui::Color::whiteColor());
    pView->setCenter({screen.width() / 2, screen.height() / 2});
    pView->setBorderWidth(0.5);
    pView->setBorderColor(ui::Color::lightGray());
    pView->setCornerRadius(8);
    pView->setClipsToBounds(true);
    pView->setAccessibilityIdentifier("privacyCard");
    pView->delegate = std::static_pointer_cast<SliderViewController>(shared_from_this());
    view()->addSubview(pView);
}

void SliderViewController::didSelectLeftBtn(ui::Button&) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setBool(kAgreedKey, true);
    defaults.synchronize();
    if (pView) pView->removeFromSuperview();
    pView.reset();
}

// Refusing writes nothing under kAgreedKey, so it never counts as an agreement at the next launch.
void SliderViewController::didSelectRightBtn(ui::Button&) {
    // The stored state reaches the disk before the application ends.
    fnd::UserDefaults::standardUserDefaults().synchronize();
    VersionCheck::exitApplicationFrom(view()->window());
}

void SliderViewController::didSelectLeftUrl() {
    // Without a usable address the tap does nothing; otherwise "browserOpenPrivacy" chooses
    // between openURL and a full-screen page inside the application.
    if (auto url = clauseAddress("privacy_statement_clause_url_left"))
        settingOn("browserOpenPrivacy") ? openUseBrowserWithUrl(*url) : goToQRVCWithURL(*url);
}

void SliderViewController::didSelectRightUrl() {
    if (auto url = clauseAddress("privacy_statement_clause_url_right"))
        settingOn("browserOpenPrivacy") ? openUseBrowserWithUrl(*url) : goToQRVCWithURL(*url);
}

void SliderViewController::goToQRVCWithURL(const std::string& url) {
    SecondaryPageRequest request = SecondaryPage::requestWithSettings(url, {});
    request.showNavView = true;
    auto page = SecondaryPage::make(request);
    // No page means nothing to present, and the card stays as it is.
    if (!page) return;
    page->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(page, ui::Animated::Yes);
}

void SliderViewController::openUseBrowserWithUrl(const std::string& url) {
    ui::Application::sharedApplication().openURL(url);
}

} // namespace portico
