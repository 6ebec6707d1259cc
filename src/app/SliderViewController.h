// The root container: the window's root view controller for the whole run. It holds the main page
// (the tab bar controller or the web page screen) and the side menu page, opens and closes the menu
// by call, tap and pan in one of two looks (the main page slides aside, or the menu slides over it),
// keeps the display state every web page shares, answers the orientation questions, and starts the
// launch flow when its view loads.
//
// Threads: main queue only, except setScreenOrientation (any thread) and sharedSliderController
// (created once, safe against concurrent first calls).
#pragma once

#include "app/PrivacyView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "web/RootContainer.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

class VersionCheck;
class IntroductionView;
class SuspersionBtn;
class VideoAdvertisement;

class SliderViewController : public ui::ViewController, public RootContainer, public PrivacyViewDelegate {
public:
    SliderViewController();
    ~SliderViewController() override;
    std::string typeName() const override { return "SliderViewController"; }

    static std::shared_ptr<SliderViewController> sharedSliderController();

    // --- Configuration (set by the start-up before the view loads) ---
    double LeftSContentOffset = 160;
    double RightSContentOffset = 160;
    double LeftSContentScale = 0.85;
    double RightSContentScale = 0.85;
    double LeftSJudgeOffset = 100;
    double RightSJudgeOffset = 100;
    double LeftSOpenDuration = 0.4;
    double RightSOpenDuration = 0.4;
    double LeftSCloseDuration = 0.3;
    double RightSCloseDuration = 0.3;
    double LeftContentViewSContentOffset = 0;
    bool canShowLeft = true;
    bool canShowRight = true;
    bool canPanShowLeft = true;
    int style = 0;
    // Poses the menu's content with a scale and a horizontal translation.
    std::function<void(double scale, double translation)> changeLeftView;
    ui::ViewControllerPtr LeftVC;
    ui::ViewControllerPtr RightVC;
    ui::ViewControllerPtr MainVC;

    // --- Shared display state ---
    bool showNavBar = false;
    bool showTabBar = false;
    bool sBarHidden = false;
    bool currentSBarHidden = false;
    std::string foreverOrientationCode; // `foreverOrientation`: a code a page made lasting, or ""
    int orientation = 0;
    int swipeFun = 0;
    fnd::Value preloadList; // `preloadArray`: a list of dictionaries, or null when the bundle has none

    // --- Launch-flow state shared with the launch steps ---
    bool isReachProgress = false;
    bool showIntroductionView = false;
    bool advShow = false;
    int pViewCount = 0;
    std::function<void(bool)> hiddenLunchResult;

    // --- Start page (and the countdown the launch advertisement shares) ---
    ui::ImageViewPtr imageView; // the start image; none once it has left
    int startPageTime = 0;      // the start page's own seconds; 0 once they are over
    int count = 0;              // seconds left on the countdown button
    int splashWaitTime = 0;     // extra wait for the ready report after the time is over
    std::string advTypeString;  // "adveType"
    fnd::Scheduler::TimerId countDownTimer = 0;
    void addStartView();
    // The countdown and skip button, built once and reused by the advertisement.
    ui::ButtonPtr timeButton();
    void timeAction();
    void tapAction1();
    void removeStartView();
    void startHomepageDisappear();
    void startupHomepageWithView(const ui::ViewPtr& view, const ui::ViewPtr& superView,
                                 const std::string& type);
    void startupAnimationDone();
    // "%@%d" of "jumpCanRedeploy" (empty when missing) and the seconds.
    static std::string countdownTitle(int seconds);

    // --- Guide pages ---
    bool setIntroductionView();
    std::shared_ptr<IntroductionView> introductionView() const { return m_introductionView.lock(); }

    // --- Privacy statement ---
    std::shared_ptr<PrivacyView> pView;
    void alertPrivacyView();
    void didSelectLeftUrl() override;
    void didSelectRightUrl() override;
    void didSelectLeftBtn(ui::Button& button) override;
    void didSelectRightBtn(ui::Button& button) override;
    void goToQRVCWithURL(const std::string& url);
    void openUseBrowserWithUrl(const std::string& url);

    // --- Launch advertisement ---
    std::string advUrl;
    std::string redpacketId;
    fnd::Value cliCallArray = fnd::Value::array();
    fnd::Value lookCallArray = fnd::Value::array();
    ui::ImageViewPtr advImageView;
    ui::ViewPtr videoADVView;
    void addADView();
    void getAD();
    void showADView();
    void showAdvImage(const fnd::Value& ad);
    // The advertisement with its cached picture once decoded; without one, none in this launch.
    void showAdvImage(const fnd::Value& ad, const ui::ImagePtr& image);
    void showVideoAdv(const fnd::Value& ad);
    void showLocalAdvGif();
    void loadAdvImage(const std::string& url);
    void loadVideoADV(const std::string& url);
    void goToAdv();
    void goToVideoAD();
    void hiddenVideoADV();
    void stopAdvVideoPlay();
    void removeAD();
    void advImageDisappear();
    void postADAPI();
    // The video advertisement's player, while one plays.
    const std::shared_ptr<VideoAdvertisement>& adVideoPlayer() const { return m_video; }

    // --- Floating button, red packet and the end-of-launch signal ---
    fnd::Value dataMuArray = fnd::Value::array();
    std::shared_ptr<SuspersionBtn> suBtn();
    void getBtnData();
    void btnClick();
    void getHongBao();
    // Posts "functionPWKWebview" with "999" (once per run).
    void addObserverFunction();

    // --- View life cycle ---
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // --- Menu ---
    // Which side is open.
    enum class Side { None, Left, Right };
    void showContentControllerWithModel(const std::string& className) override;
    void showLeftViewController() override;
    void showRightViewController();
    void closeSideBar() override;
    void closeSideBarWithAnimate(bool animated, std::function<void(bool finished)> complete);
    void showLeft(bool flag);
    ui::AffineTransform transformWithDirection(int direction) const;
    void configureViewShadowWithDirection(int direction);
    static std::string deviceWithNumString();

    void moveViewWithGesture(ui::PanGestureRecognizer& pan);
    void leftMoveViewWithGesture(ui::PanGestureRecognizer& pan);

    // --- Launch flow and ready report ---
    void readPreloadData();
    void addFunction();
    void hiddenLunchImageWithResult(std::function<void(bool)> result) override;
    // The container's version and availability checks (its window shows their alerts).
    void checkVersionAndStoreVersion();

    // --- What the web screens ask of the root container ---
    void setCanPanShowLeft(bool can) override { canPanShowLeft = can; }
    void setShowsTabBar(bool shows) override { showTabBar = shows; }
    ui::ViewControllerPtr mainViewController() const override { return MainVC; }
    bool lastingNavBarShown() const override { return showNavBar; }
    bool lastingTabBarShown() const override { return showTabBar; }
    bool statusBarHiddenNow() const override { return currentSBarHidden; }
    void setStatusBarHiddenNow(bool hidden) override { currentSBarHidden = hidden; }
    bool lastingStatusBarHidden() const override { return sBarHidden; }
    std::string foreverOrientation() const override { return foreverOrientationCode; }
    fnd::Value preloadArray() const override { return preloadList; }
    int swipeFunction() const override { return swipeFun; }
    void setShowNavBar(bool shows) override { showNavBar = shows; }
    void setSBarHidden(bool hidden) override { sBarHidden = hidden; }
    void setForeverOrientation(const std::string& value) override { foreverOrientationCode = value; }
    void setSwipeFun(int mode) override { swipeFun = mode; }
    std::string networkType() const override { return m_networkType; }
    void setNetworkType(const std::string& type) override { m_networkType = type; }

    // --- Orientation ---
    void setScreenOrientation(int code) override;
    bool shouldAutorotate() const override { return true; }
    ui::OrientationMask supportedInterfaceOrientations() const override;
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

    // --- State for the screens and tests ---
    bool showingLeft() const { return m_showingLeft; }
    bool showingRight() const { return m_showingRight; }
    const ui::ViewPtr& mainContentView() const { return m_mainContentView; }
    const ui::ViewPtr& leftSideView() const { return m_leftSideView; }
    const ui::ViewPtr& rightSideView() const { return m_rightSideView; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRec() const { return m_tapGestureRec; }
    const std::shared_ptr<ui::PanGestureRecognizer>& mainPan() const { return m_mainPan; }

private:
    class GestureFilter;

    void initSubviews();
    void initChildControllers(const ui::ViewControllerPtr& leftVC, const ui::ViewControllerPtr& rightVC);
    void poseMenu(double scale, double translation);
    void layCover();
    void removeCover();
    void setMainTakesTouches(bool takes);
    void settleSides(Side shown);
    void settlePan(Side shown);
    void poseMain(Side shown);
    void setMainX(double x);

    ui::ViewPtr m_rightSideView;
    ui::ViewPtr m_leftSideView;
    ui::ViewPtr m_mainContentView;
    ui::ViewPtr m_mainCView;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGestureRec;
    std::shared_ptr<ui::TapGestureRecognizer> m_leftTap;
    std::shared_ptr<ui::PanGestureRecognizer> m_mainPan;
    std::shared_ptr<ui::PanGestureRecognizer> m_leftPan;
    std::shared_ptr<GestureFilter> m_filter;
    bool m_showingLeft = false;
    bool m_showingRight = false;
    double m_mainViewX = 0;
    double m_mainPanStart = 0;
    double m_leftPanStart = 0;
    std::shared_ptr<VersionCheck> m_versionCheck;

    // The launch display.
    void startImageFade();
    void advertisementView(const ui::ImagePtr& image);
    void dropStartImage();
    void endOfLaunchWhenUncovered();
    void waitForReadyThen(void (SliderViewController::*step)());
    ui::ButtonPtr m_timeButton;
    std::weak_ptr<IntroductionView> m_introductionView;
    std::shared_ptr<SuspersionBtn> m_suBtn;
    std::shared_ptr<VideoAdvertisement> m_video;
    bool m_endOfLaunchPosted = false;
    bool m_readyWaitPending = false;
    std::string m_networkType;
};

namespace testing {
// Drops the shared root container; the next sharedSliderController() creates a fresh one.
void resetSliderViewController();
} // namespace testing

} // namespace portico
