// The video player page: one video from a web address full screen in landscape, with its title (plain
// text), a back button and play/pause. Playback starts at once; on the cellular network the page
// pauses and asks once ("您正在移动流量观看视频，是否继续？"): "退出观看" leaves, "继续观看" plays on and
// is remembered for the page. It asks again only on a move into the cellular network (a modem
// connection counts as cellular). An address that is not a web address plays nothing.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/VideoPlayer.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace portico {

class PlayerVC : public ui::ViewController {
public:
    static constexpr const char* kCellularMessage = "您正在移动流量观看视频，是否继续？";
    static std::shared_ptr<PlayerVC> create(std::string videoUrl, std::string videoTitle);
    // Plugs the page into the web containers' video player.
    static void plugIntoContainers();

    std::string typeName() const override { return "PlayerVC"; }
    std::string videoUrl;
    std::string videoTitle;
    bool playInWWAN = false;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    ui::OrientationMask supportedInterfaceOrientations() const override {
        return ui::kOrientationMaskLandscape;
    }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::LandscapeRight;
    }
    bool prefersStatusBarHidden() const override { return true; }

    // The network check at the start, and a change of network.
    void internetStatus();
    void reachabilityChanged(net::NetworkStatus status);
    // The player's back action.
    void back();
    // The player's inset from the view's sides (44 points on a screen with a notch).
    static double sideInset(bool notch) { return notch ? 44 : 0; }

    std::shared_ptr<ui::VideoPlayer> playerView;
    std::shared_ptr<ui::View> playerFatherView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Button> playButton;
    bool playing() const { return m_playing; }

private:
    void play();
    void pause();
    void showCellularAlert();

    net::NetworkStatus m_networkStatus = net::NetworkStatus::NotReachable;
    bool m_playing = false;
    fnd::NotificationCenter::Observer m_reachabilityObserver;
};

} // namespace portico
