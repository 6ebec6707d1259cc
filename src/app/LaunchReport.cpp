/*
 * Reports the launch and, if an offer comes back, passes it on as a notification; without an offer
 * nothing is posted.
 */
#include "app/LaunchReport.h"

#include "app/LaunchFlow.h"
#include "core/MakerService.h"
#include "core/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"

namespace portico {

void getHongBao(SliderViewController&) {
    MakerService::reportLaunch([](const std::optional<MakerService::Offer>& offer) {
        if (!offer) return;
        fnd::Value object = fnd::Value::object();
        // "urlStr" carries the offer's title; the address is under "url".
        object["urlStr"] = offer->title;
        object["url"] = offer->url;
        object["redpacketID"] = offer->redpacketID;
        fnd::NotificationCenter::defaultCenter().post(notification::kSetCopyrightBtn, std::move(object));
    });
}

void installLaunchReport() {
    auto& flow = LaunchFlow::shared();
    // A step already present stays, so a repeated call changes nothing.
    if (!flow.getHongBao) flow.getHongBao = getHongBao;
}

} // namespace portico
