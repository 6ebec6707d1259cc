// The start page of the root container: the start image with its countdown, the exit animations, and
// the end of the launch display.
#include "app/IntroductionView.h"
#include "app/SliderViewController.h"
#include "core/AdvData.h"
#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "shell/SuspersionBtn.h"

namespace portico {

namespace {

// Used when AdvData::countdownSeconds gives 0.
constexpr int kDefaultStartSeconds = 5;
constexpr double kExitDuration = 0.4;
constexpr double kEndDuration = 1;

// The exit of a view by "splashAnimator": out to the left, right, top or bottom, else a fade.
void applyExit(ui::View& view, const std::string& type, double w, double h) {
    // Each frame keeps the size and moves the view by exactly its own width or height: with w =
    // 390, type "1" ends at x = -390. Other values, "0" among them, fade in place.
    if (type == "1")
        view.setFrame({-w, 0, w, h});
    else if (type == "2")
        view.setFrame({w, 0, w, h});
    else if (type == "3")
        view.setFrame({0, -h, w, h});
    else if (type == "4")
        view.setFrame({0, h, w, h});
    else
        view.setAlpha(0);
}

// Whether an advertisement of an earlier launch is stored (a dictionary with entries).
bool hasStoredAdvertisement() {
    const fnd::Value stored = AdvData::stored();
    return stored.is_object() && !stored.empty();
}

} // namespace

std::string SliderViewController::countdownTitle(int seconds) {
    // The number follows the text with no separator, so a text "Skip" with 5 seconds gives
    // "Skip5".
    return settingText("jumpCanRedeploy") + std::to_string(seconds);
}

// Puts up the start image, then picks how it ends: at once, after the start time, or through
// addADView. The countdown on the button and the delayed step are separate timers started with the
// same number of seconds.
void SliderViewController::addStartView() {
    advTypeString = settingText("adveType");
    imageView = std::make_shared<ui::ImageView>(view()->bounds());
    imageView->setImage(imageNamed("MyNewlauchImg.png"));
    imageView->setContentMode(ui::ContentMode::ScaleToFill);
    imageView->setUserInteractionEnabled(true);
    imageView->setAccessibilityIdentifier("startImage");
    view()->addSubview(imageView);
    imageView->setConstraints(ui::Constraints::fill());
    if (!settingOn("isRemoveLaunchImg")) {
        imageView->removeFromSuperview();
        // The pointer must be cleared before endOfLaunchWhenUncovered, which takes a set imageView
        // as a cover and would return without ending the launch.
        imageView.reset();
        alertPrivacyView();
        endOfLaunchWhenUncovered();
        return;
    }
    int seconds = AdvData::countdownSeconds(static_cast<double>(settingInt("startPageTime")));
    if (seconds == 0) seconds = kDefaultStartSeconds;
    // Non-zero means the start time is still running, and removeStartView refuses to act until it
    // is 0. That is why the delayed steps below clear it first.
    startPageTime = seconds;
    if (!hasStoredAdvertisement() && settingOn("isShowSkip") && !settingOn("isGifADV")) {
        count = seconds;
        auto button = timeButton();
        button->setTitle(countdownTitle(count));
        imageView->addSubview(button);
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        // The id is kept so that timeAction and tapAction1 can cancel the repeating timer; both
        // then set it to 0.
        countDownTimer = fnd::Scheduler::main().every(1, [weakSelf] {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->timeAction();
        });
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Runs a step on the main scheduler after a delay, handing it the container only if that still
    // exists, so the steps need no check of their own.
    auto later = [weakSelf](double seconds, auto step) {
        fnd::Scheduler::main().after(seconds, [weakSelf, step] {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock())) step(*self);
        });
    };
    // With "is_adve" on, removeStartView is not scheduled here. Type "1" shows the start image for
    // its full time before addADView; other types call addADView immediately.
    if (settingOn("is_adve")) {
        if (advTypeString == "1") {
            later(seconds, [](SliderViewController& self) {
                self.startPageTime = 0;
                self.addADView();
            });
        } else {
            addADView();
        }
        return;
    }
    later(seconds, [](SliderViewController& self) {
        self.startPageTime = 0;
        self.removeStartView();
    });
}

ui::ButtonPtr SliderViewController::timeButton() {
    // Built once and kept, so timeAction can change the title of the button that addStartView put
    // on the image.
    if (m_timeButton) return m_timeButton;
    const double width = ui::Screen::mainScreen().bounds().width();
    m_timeButton = ui::Button::create(ui::ButtonType::Custom, {width - 70, 60, 60, 30});
    m_timeButton->setBackgroundColor(ui::Color::black());
    m_timeButton->setAlpha(0.5);
    m_timeButton->titleLabel()->setFont(ui::Font::systemFont(13));
    m_timeButton->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    m_timeButton->setTitleColor(ui::Color::whiteColor());
    m_timeButton->setCornerRadius(5);
    m_timeButton->setClipsToBounds(true);
    m_timeButton->setAccessibilityIdentifier("timeButton");
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    m_timeButton->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->tapAction1();
        },
        ui::kControlEventTouchUpInside);
    return m_timeButton;
}

// One tick per second. Starting from 5, the titles run 4, 3, 2, 1, 0, and the fifth tick ends the
// countdown.
void SliderViewController::timeAction() {
    count -= 1;
    if (count <= 0) {
        count = 0;
        // Cancelled before the removal starts, since another tick would find count at 0 and start
        // it again.
        fnd::Scheduler::main().cancel(countDownTimer);
        countDownTimer = 0;
        startPageTime = 0;
        if (isReachProgress)
            removeAD();
        else
            waitForReadyThen(&SliderViewController::removeAD);
    }
    if (m_timeButton) m_timeButton->setTitle(countdownTitle(count));
}

// After the time is over the launch waits for the main page's ready report at most `splashWaitTime`
// seconds; then it counts as ready and the step runs again.
void SliderViewController::waitForReadyThen(void (SliderViewController::*step)()) {
    // One wait at a time: it runs the step of the call that started it, and a step passed while it
    // is pending is dropped, not queued.
    if (m_readyWaitPending) return;
    m_readyWaitPending = true;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    fnd::Scheduler::main().after(splashWaitTime, [weakSelf, step] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        self->m_readyWaitPending = false;
        self->count = 0;
        // Set before the step runs; otherwise removeStartView would find the page not ready and
        // begin another wait.
        self->isReachProgress = true;
        ((*self).*step)();
    });
}

// A tap on the button skips both the remaining time and the wait for the main page. A
// removeStartView already scheduled is not cancelled, but it returns early once imageView is gone.
void SliderViewController::tapAction1() {
    if (advImageView) advImageDisappear();
    if (imageView) startHomepageDisappear();
    fnd::Scheduler::main().cancel(countDownTimer);
    countDownTimer = 0;
}

void SliderViewController::removeStartView() {
    // The image may already have left through a tap, and the start time must be over. Only then is
    // the main page's readiness asked for.
    if (!imageView || startPageTime != 0) return;
    if (!isReachProgress) return waitForReadyThen(&SliderViewController::removeStartView);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The block changes no view itself: startHomepageDisappear queues the exit, which runs as its
    // own animation of kExitDuration.
    ui::animate(
        kEndDuration, [this] { startHomepageDisappear(); },
        [weakSelf](bool) {
            auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
            if (!self) return;
            if (!settingOn("is_adve")) self->addObserverFunction();
            // suBtn returns the same object each time, so this and endOfLaunchWhenUncovered cannot
            // produce two buttons.
            if (settingInt("isFloatMenu") != 0) self->view()->addSubview(self->suBtn());
        });
}

void SliderViewController::startHomepageDisappear() {
    std::string type = settingText("splashAnimator");
    // "0" matches none of the directions in applyExit and therefore fades.
    if (type.empty()) type = "0";
    if (!imageView) return;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    fnd::Scheduler::main().async([weakSelf, type] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        // Checked again because the image can be removed between queuing this task and running it.
        if (self && self->imageView) self->startupHomepageWithView(self->imageView, self->view(), type);
    });
}

void SliderViewController::startupHomepageWithView(const ui::ViewPtr& view, const ui::ViewPtr& superView,
                                                   const std::string& type) {
    if (!view || !superView) return;
    // Pins would put the view back in place at the next layout pass.
    view->setConstraints({});
    // The parameter hides the member function of the same name, so this-> is needed to measure the
    // container's view and not the one leaving.
    const double w = this->view()->width();
    const double h = this->view()->height();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The animation block borrows locals by reference and so must run before this function
    // returns. The completion comes later and holds only the weak pointer.
    ui::animate(
        kExitDuration, [&] { applyExit(*view, type, w, h); },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->startupAnimationDone();
        });
}

// Both covers are dropped before endOfLaunchWhenUncovered looks at them. If two exits finish one
// after the other, the second finds imageView empty and does not ask for the privacy statement
// again.
void SliderViewController::startupAnimationDone() {
    if (imageView) {
        dropStartImage();
        alertPrivacyView();
    }
    if (advImageView) {
        advImageView->removeFromSuperview();
        advImageView.reset();
    }
    endOfLaunchWhenUncovered();
}

void SliderViewController::dropStartImage() {
    if (!imageView) return;
    imageView->removeFromSuperview();
    imageView.reset();
}

// The 1-second fade of the start image, then the privacy statement.
void SliderViewController::startImageFade() {
    // With no image there is nothing to fade, so the steps of the completion below run directly.
    if (!imageView) {
        alertPrivacyView();
        return endOfLaunchWhenUncovered();
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    ui::animate(
        kEndDuration, [this] { imageView->setAlpha(0); },
        [weakSelf](bool) {
            auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
            if (!self) return;
            self->dropStartImage();
            self->alertPrivacyView();
            self->endOfLaunchWhenUncovered();
        });
}

// Once nothing of the launch display covers the main page any more, the main page starts watching
// the network and the floating button comes to the front, whichever way the cover went.
void SliderViewController::endOfLaunchWhenUncovered() {
    const auto guide = introductionView();
    // A guide that still exists but has left its superview does not count as a cover. Callers need
    // not know which cover is last: each call returns until none is left.
    if (imageView || advImageView || videoADVView || (guide && guide->superview())) return;
    // Read before addObserverFunction sets the flag; read afterwards it would be false every time
    // and the button would never be added here.
    const bool first = !m_endOfLaunchPosted;
    addObserverFunction();
    if (first && settingInt("isFloatMenu") != 0) view()->addSubview(suBtn());
}

void SliderViewController::addObserverFunction() {
    if (m_endOfLaunchPosted) return;
    // Set before posting, so an observer that leads back here cannot cause a second post.
    m_endOfLaunchPosted = true;
    fnd::NotificationCenter::defaultCenter().post(notification::kFunctionPWKWebview, std::string("999"));
}

} // namespace portico
