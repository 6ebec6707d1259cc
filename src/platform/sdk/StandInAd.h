// Stand-ins for the advertisement objects of the two advertising SDKs (interstitials, full-screen and
// rewarded videos). This system reaches no advertisement network: a load fails as an SDK without fill
// does (logged, told to onLoadFailed). With test fill switched on, a load succeeds and a show presents
// a full-screen placeholder with a 5-second countdown; closing it after the countdown verifies the
// reward of a rewarded video, closing it earlier does not.
//
// Threads: main queue only; events arrive on the main queue, after the call that caused them.
#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::sdk {

struct AdEvents {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
    std::function<void()> onRendered;
    std::function<void(bool verified)> onRewardVerified;
    std::function<void()> onClosed;
};

class StandInAd : public std::enable_shared_from_this<StandInAd> {
public:
    enum class Kind {
        ExpressInterstitial,
        ExpressFullScreenVideo,
        RewardedVideo,
        TXInterstitial,
        TXRewardedVideo
    };
    static constexpr double kCountdown = 5;

    static std::shared_ptr<StandInAd> create(Kind kind, std::string slotId, AdEvents events);
    // Whether loads get an advertisement (the "ad_test_fill" setting; off by default).
    static void setTestFill(bool fill);

    Kind kind() const { return m_kind; }
    const std::string& slotId() const { return m_slotId; }
    bool isLoaded() const { return m_loaded; }
    bool isRewarded() const { return m_kind == Kind::RewardedVideo || m_kind == Kind::TXRewardedVideo; }

    void loadAdData();
    // Presents the placeholder from the controller; false when nothing was loaded.
    bool showFrom(const ui::ViewControllerPtr& controller);
    // The shown placeholder (tests and the close button).
    ui::ViewControllerPtr placeholder() const { return m_placeholder; }
    void close();

private:
    StandInAd(Kind kind, std::string slotId, AdEvents events);

    Kind m_kind;
    std::string m_slotId;
    AdEvents m_events;
    bool m_loaded = false;
    double m_shownAt = 0;
    ui::ViewControllerPtr m_placeholder;
};

} // namespace portico::sdk
