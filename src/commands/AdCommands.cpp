// Advertisement commands of the two advertising SDKs (stand-ins: without test fill no advertisement
// loads). Only the rewarded videos answer, to the container's download-and-reward function
// (`saveCallback`) as it stands when they answer. Each load replaces the object of its kind.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "platform/foundation/Log.h"
#include "platform/sdk/StandInAd.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace portico::commands {

namespace {

using sdk::StandInAd;

// Looked up at each show, so the advertisement goes over the window that is key at that moment.
// The result is null when there is no key window.
ui::ViewControllerPtr keyRoot() {
    auto window = ui::Application::sharedApplication().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// Creates an advertisement and starts its load before returning it. The "ad_test_fill" setting is
// read on each call, so a change counts from the next load on.
std::shared_ptr<StandInAd> makeAd(StandInAd::Kind kind, const std::string& slot, sdk::AdEvents events = {}) {
    StandInAd::setTestFill(settingOn("ad_test_fill"));
    // A caller's own failure function is kept. None of the callers here passes one, so a failed
    // load reaches the log and not the page.
    if (!events.onLoadFailed)
        events.onLoadFailed = [](const std::string& error) {
            log::info("ads", "an advertisement did not load: " + error);
        };
    auto ad = StandInAd::create(kind, slot, std::move(events));
    ad->loadAdData();
    return ad;
}

// The advertisement objects and the reward text one container keeps.
struct ContainerAds {
    // Held weakly so that the advertisements do not keep a closed page alive; once it expires,
    // adsOf may drop the entry.
    std::weak_ptr<BridgeContainer> container;
    std::shared_ptr<StandInAd> fullscreen, rewarded, txInterstitial, txRewarded;
    // "1" or "0" after a verification, empty until one comes.
    std::optional<std::string> rewardstr;
};

// The map is allocated once and never deleted, so no advertisement is destroyed by static cleanup
// at exit. Entries of a std::map do not move when others come or go, which loadRewardVideoAd
// relies on when it keeps a pointer to one.
std::map<const BridgeContainer*, ContainerAds>& allAds() {
    static auto* ads = new std::map<const BridgeContainer*, ContainerAds>();
    return *ads;
}

ContainerAds& adsOf(BridgeCall& call) {
    auto& all = allAds();
    // Sweeping comes before the lookup because the key is a bare address: a new container made
    // where a gone one stood would otherwise inherit its advertisements and reward text.
    std::erase_if(all, [](const auto& entry) { return entry.second.container.expired(); });
    auto& ads = all[&call.container()];
    // An entry just made by the lookup has an empty weak pointer, which counts as expired, so
    // without this line the next sweep would remove it.
    ads.container = call.weakContainer();
    return ads;
}

// Answers the container's reward function.
std::function<void(const std::string&)> answerer(BridgeCall& call) {
    // The function name is read when the answer is sent. If one rewarded video loads with "a" and
    // the other kind then loads with "b", both answer to "b".
    return [weak = call.weakContainer()](const std::string& text) {
        if (auto container = weak.lock()) container->answerPage(container->bridgeFields().saveCallback, text);
    };
}

// The express interstitial: one for the whole application, shown by itself once rendered.
struct ChapinInterstitial {
    std::shared_ptr<StandInAd> interstitialAd;
    static ChapinInterstitial& shareChapinInterstitial() {
        static auto* shared = new ChapinInterstitial();
        return *shared;
    }
    void ChapinInterstitialAdid(const std::string& adId, double width, double height) {
        log::info("ads", "an express interstitial of " + std::to_string(std::lround(width)) + "x" +
                             std::to_string(std::lround(height)) + " points");
        // The callback finds the advertisement through the shared object instead of capturing it,
        // so the advertisement never holds a reference to itself.
        interstitialAd =
            makeAd(StandInAd::Kind::ExpressInterstitial, adId,
                   {.onRendered = [] { shareChapinInterstitial().startChapinInterstitialAd(); }});
    }
    void startChapinInterstitialAd() {
        if (interstitialAd) interstitialAd->showFrom(keyRoot());
    }
};

void openInterstitial(BridgeCall& call) {
    ChapinInterstitial::shareChapinInterstitial().ChapinInterstitialAdid(
        textOf(call.body(), "adId"), numberOf(call.body(), "width"), numberOf(call.body(), "height"));
}

void loadFullScreenVideoAd(BridgeCall& call) {
    adsOf(call).fullscreen = makeAd(StandInAd::Kind::ExpressFullScreenVideo, textOf(call.body(), "adId"));
}

void showFullVoideoAd(BridgeCall& call) {
    auto root = keyRoot();
    // The style belongs to the root controller, not the advertisement, so it is set before showing
    // and stays set afterwards.
    if (root) root->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    if (auto& ad = adsOf(call).fullscreen) ad->showFrom(root);
}

void loadRewardVideoAd(BridgeCall& call) {
    // Stored before the load starts, so that an early close already finds this request's function.
    call.container().bridgeFields().saveCallback = call.callbackMethod();
    auto& ads = adsOf(call);
    // A new video starts without the verification of the one before.
    ads.rewardstr.reset();
    const auto& b = call.body();
    log::info("ads", "a rewarded video for " + textOf(b, "name") + " x" + std::to_string(intOf(b, "num")));
    auto answer = answerer(call);
    // A plain pointer into the map. It stays good while the container lives, because adsOf erases
    // only entries whose container has expired; both callbacks must therefore test the weak
    // pointer before they touch it.
    auto* state = &ads;
    auto weak = call.weakContainer();
    ads.rewarded = makeAd(StandInAd::Kind::RewardedVideo, textOf(b, "adId"),
                          {.onRewardVerified =
                               [weak, state](bool verified) {
                                   // Only recorded here; the page hears of it when the video
                                   // closes. Verified and then closed answers "1", closed with no
                                   // verification answers "0".
                                   if (!weak.expired()) state->rewardstr = verified ? "1" : "0";
                               },
                           .onClosed =
                               [weak, state, answer] {
                                   // A close without a verification is no reward.
                                   if (!weak.expired()) answer(state->rewardstr.value_or("0"));
                               }});
}

void showRewardVideoAd(BridgeCall& call) {
    // With no load before it the pointer is null and the command does nothing; the other show
    // commands follow the same rule.
    if (auto& ad = adsOf(call).rewarded) ad->showFrom(keyRoot());
}

void TXLoadInsertScreenAD(BridgeCall& call) {
    adsOf(call).txInterstitial = makeAd(StandInAd::Kind::TXInterstitial, textOf(call.body(), "posID"));
}

void TXShowInsertScreenAD(BridgeCall& call) {
    if (auto& ad = adsOf(call).txInterstitial) ad->showFrom(keyRoot());
}

void TXLoadRewardVideoAD(BridgeCall& call) {
    call.container().bridgeFields().saveCallback = call.callbackMethod();
    auto answer = answerer(call);
    // This kind listens to no verification: closing the video answers "1" by itself.
    adsOf(call).txRewarded = makeAd(StandInAd::Kind::TXRewardedVideo, textOf(call.body(), "posID"),
                                    {.onClosed = [answer] { answer("1"); }});
}

void TXShowRewardVideoAD(BridgeCall& call) {
    if (auto& ad = adsOf(call).txRewarded) ad->showFrom(keyRoot());
}

} // namespace

fnd::Status plugAds(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"openInterstitial", openInterstitial},
                               {"loadFullScreenVideoAd", loadFullScreenVideoAd},
                               {"showFullVoideoAd", showFullVoideoAd},
                               {"loadRewardVideoAd", loadRewardVideoAd},
                               {"showRewardVideoAd", showRewardVideoAd},
                               {"TXLoadInsertScreenAD", TXLoadInsertScreenAD},
                               {"TXShowInsertScreenAD", TXShowInsertScreenAD},
                               {"TXLoadRewardVideoAD", TXLoadRewardVideoAD},
                               {"TXShowRewardVideoAD", TXShowRewardVideoAD},
                           });
}

} // namespace portico::commands
