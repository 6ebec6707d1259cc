// The tab bar controller's strip above the bar: a copyright link, or the maker's red-packet offer.
#include "core/AlertView.h"
#include "core/MakerService.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "shell/GXViewController.h"
#include "web/SecondaryPage.h"

namespace portico {

namespace {

constexpr double kStripHeight = 20;

bool copyrightEdition() {
    return settingText("WebAppCodeVersion") == "3";
}

// The text must parse and carry one of the two web schemes; an address such as "tel:123" is
// refused.
bool isWebAddress(const std::string& address) {
    const auto url = fnd::Url::parse(address);
    return url && (url->scheme == "http" || url->scheme == "https");
}

} // namespace

void GXViewController::makeCopyrightBtn() {
    copyrightBtn = ui::Button::create(ui::ButtonType::Custom);
    copyrightBtn->setBackgroundColor(ui::Color::white(1, settingFloat("TabbarAlpha")));
    if (copyrightEdition()) copyrightBtn->setTitle(settingText("copyrightTitle"));
    copyrightBtn->titleLabel()->setFont(ui::Font::systemFont(13));
    copyrightBtn->setTitleColor(ui::Color::black());
    // The controller owns the button and the button owns this handler, so a strong pointer here
    // would keep both alive for good.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    copyrightBtn->addTarget(
        [weak](ui::Control&) {
            if (auto s = std::static_pointer_cast<GXViewController>(weak.lock())) s->jumpToQELM();
        },
        ui::kControlEventTouchUpInside);
    const ui::Rect b = view()->bounds();
    // The strip sits right on top of the bar: in a view 667 high with a bar of 49 its y is 667 -
    // 49 - 20 = 598.
    copyrightBtn->setFrame({0, b.height() - tabbarHeight - kStripHeight, b.width(), kStripHeight});
    view()->addSubview(copyrightBtn);
}

void GXViewController::setCopyrightBtn(const fnd::Value& offer) {
    if (copyrightEdition()) {
        if (copyrightBtn) copyrightBtn->setTitle(settingText("copyrightTitle"));
        return;
    }
    // Anything but a dictionary keeps the offer held so far. In a dictionary a missing key empties
    // its field, and the title is read from "urlStr", not from "url".
    if (!offer.is_object()) return;
    hongbaoTitle = fnd::textOf(offer, "urlStr").value_or("");
    hongbaoURL = fnd::textOf(offer, "url").value_or("");
    redpacketID = fnd::textOf(offer, "redpacketID").value_or("");
    if (copyrightBtn) copyrightBtn->setTitle(hongbaoTitle);
}

void GXViewController::jumpToQELM() {
    if (copyrightEdition()) {
        ui::Application::sharedApplication().openURL(settingText("copyrightUrl"));
        return;
    }
    if (hongbaoTitle.empty()) {
        showAlertView("提示", "红包地址为空");
        return;
    }
    // Only a web address opens; the tap is counted either way.
    if (isWebAddress(hongbaoURL))
        pushToQRCodeResultControllerWithUrl(hongbaoURL, hongbaoTitle);
    else
        log::info("shell", "the red-packet offer has no web address; nothing opens");
    // Comes after the push, because the reply may replace the address and title that the push has
    // just used.
    getHongBao();
}

// Reports the tap and takes the reply as the next offer. Without an offer in the reply the present
// one stays, and a controller that is gone by then is left out through the weak pointer.
void GXViewController::getHongBao() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    MakerService::reportRedPacketTap(redpacketID, [weak](const std::optional<MakerService::Offer>& offer) {
        auto s = std::static_pointer_cast<GXViewController>(weak.lock());
        if (!s || !offer) return;
        if (copyrightEdition()) {
            if (s->copyrightBtn) s->copyrightBtn->setTitle(settingText("copyrightTitle"));
            return;
        }
        s->hongbaoURL = offer->url;
        s->hongbaoTitle = offer->title;
        s->redpacketID = offer->redpacketID;
        if (s->copyrightBtn) s->copyrightBtn->setTitle(s->hongbaoTitle);
    });
}

// Null when no tab is selected or when the selected controller is not a navigation controller, so
// callers must check.
std::shared_ptr<ui::NavigationController> GXViewController::selectedNavigation() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
}

void GXViewController::pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title) {
    auto page = SecondaryPage::make(SecondaryPage::requestWithSettings(url, title));
    auto navigation = selectedNavigation();
    if (page && navigation) navigation->pushViewController(page, ui::Animated::Yes);
}

// Reads the bar's present y, so it has to be called after the bar has moved. It changes only the
// strip's y.
void GXViewController::changeCopyrightBtnFrame() {
    if (!copyrightBtn || !m_tabBarView || !isViewLoaded()) return;
    const ui::Rect b = view()->bounds();
    const double barTop = m_tabBarView->y();
    double top = barTop - kStripHeight;
    if (ui::Screen::mainScreen().hasNotch()) {
        // Never lower than the home indicator's strip.
        const double inset = b.height() > b.width() ? 34 : 20;
        // With a notch and a height of 812, a bar at y 812 is 0 from the bottom, under 34, so the
        // strip stops at 812 - 34 - 20 = 758. With the bar at y 729 the distance is 83 and the
        // strip keeps 729 - 20 = 709.
        if (b.height() - barTop < inset) top = b.height() - inset - kStripHeight;
    }
    copyrightBtn->setY(top);
}

} // namespace portico
