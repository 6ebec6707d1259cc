// The web page screen's copyright button and the maker's red-packet offer it shows. The offer comes
// with the root container's launch report ("setCopyrightBtn") and with the answer to the screen's own
// report of a tap; the "3" edition shows a plain copyright link instead.
#include "core/MakerService.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "settings/SettingsReaders.h"
#include "web/ViewController.h"

namespace portico {

namespace {

bool copyrightEdition() {
    return settingText("WebAppCodeVersion") == "3";
}

} // namespace

void ViewController::setCopyrightBtn(const fnd::Notification& note) {
    if (copyrightEdition()) {
        if (m_copyrightBtn) m_copyrightBtn->setTitle(settingText("copyrightTitle"));
        return;
    }
    if (!note.object.is_object()) return;
    hongbaoTitle = fnd::textOf(note.object, "urlStr").value_or("");
    hongbaoURL = fnd::textOf(note.object, "url").value_or("");
    redpacketID = fnd::textOf(note.object, "redpacketID").value_or("");
    if (m_copyrightBtn) m_copyrightBtn->setTitle(hongbaoTitle);
}

void ViewController::jumpToQELM() {
    if (copyrightEdition()) {
        ui::Application::sharedApplication().openURL(settingText("copyrightUrl"));
        return;
    }
    if (hongbaoURL.empty()) return alert("提示", "红包地址为空");
    // Only a web address opens; the tap is reported either way.
    if (fnd::isHttpUrl(hongbaoURL))
        pushToQRCodeResultControllerWithUrl(hongbaoURL, hongbaoTitle);
    else
        log::info("screen", "the red-packet offer has no web address; nothing opens");
    getHongBao();
}

void ViewController::getHongBao() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    MakerService::reportRedPacketTap(redpacketID, [weak](const std::optional<MakerService::Offer>& offer) {
        auto screen = std::static_pointer_cast<ViewController>(weak.lock());
        if (!screen || !offer) return;
        if (copyrightEdition()) {
            if (screen->m_copyrightBtn) screen->m_copyrightBtn->setTitle(settingText("copyrightTitle"));
            return;
        }
        screen->hongbaoURL = offer->url;
        screen->hongbaoTitle = offer->title;
        screen->redpacketID = offer->redpacketID;
        if (screen->m_copyrightBtn) screen->m_copyrightBtn->setTitle(screen->hongbaoTitle);
    });
}

} // namespace portico
