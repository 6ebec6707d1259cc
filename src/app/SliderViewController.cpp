/*
 * Runs the root container: a main page with a menu on its left and a page on its right, opened and
 * closed by calls, taps and pans. Loading reads the settings, builds the layers, installs the
 * pages, attaches the recognizers and finally runs the launch steps. Opening and closing keep two
 * things apart: poseMain and poseMenu set the geometry, while settleSides sets the flags and
 * decides who takes touches. The plugged functions of LaunchFlow receive the container itself and
 * may be unset, so they are tested before use.
 */
#include "app/SliderViewController.h"

#include "app/LaunchFlow.h"
#include "app/SliderViewControllerTables.h"
#include "core/VersionCheck.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "settings/SettingsReaders.h"

#include <algorithm>
#include <mutex>

namespace portico {

namespace {

// Guards g_shared while it is created, read and reset.
std::mutex g_sharedLock;
std::shared_ptr<SliderViewController> g_shared;

// The side a released pan leaves open ("nothing" closes as well).
SliderViewController::Side sideAfter(PanRelease release) {
    switch (release) {
    case PanRelease::OpenLeft:
        return SliderViewController::Side::Left;
    case PanRelease::OpenRight:
        return SliderViewController::Side::Right;
    case PanRelease::Close:
    case PanRelease::Nothing:
        break;
    }
    return SliderViewController::Side::None;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// The recognizer delegate answers of the container, held by the recognizers weakly.
class SliderViewController::GestureFilter : public ui::GestureRecognizerDelegate {
public:
    explicit GestureFilter(SliderViewController& owner) : m_owner(owner) {}

    // Refuses touches that start on a table cell's content, so tapping a menu row is not taken for
    // a tap that closes the side. It serves the recognizers that have this filter as delegate; the
    // menu's own pan has none.
    bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
        auto view = touch.view.lock();
        // The touched view may be gone by now; the touch is then accepted.
        if (!view) return true;
        const std::string name = view->typeName();
        return name != "UITableViewCellContentView" && name != "TableViewCellContentView";
    }

    // Holds back the main pan alone. It starts when swiping is set to 2 and either panning may
    // show the left side or that side is already open, so an open menu can still be dragged shut
    // with canPanShowLeft off.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override {
        if (&recognizer != m_owner.m_mainPan.get()) return true;
        if (!m_owner.canPanShowLeft && !m_owner.m_showingLeft) return false;
        return m_owner.swipeFun == 2;
    }

private:
    SliderViewController& m_owner;
};

SliderViewController::SliderViewController() = default;
SliderViewController::~SliderViewController() = default;

// Creates the container on the first call and registers it as the root container before anyone
// receives it. It has to be owned by a shared_ptr, because its callbacks are built on
// weak_from_this().
std::shared_ptr<SliderViewController> SliderViewController::sharedSliderController() {
    std::lock_guard lock(g_sharedLock);
    if (!g_shared) {
        g_shared = std::make_shared<SliderViewController>();
        RootContainer::setShared(g_shared);
    }
    return g_shared;
}

// The order matters: initSubviews makes the layers that initChildControllers fills, and the
// recognizers need those layers too. The first closeSideBar comes from
// showContentControllerWithModel, before the recognizers exist, which is why settleSides tests
// m_tapGestureRec.
void SliderViewController::viewDidLoad() {
    // The pages lay out the bottom inset of notch screens themselves.
    view()->setAdditionalSafeAreaInsets({0, 0, -34, 0});
    readPreloadData();
    ui::ViewController::viewDidLoad();
    pViewCount = 0;
    canPanShowLeft = true;
    initSubviews();
    initChildControllers(LeftVC, RightVC);
    // Puts the menu in its closed pose, scaled by LeftSContentScale and shifted to the left, from
    // which showLeft(true) brings it to scale 1 and shift 0.
    poseMenu(LeftSContentScale, -LeftContentViewSContentOffset);
    showContentControllerWithModel(MainVC ? MainVC->typeName() : "MainnViewController");
    // With a style other than 0 the menu lies above the main page, which then stays where it is
    // (see poseMain).
    if (style != 0) view()->bringSubviewToFront(m_leftSideView);

    m_filter = std::make_shared<GestureFilter>(*this);
    // The container owns the recognizers, so a strong capture in their actions would form a cycle
    // and keep it alive for good.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto closeAction = [weakSelf](ui::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock())) self->closeSideBar();
    };
    m_tapGestureRec = std::make_shared<ui::TapGestureRecognizer>(closeAction);
    m_tapGestureRec->setDelegate(m_filter);
    m_mainContentView->addGestureRecognizer(m_tapGestureRec);
    m_leftTap = std::make_shared<ui::TapGestureRecognizer>(closeAction);
    m_leftTap->setDelegate(m_filter);
    m_leftSideView->addGestureRecognizer(m_leftTap);
    // Off while no side is open, so taps go to the main page; settleSides turns it on with an open
    // side.
    m_tapGestureRec->setEnabled(false);

    m_mainPan = std::make_shared<ui::PanGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
            self->moveViewWithGesture(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    m_mainPan->setDelegate(m_filter);

    // Here the menu lies over the content, so the closing tap moves to the menu's view, and the
    // menu gets a pan of its own.
    if (style != 0 && LeftVC) {
        m_mainContentView->removeGestureRecognizer(m_tapGestureRec);
        LeftVC->view()->addGestureRecognizer(m_tapGestureRec);
        m_leftPan = std::make_shared<ui::PanGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->leftMoveViewWithGesture(static_cast<ui::PanGestureRecognizer&>(recognizer));
        });
        LeftVC->view()->addGestureRecognizer(m_leftPan);
    }
    m_mainContentView->addGestureRecognizer(m_mainPan);

    // Comes last, because the launch steps are handed this container and can then rely on its
    // layers and recognizers.
    addFunction();
    checkVersionAndStoreVersion();
}

// A plugged launch step replaces the built-in check. Otherwise one VersionCheck is made on first
// use and kept for later calls.
void SliderViewController::checkVersionAndStoreVersion() {
    if (auto& step = LaunchFlow::shared().checkVersionAndStoreVersion) return step(*this);
    if (!m_versionCheck) {
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        // The window is looked up when the check asks for it, not now, and is null while the
        // container is gone or its view is not loaded.
        m_versionCheck = VersionCheck::create([weakSelf]() -> std::shared_ptr<ui::Window> {
            auto self = weakSelf.lock();
            return self && self->isViewLoaded() ? self->view()->window() : nullptr;
        });
    }
    m_versionCheck->checkVersionAndStoreVersion();
}

void SliderViewController::viewDidLayoutSubviews() {
    // The fill constraints would put the content back at x 0 while the left side is open; the
    // remembered x restores it.
    if (m_mainContentView) m_mainContentView->setX(m_mainViewX);
}

// The order of adding is the order of stacking: right side at the bottom, left side above it, main
// content on top.
void SliderViewController::initSubviews() {
    const ui::Rect bounds = view()->bounds();
    m_rightSideView = std::make_shared<ui::View>(bounds);
    view()->addSubview(m_rightSideView);
    m_leftSideView = std::make_shared<ui::View>(bounds);
    view()->addSubview(m_leftSideView);
    m_leftSideView->setConstraints(ui::Constraints::fill());
    m_mainContentView = std::make_shared<ui::View>(bounds);
    view()->addSubview(m_mainContentView);
    m_mainContentView->setConstraints(ui::Constraints::fill());
    m_mainViewX = 0;
}

// Each page is added as a child controller and placed at the origin of its side layer. A page that
// is missing or not allowed is left out, and its layer stays empty.
void SliderViewController::initChildControllers(const ui::ViewControllerPtr& leftVC,
                                                const ui::ViewControllerPtr& rightVC) {
    auto install = [this](const ui::ViewControllerPtr& page, const ui::ViewPtr& layer) {
        addChildViewController(page);
        const ui::ViewPtr pageView = page->view();
        pageView->setOrigin({0, 0});
        layer->addSubview(pageView);
    };
    if (canShowLeft && leftVC) install(leftVC, m_leftSideView);
    if (canShowRight && rightVC) install(rightVC, m_rightSideView);
}

// The menu's look is left to the changeLeftView hook; without one, posing the menu does nothing.
void SliderViewController::poseMenu(double scale, double translation) {
    if (changeLeftView) changeLeftView(scale, translation);
}

// Sets the view and the remembered x together; moving the view alone would be undone by the next
// viewDidLayoutSubviews.
void SliderViewController::setMainX(double x) {
    m_mainContentView->setX(x);
    m_mainViewX = x;
}

void SliderViewController::setMainTakesTouches(bool takes) {
    // Tests for a loaded view first, so that switching touches does not make the page load its
    // view.
    if (MainVC && MainVC->isViewLoaded()) MainVC->view()->setUserInteractionEnabled(takes);
}

// The cover is made once and used again, so its frame is set anew each time in case the content
// has changed size since.
void SliderViewController::layCover() {
    if (!m_mainCView) m_mainCView = std::make_shared<ui::View>(m_mainContentView->bounds());
    m_mainCView->setFrame(m_mainContentView->bounds());
    m_mainContentView->addSubview(m_mainCView);
}

void SliderViewController::removeCover() {
    if (m_mainCView) m_mainCView->removeFromSuperview();
}

// Closes an open side even when there is no main page to show. The page is stretched over the
// content by constraints, and its frame is set as well so that it fits before the next layout.
void SliderViewController::showContentControllerWithModel(const std::string&) {
    closeSideBar();
    if (!MainVC) return;
    const ui::ViewPtr mainView = MainVC->view();
    m_mainContentView->addSubview(mainView);
    addChildViewController(MainVC);
    mainView->setConstraints(ui::Constraints::fill());
    mainView->setFrame(m_mainContentView->bounds());
}

// Works as a toggle: a call while the left side is open closes it. The flags change in the
// animation's completion, so m_showingLeft is still false while the side is sliding in.
void SliderViewController::showLeftViewController() {
    if (m_showingLeft) return closeSideBar();
    if (!canShowLeft || !LeftVC) return;
    // Both sides lie under the content, so the other one goes to the back or it could hide this
    // one.
    view()->sendSubviewToBack(m_rightSideView);
    configureViewShadowWithDirection(1);
    showLeft(true);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    ui::animate(
        LeftSOpenDuration,
        [&] {
            poseMain(Side::Left);
            layCover();
        },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->settleSides(Side::Left);
        });
}

// The counterpart for the right side, also a toggle. It lays no cover and leaves the menu's pose
// alone.
void SliderViewController::showRightViewController() {
    if (m_showingRight) return closeSideBar();
    if (!canShowRight || !RightVC) return;
    view()->sendSubviewToBack(m_leftSideView);
    configureViewShadowWithDirection(0);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    ui::animate(
        RightSOpenDuration, [&] { poseMain(Side::Right); },
        [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock()))
                self->settleSides(Side::Right);
        });
}

// The cover goes at once, while the flags follow when the animation ends. It can be called before
// the layers exist, since the three steps test for them.
void SliderViewController::closeSideBar() {
    removeCover();
    closeSideBarWithAnimate(true, [](bool) {});
    showLeft(false);
}

// The state once an animation has shown a side (or none): the content's tap closes an open side, and
// the main page takes touches only while no side covers it.
void SliderViewController::settleSides(Side shown) {
    const bool open = shown != Side::None;
    if (m_tapGestureRec) m_tapGestureRec->setEnabled(open);
    m_showingLeft = shown == Side::Left;
    m_showingRight = shown == Side::Right;
    setMainTakesTouches(!open);
}

// A released pan leaves a side open (or none) at once; only the pose animates.
void SliderViewController::settlePan(Side shown) {
    settleSides(shown);
    // The right side has neither cover nor menu pose, just as in showRightViewController.
    if (shown == Side::Right) return;
    if (shown == Side::Left)
        layCover();
    else
        removeCover();
    showLeft(shown == Side::Left);
}

// The main page's pose for an open side (or none). Only the sliding look moves the main page.
void SliderViewController::poseMain(Side shown) {
    if (style != 0) return;
    switch (shown) {
    case Side::Left:
        m_mainContentView->setTransform(transformWithDirection(1));
        setMainX(LeftSContentOffset);
        break;
    // The shift to the right side's pose is part of the transform, so m_mainViewX is not touched
    // here, unlike in the other two cases.
    case Side::Right:
        m_mainContentView->setTransform(transformWithDirection(0));
        break;
    case Side::None:
        m_mainContentView->setTransform(ui::AffineTransform::identity());
        setMainX(0);
        break;
    }
}

// Closes whichever side is open and then calls complete. Without animation this happens before the
// method returns, with true as the argument. complete is not called when the content view does not
// exist yet or the container is gone by the end of the animation.
void SliderViewController::closeSideBarWithAnimate(bool animated, std::function<void(bool)> complete) {
    if (!m_mainContentView) return;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto after = [weakSelf, complete = std::move(complete)](bool finished) {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        self->settleSides(Side::None);
        if (complete) complete(finished);
    };
    if (!animated) {
        poseMain(Side::None);
        after(true);
        return;
    }
    const double duration =
        m_mainContentView->transform().tx == LeftSContentOffset ? LeftSCloseDuration : RightSCloseDuration;
    ui::animate(
        duration, [&] { poseMain(Side::None); }, std::move(after));
}

// The menu takes touches only while it is shown. The touch switch applies at once; the pose is
// animated between scale 1, shift 0 and the closed pose set in viewDidLoad.
void SliderViewController::showLeft(bool flag) {
    if (m_leftSideView) m_leftSideView->setUserInteractionEnabled(flag);
    ui::animate(ui::kDefaultAnimationDuration, [&] {
        if (flag)
            poseMenu(1, 0);
        else
            poseMenu(LeftSContentScale, -LeftContentViewSContentOffset);
    });
}

// Direction 1 is the left side and scales only, as poseMain sets its x separately; any other value
// is the right side and also shifts the page left by RightSContentOffset.
ui::AffineTransform SliderViewController::transformWithDirection(int direction) const {
    const double translation = direction == 1 ? 0 : -RightSContentOffset;
    const double scale = direction == 1 ? LeftSContentScale : RightSContentScale;
    return ui::AffineTransform::makeTranslation(translation, 0).scale(scale, scale);
}

// Drops the comma so that the model can be compared as one number: "iPhone10,3" becomes
// "iPhone103".
std::string SliderViewController::deviceWithNumString() {
    std::string machine = ui::Device::currentDevice().machine;
    machine.erase(std::remove(machine.begin(), machine.end(), ','), machine.end());
    return machine;
}

// Leaves out the shadow on older models, judged by the digits after the family name: "iPhone3,1"
// gives 31, below 40, and gets none, while "iPhone5,2" gives 52 and does. Machines of other
// families get the shadow. It falls towards the side being opened, to the left for direction 1.
void SliderViewController::configureViewShadowWithDirection(int direction) {
    const std::string m = deviceWithNumString();
    if (startsWith(m, "iPhone") && fnd::floatValue(m.substr(6)) < 40) return;
    if (startsWith(m, "iPod") && fnd::floatValue(m.substr(4)) < 40) return;
    if (startsWith(m, "iPad") && fnd::floatValue(m.substr(4)) < 25) return;
    m_mainContentView->setShadowOffset({direction == 1 ? -2.0 : 2.0, 1});
    m_mainContentView->setShadowColor(ui::Color::black());
    m_mainContentView->setShadowOpacity(0.2);
}

// Follows the finger on the main page, then lets the release decide which side stays open. The x
// at the start is remembered because the translation counts from there.
void SliderViewController::moveViewWithGesture(ui::PanGestureRecognizer& pan) {
    switch (pan.state()) {
    case ui::GestureState::Began:
        m_mainPanStart = m_mainContentView->x();
        return;
    case ui::GestureState::Changed: {
        const double x = m_mainPanStart + pan.translationInView(view().get()).x;
        if (x > 0 && canShowLeft && LeftVC) {
            // The menu's shift, from closed to open. With LeftSContentOffset 200,
            // LeftContentViewSContentOffset 50 and x 100 it is (100 - 200) / 200 * 50 = -25; at x
            // 200 it reaches 0.
            double e = (x - LeftSContentOffset) / LeftSContentOffset * LeftContentViewSContentOffset;
            view()->sendSubviewToBack(m_rightSideView);
            configureViewShadowWithDirection(1);
            const double f = m_mainContentView->x();
            double menuScale = 1;
            if (e < 0 && f <= LeftSContentOffset) {
                // The page shrinks while the menu grows. With LeftSContentScale 0.8, an offset of
                // 200 and f 100, c is 0.9 and menuScale 0.1 + 0.8 = 0.9; at f 200 they are 0.8 and
                // 1. f is the page's x before this move.
                const double c = 1 - f / LeftSContentOffset * (1 - LeftSContentScale);
                menuScale = (1 - c) + LeftSContentScale;
                if (style == 0) {
                    m_mainContentView->setTransform(ui::AffineTransform::makeScale(c, c));
                    setMainX(x);
                }
            } else {
                // Dragged to the full offset or beyond: the menu takes its open pose and the page
                // is not moved further.
                e = 0;
            }
            poseMenu(menuScale, e);
        } else if (x <= 0 && canShowRight && RightVC) {
            // Dragging to the left only prepares the right side and the shadow; the page itself
            // moves on release.
            view()->sendSubviewToBack(m_leftSideView);
            configureViewShadowWithDirection(0);
        }
        return;
    }
    // A cancelled or failed pan is settled like a released one, so the page does not stay halfway.
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed:
        break;
    case ui::GestureState::Possible:
        return;
    }
    const double total = m_mainPanStart + pan.translationInView(m_mainContentView.get()).x;
    const Side shown = sideAfter(mainPanRelease(total, LeftSJudgeOffset, RightSJudgeOffset,
                                                canShowLeft && LeftVC, canShowRight && RightVC));
    // Nothing and Close both lead to Side::None, so a drag that opens no side slides the page back
    // to rest.
    ui::animate(ui::kDefaultAnimationDuration, [&] { poseMain(shown); });
    settlePan(shown);
}

// The pan on the menu itself, attached in viewDidLoad for styles other than 0. Dragging left
// shifts the menu with the finger, and the release decides whether it closes.
void SliderViewController::leftMoveViewWithGesture(ui::PanGestureRecognizer& pan) {
    switch (pan.state()) {
    case ui::GestureState::Began:
        m_leftPanStart = m_mainContentView->transform().tx;
        return;
    case ui::GestureState::Changed: {
        const double x = m_leftPanStart + pan.translationInView(m_leftSideView.get()).x;
        if (x < 0 && canShowLeft && LeftVC) {
            view()->sendSubviewToBack(m_rightSideView);
            configureViewShadowWithDirection(1);
            if (m_leftSideView->x() > -LeftSContentOffset) {
                const double f = m_mainContentView->x();
                poseMenu(f / LeftSContentOffset * (1 - LeftSContentScale) + LeftSContentScale, x);
            } else {
                poseMenu(1, 0);
            }
        } else if (x >= 0 && canShowRight && RightVC) {
            view()->sendSubviewToBack(m_leftSideView);
            configureViewShadowWithDirection(0);
        }
        return;
    }
    case ui::GestureState::Possible:
        return;
    default:
        break;
    }
    // Turned round so that a drag to the left counts as positive: a start of 0 and a translation
    // of -80 give 80.
    const double dragLeft = -(m_leftPanStart + pan.translationInView(m_mainContentView.get()).x);
    const PanRelease release = menuPanRelease(dragLeft, LeftSJudgeOffset, canShowLeft && LeftVC);
    // Nothing leaves the side state as it is. Passed through sideAfter it would become Side::None
    // and close the menu.
    if (release != PanRelease::Nothing) settlePan(sideAfter(release));
}

void SliderViewController::readPreloadData() {
    // Reset first, so a missing, unreadable or non-array file leaves an empty value, not the list
    // of an earlier read.
    preloadList = fnd::Value();
    if (const auto path = fnd::Bundle::main().pathForResource("PreloadSetting", "plist")) {
        auto list = fnd::plist::parseFile(*path);
        if (list.ok() && list->is_array()) preloadList = std::move(*list);
    }
    swipeFun = static_cast<int>(settingInt("is_swipe"));
    showNavBar = settingInt("controlHidenNavBar") != 0;
    showTabBar = settingInt("controlHidenTabBar") != 0;
    sBarHidden = ui::Application::sharedApplication().isStatusBarHidden();
    currentSBarHidden = sBarHidden;
}

// Runs the launch steps in a fixed order. When the introduction step reports that it is showing,
// the advertisement step follows; otherwise the start view is added. getHongBao comes after either
// branch.
void SliderViewController::addFunction() {
    auto& flow = LaunchFlow::shared();
    if (settingInt("isFloatMenu") != 0 && flow.suBtn) flow.suBtn(*this);
    showIntroductionView = false;
    if (settingInt("is_guid_images") != 0 && flow.setIntroductionView)
        showIntroductionView = flow.setIntroductionView(*this);
    if (showIntroductionView) {
        if (flow.getAD) flow.getAD(*this);
    } else {
        if (flow.addStartView) flow.addStartView(*this);
    }
    if (flow.getHongBao) flow.getHongBao(*this);
}

// Stores the callback without calling it and sets the flags before the removal step runs, so that
// the step finds them in place on the container it is given. The is_adve setting chooses which of
// the two steps runs.
void SliderViewController::hiddenLunchImageWithResult(std::function<void(bool)> result) {
    hiddenLunchResult = std::move(result);
    isReachProgress = true;
    advShow = true;
    auto& flow = LaunchFlow::shared();
    if (settingOn("is_adve")) {
        if (flow.removeAD) flow.removeAD(*this);
    } else {
        if (flow.removeStartView) flow.removeStartView(*this);
    }
}

void SliderViewController::setScreenOrientation(int code) {
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // Runs later on the main queue, holding the container weakly; if it is gone by then, nothing
    // happens.
    fnd::Scheduler::main().async([weakSelf, code] {
        auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock());
        if (!self) return;
        // Set before presenting, because the two orientation methods below answer from this value.
        self->orientation = code;
        // Presenting and dismissing an empty controller makes the system ask the orientation
        // methods again and turn the interface.
        auto blank = std::make_shared<ui::ViewController>();
        blank->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        blank->view()->setBackgroundColor(ui::Color::clear());
        self->presentViewController(blank, ui::Animated::No, [] {});
        blank->dismissViewController(ui::Animated::No);
        ui::Application::sharedApplication().attemptRotationToDeviceOrientation();
    });
}

ui::OrientationMask SliderViewController::supportedInterfaceOrientations() const {
    return supportedOrientationMask(orientation);
}

ui::InterfaceOrientation SliderViewController::preferredInterfaceOrientationForPresentation() const {
    // The cast relies on preferredOrientation returning numbers that match the values of
    // ui::InterfaceOrientation.
    return static_cast<ui::InterfaceOrientation>(preferredOrientation(orientation));
}

namespace testing {
// Drops the shared reference, so the next sharedSliderController call builds a new container and
// registers that one with RootContainer.
void resetSliderViewController() {
    std::lock_guard lock(g_sharedLock);
    g_shared.reset();
}
} // namespace testing

} // namespace portico
