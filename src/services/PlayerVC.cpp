/*
 * Shows one video with its controls laid over it, and holds playback on a cellular network until
 * the viewer agrees. viewDidLoad() builds the views, starts playback, checks the network and then
 * listens for changes; both network paths end in pause() and the same alert. m_networkStatus
 * remembers the last network seen, and playInWWAN the viewer's consent. Button, alert and
 * notification handlers hold the page weakly, so none of them keeps it alive after it is
 * dismissed.
 */
#include "services/PlayerVC.h"

#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "web/PWKWebView.h"

namespace portico {

// The address is taken as it is; viewDidLoad() decides whether it can be played. The page has to
// be owned by a shared_ptr, because its handlers are built from shared_from_this().
std::shared_ptr<PlayerVC> PlayerVC::create(std::string videoUrl, std::string videoTitle) {
    auto page = std::make_shared<PlayerVC>();
    page->videoUrl = std::move(videoUrl);
    page->videoTitle = std::move(videoTitle);
    page->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    return page;
}

// The web container gets a factory and so needs to know only a view controller, not this class.
// Each request makes a new page.
void PlayerVC::plugIntoContainers() {
    PWKWebView::setVideoPlayerFactory(
        [](const std::string& url, const std::string& title) -> ui::ViewControllerPtr {
            return create(url, title);
        });
}

void PlayerVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::black());

    // Read once and added to every horizontal pin. With a notch (44) the back button starts at 52
    // and the title at 104, ending 60 from the right; without one these are 8, 60 and 16.
    const double inset = sideInset(ui::Screen::mainScreen().hasNotch());
    auto layer = std::make_shared<ui::PlayerLayer>(ui::Rect{});
    if (auto placeholder = imageNamed("loading_bgView1")) layer->setImage(placeholder);
    playerFatherView = layer;
    playerFatherView->setConstraints({.top = ui::Pin::fixed(0),
                                      .left = ui::Pin::fixed(inset),
                                      .bottom = ui::Pin::fixed(0),
                                      .right = ui::Pin::fixed(inset)});
    // Added before the buttons and the title, so that they lie above the picture.
    root->addSubview(playerFatherView);

    // shared_from_this() yields the base type, hence the cast in `self`. Once the page is gone the
    // cast gives null, which each handler tests.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto self = [weak] { return std::static_pointer_cast<PlayerVC>(weak.lock()); };
    backButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, 44, 44});
    backButton->titleLabel()->setFont(ui::Font::systemFont(24));
    backButton->setTitleColor(ui::Color::whiteColor());
    backButton->setTitle("<");
    backButton->setConstraints({.top = ui::Pin::fixed(8), .left = ui::Pin::fixed(inset + 8)});
    backButton->addTarget(
        [self](ui::Control&) {
            if (auto page = self()) page->back();
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(backButton);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 10, 44});
    titleLabel->setText(videoTitle);
    titleLabel->setTextColor(ui::Color::whiteColor());
    titleLabel->setFont(ui::Font::systemFont(16));
    titleLabel->setConstraints({.top = ui::Pin::fixed(8),
                                .left = ui::Pin::fixed(inset + 60),
                                .right = ui::Pin::fixed(inset + 16),
                                .height = ui::Pin::fixed(44)});
    root->addSubview(titleLabel);

    playButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, 64, 44});
    playButton->setTitleColor(ui::Color::whiteColor());
    playButton->titleLabel()->setFont(ui::Font::systemFont(22));
    playButton->setConstraints({.left = ui::Pin::fixed(inset + 8), .bottom = ui::Pin::fixed(8)});
    playButton->addTarget(
        [self](ui::Control&) {
            // The toggle follows the page's own flag, not the state of the player.
            if (auto page = self()) page->m_playing ? page->pause() : page->play();
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(playButton);

    m_networkStatus = net::NetworkStatus::NotReachable;
    // Only web addresses are played.
    if (fnd::isHttpUrl(videoUrl)) {
        playerView = ui::VideoPlayer::create(videoUrl);
        layer->setPlayer(playerView);
    } else {
        log::info("player", "a video address that is no web address is not played");
    }
    // Playback has to start before the network check: on a cellular network the check pauses, and
    // a later play() would undo that.
    play();
    internetStatus();
    m_reachabilityObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kNetworkReachabilityChangedNotification, [self](const fnd::Notification& n) {
            auto page = self();
            // A notification whose object is not an integer is ignored, since the cast needs a
            // status code.
            if (page && n.object.is_number_integer())
                page->reachabilityChanged(static_cast<net::NetworkStatus>(n.object.get<int>()));
        });
}

void PlayerVC::viewDidLayoutSubviews() {}

// The flag and the button change even when there is no player. The button shows what the next tap
// does, so it carries the pause sign while playing.
void PlayerVC::play() {
    m_playing = true;
    if (playerView) playerView->play();
    if (playButton) playButton->setTitle("❚❚");
}

void PlayerVC::pause() {
    m_playing = false;
    if (playerView) playerView->pause();
    if (playButton) playButton->setTitle("▶");
}

// Looks only at the present network, unlike reachabilityChanged(), because there is no earlier one
// to compare with. Storing the status keeps a repeated cellular notification from asking again.
void PlayerVC::internetStatus() {
    const auto status = net::Reachability::shared().currentReachabilityStatus();
    if (status == net::NetworkStatus::ReachableViaWWAN && !playInWWAN) {
        pause();
        showCellularAlert();
    }
    m_networkStatus = status;
}

void PlayerVC::reachabilityChanged(net::NetworkStatus status) {
    // Only the step into cellular asks. Wi-Fi to cellular pauses and asks, cellular to cellular
    // does nothing, and going back to Wi-Fi is merely recorded, so a paused video stays paused. A
    // later return to cellular asks again unless consent was given.
    if (status == net::NetworkStatus::ReachableViaWWAN && !playInWWAN &&
        m_networkStatus != net::NetworkStatus::ReachableViaWWAN) {
        pause();
        showCellularAlert();
    }
    m_networkStatus = status;
}

void PlayerVC::showCellularAlert() {
    // Anything presented over the page holds the alert back, not just an earlier alert; the
    // callers have already paused by then.
    if (presentedViewController()) return; // already asking
    auto alert = ui::AlertController::create("提示", kCellularMessage);
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    alert->addAction(
        ui::AlertAction::create("退出观看", ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
            if (auto page = weak.lock()) page->dismissViewController(ui::Animated::Yes);
        }));
    alert->addAction(
        ui::AlertAction::create("继续观看", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
            if (auto page = std::static_pointer_cast<PlayerVC>(weak.lock())) {
                // Consent is what both network checks test, so after this neither pauses this page
                // again.
                page->playInWWAN = true;
                page->play();
            }
        }));
    presentViewController(alert, ui::Animated::Yes);
}

void PlayerVC::back() {
    // Pausing first stops playback before the animated dismissal begins.
    pause();
    dismissViewController(ui::Animated::Yes);
}

} // namespace portico
