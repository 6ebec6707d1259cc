/*
 * Plays the part of an advertisement without a network: a load is answered on the main queue
 * according to the test fill switch, and a loaded ad can present a dark placeholder screen. The ad
 * owns the placeholder, which refers back to it weakly, so the two do not keep each other alive.
 * The close button leads to close, which decides on the reward from the time elapsed and reports
 * once the screen is dismissed.
 */
#include "platform/sdk/StandInAd.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace portico::sdk {
namespace {

std::atomic<bool> g_testFill{false};

// The placeholder: a dark screen saying what it stands for, the seconds left, and a close button.
class Placeholder : public ui::ViewController {
public:
    explicit Placeholder(std::weak_ptr<StandInAd> ad) : m_ad(std::move(ad)) {}
    std::string typeName() const override { return "StandInAdPlaceholder"; }
    void viewDidLoad() override {
        auto root = view();
        const ui::Rect b = root->bounds();
        root->setBackgroundColor(ui::Color::rgb255(30, 30, 30));
        auto title = std::make_shared<ui::Label>();
        title->setFrame({0, b.height() / 2 - 40, b.width(), 40});
        title->setText("广告");
        title->setTextColor(ui::Color::whiteColor());
        title->setFont(ui::Font::boldSystemFont(28));
        title->setTextAlignment(ui::TextAlignment::Center);
        root->addSubview(title);
        m_count = std::make_shared<ui::Label>();
        // The label ends where the close button begins: at a width of 375 it spans 265 to 325 and
        // the button 325 to 365.
        m_count->setFrame({b.width() - 110, 30, 60, 30});
        m_count->setTextColor(ui::Color::whiteColor());
        m_count->setTextAlignment(ui::TextAlignment::Center);
        root->addSubview(m_count);
        auto close = ui::Button::create(ui::ButtonType::Custom, {b.width() - 50, 30, 40, 30});
        close->setTitle("✕");
        close->setTitleColor(ui::Color::whiteColor());
        std::weak_ptr<StandInAd> ad = m_ad;
        close->addTarget(
            [ad](ui::Control&) {
                if (auto a = ad.lock()) a->close();
            },
            ui::kControlEventTouchUpInside);
        root->addSubview(close);
        // Starts here and not in the constructor, because weak_from_this gives an empty pointer
        // until a shared_ptr owns the object.
        tick(static_cast<int>(StandInAd::kCountdown));
    }

private:
    // Shows the seconds left and schedules itself a second later with one less: "5s" down to "1s",
    // then an empty label. It is display only; the reward does not depend on it. The weak pointer
    // ends the chain once the screen is gone.
    void tick(int left) {
        m_count->setText(left > 0 ? std::to_string(left) + "s" : "");
        if (left <= 0) return;
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        fnd::Scheduler::main().after(1, [weak, left] {
            if (auto self = std::static_pointer_cast<Placeholder>(weak.lock())) self->tick(left - 1);
        });
    }

    std::weak_ptr<StandInAd> m_ad;
    std::shared_ptr<ui::Label> m_count;
};

} // namespace

std::shared_ptr<StandInAd> StandInAd::create(Kind kind, std::string slotId, AdEvents events) {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required,
    // since loading, showing and closing all take pointers to the object from itself.
    return std::shared_ptr<StandInAd>(new StandInAd(kind, std::move(slotId), std::move(events)));
}

StandInAd::StandInAd(Kind kind, std::string slotId, AdEvents events)
    : m_kind(kind), m_slotId(std::move(slotId)), m_events(std::move(events)) {}

void StandInAd::setTestFill(bool fill) {
    g_testFill = fill;
}

void StandInAd::loadAdData() {
    recordCall("StandInAd.load " + m_slotId);
    std::weak_ptr<StandInAd> weak = weak_from_this();
    // Read at the time of the call, so switching test fill afterwards does not change a load
    // already under way.
    const bool fill = g_testFill;
    fnd::Scheduler::main().async([weak, fill] {
        // An ad released before its answer arrives gets no events.
        auto self = weak.lock();
        if (!self) return;
        if (!fill) {
            log::info("ads", "no advertisement for slot " + self->m_slotId);
            if (self->m_events.onLoadFailed) self->m_events.onLoadFailed("no fill");
            return;
        }
        self->m_loaded = true;
        if (self->m_events.onLoaded) self->m_events.onLoaded();
        if (self->m_events.onRendered) self->m_events.onRendered();
    });
}

bool StandInAd::showFrom(const ui::ViewControllerPtr& controller) {
    // Refuses a second show while a placeholder is up, which would overwrite the pointer that
    // close needs.
    if (!m_loaded || !controller || m_placeholder) return false;
    m_placeholder = std::make_shared<Placeholder>(weak_from_this());
    m_placeholder->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    m_shownAt = fnd::Scheduler::main().now();
    controller->presentViewController(m_placeholder, ui::Animated::Yes);
    return true;
}

void StandInAd::close() {
    if (!m_placeholder) return;
    // Cleared before the dismissal starts, so a second tap on the close button returns above and
    // the events are not sent twice.
    auto placeholder = std::exchange(m_placeholder, nullptr);
    // Measured before the dismissal, so its animation does not count as viewing time. Shown at
    // 100, a close at 104.9 earns nothing and one at 105 earns the reward.
    const bool watched = fnd::Scheduler::main().now() - m_shownAt >= kCountdown;
    auto self = shared_from_this();
    // The strong pointer keeps the ad alive until the dismissal has finished. The reward is
    // reported before the closing, so a handler of onClosed can rely on having heard of it.
    placeholder->dismissViewController(ui::Animated::Yes, [self, watched] {
        if (self->isRewarded() && watched && self->m_events.onRewardVerified)
            self->m_events.onRewardVerified(true);
        if (self->m_events.onClosed) self->m_events.onClosed();
    });
}

} // namespace portico::sdk
