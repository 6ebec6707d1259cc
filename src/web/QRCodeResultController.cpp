/*
 * Shows one web address under a navigation bar of its own and keeps the bar, the left button and
 * the page's frame in step. The openers fill in a new page before its view loads, because
 * viewDidLoad reads the address, title, title colour and close style. Rotation, scrolling and
 * script calls work on the same numbers: m_navBarHeight is the bar's full height in the current
 * orientation, navHight the height it has now, webViewTop the page's shift against the bar.
 * applyLayout turns them into frames, so a change shows once it has run.
 */
#include "web/QRCodeResultController.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/ViewControllerLayout.h"

#include <algorithm>

namespace portico {

namespace {

constexpr double kBarSpan = 44;       // the part of the bar under the status bar
constexpr double kSlideSeconds = 0.5; // a full bar's hide or show

// The close style's fixed bar colour, chosen when "StatusBarColor" still holds its placeholder.
constexpr const char* kStatusBarPlaceholder = "_StatusBarColor";

// Besides tinting the bar, this value decides the layout: below 1 the page runs underneath the
// bar, see applyWebViewTop().
double navBarAlpha() {
    return settingFloat("NavBarAlpha");
}

} // namespace

// --- Openers ---

std::shared_ptr<QRCodeResultController>
QRCodeResultController::makeFromRequest(const SecondaryPageRequest& request) {
    auto page = std::make_shared<QRCodeResultController>();
    page->beginUrl = request.beginUrl;
    page->setTitle(request.title);
    page->titleColor = request.titleColor;
    page->navBgColor = request.navBgColor;
    page->showNavView = request.showNavView;
    return page;
}

std::shared_ptr<QRCodeResultController> QRCodeResultController::makeFromSettings(const std::string& url,
                                                                                 const std::string& title) {
    return makeFromRequest(SecondaryPage::requestWithSettings(url, title));
}

void QRCodeResultController::plugIn() {
    SecondaryPage::setMaker([](const SecondaryPageRequest& request) -> ui::ViewControllerPtr {
        return makeFromRequest(request);
    });
}

std::shared_ptr<QRCodeResultController> QRCodeResultController::pushFrom(const ui::ViewControllerPtr& from,
                                                                         const std::string& url,
                                                                         const std::string& title) {
    auto navigation = from ? from->navigationController() : nullptr;
    // Checked before the page is made, so a failed push leaves nothing behind.
    if (!navigation) {
        log::info("web", "no navigation controller to push the secondary page on");
        return nullptr;
    }
    auto page = makeFromSettings(url, title);
    navigation->pushViewController(page, ui::Animated::Yes);
    return page;
}

std::shared_ptr<QRCodeResultController>
QRCodeResultController::presentFrom(const ui::ViewControllerPtr& presenter, const std::string& url,
                                    const std::string& title, bool closeStyle) {
    ui::ViewControllerPtr from = presenter;
    if (!from) {
        auto window = ui::Application::sharedApplication().keyWindow();
        from = window ? window->rootViewController() : nullptr;
    }
    if (!from) {
        log::info("web", "no screen to present the secondary page from");
        return nullptr;
    }
    auto page = makeFromSettings(url, title);
    // Replaces the value taken from the request, and has to be set before presenting, since
    // viewDidLoad chooses the bar's look by it.
    page->showNavView = closeStyle;
    page->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    from->presentViewController(page, ui::Animated::Yes);
    return page;
}

// --- Geometry ---

QRCodeResultController::BarGeometry QRCodeResultController::barGeometry(Situation situation, bool notch) {
    // Values are in the order bar height, button top, button left, web view bottom. In portrait
    // the bar is the status bar part plus 44: 20 + 44 = 64, or 44 + 44 = 88 with a notch.
    // Landscape has no status bar part, so the bar is 44 and the button starts at 0.
    switch (situation) {
    case Situation::ViewLoad:
        return notch ? BarGeometry{88, 44, std::nullopt, 34}
                     : BarGeometry{64, 20, std::nullopt, std::nullopt};
    case Situation::Portrait:
        return notch ? BarGeometry{88, 44, 0, 34} : BarGeometry{64, 20, 0, 0};
    case Situation::Landscape:
        return notch ? BarGeometry{44, 0, 25, 20} : BarGeometry{44, 0, std::nullopt, 0};
    }
    return {};
}

QRCodeResultController::QRCodeResultController() = default;
QRCodeResultController::~QRCodeResultController() = default;

void QRCodeResultController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::whiteColor());
    setView(root);

    // Added before the bar so that the bar lies on top; a translucent bar overlaps the page.
    m_myWebView = PWKWebView::create(bounds);
    root->addSubview(m_myWebView);

    // The height is provisional: applyLayout() sets the real frames of the bar and what it holds.
    m_navView = std::make_shared<CustomNavBar>(ui::Rect(0, 0, bounds.width(), 64));
    root->addSubview(m_navView);
    m_titleLabel = std::make_shared<ui::Label>();
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setFont(ui::Font::boldSystemFont(17));
    m_navView->addSubview(m_titleLabel);

    // The page owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and the page would never be freed.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    m_leftButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 20, 44, 44));
    m_leftButton->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_leftButton->addTarget(
        [weakSelf](ui::Control&) {
            if (auto page = std::static_pointer_cast<QRCodeResultController>(weakSelf.lock())) page->back();
        },
        ui::kControlEventTouchUpInside);
    m_navView->addSubview(m_leftButton);

    m_navBarLineView = std::make_shared<ui::View>();
    m_navView->addSubview(m_navBarLineView);
}

void QRCodeResultController::viewDidLoad() {
    // 1.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    m_orientationObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidChangeStatusBarOrientationNotification, [weakSelf](const fnd::Notification&) {
            if (auto page = std::static_pointer_cast<QRCodeResultController>(weakSelf.lock()))
                page->statusBarOrientationChange();
        });
    // 2-3.
    const BarGeometry geometry = barGeometry(Situation::ViewLoad, isNotchScreen());
    applyGeometry(geometry);
    // Must come before applyWebViewTop(), which computes the page's shift from this full height.
    m_navBarHeight = geometry.navHight;
    applyWebViewTop();
    m_scorllHiddenNavbar = settingOn("SlideHideNavLayout");
    // 4-5.
    m_titleLabel->setTextColor(titleColor);
    const double alpha = navBarAlpha();
    // The bar's look is decided in three passes, and the later ones win: first the background
    // type, then "is_nav_menu", whose off state replaces the colour and hides the line, and last
    // the close style, which replaces the colour, the line's visibility and the button image. A
    // background image stays in place through all of them.
    const std::string backgroundType = settingText("navBackgroundType");
    if (backgroundType == "1") {
        if (auto image = imageByApplyingAlpha(alpha, imageNamed(settingText("navBackgroundImageiOS")))) {
            auto background = std::make_shared<ui::ImageView>(m_navView->bounds());
            background->setImage(image);
            background->setConstraints(ui::Constraints::fill());
            background->setUserInteractionEnabled(false);
            // Index 0 puts the image behind the title, the button and the line added in
            // loadView().
            m_navView->insertSubview(background, 0);
            m_barImage = background;
        }
    } else if (backgroundType == "0") {
        m_navView->setBackgroundColor(settingColor("NavBarBgColor", alpha));
    }
    // 6-7.
    m_titleLabel->setText(title());
    m_leftButton->setImage(imageNamed(settingText("BackBtn")));
    // 8.
    if (settingOn("is_nav_menu")) {
        m_navBarLineView->setBackgroundColor(settingColor("NavBarLineColor", alpha));
    } else {
        m_navBarLineView->setHidden(true);
        m_navView->setBackgroundColor(settingColor("StatusBarColor", alpha));
    }
    // 9. The close style.
    if (showNavView) {
        // The line shows again even if "is_nav_menu" has just hidden it.
        m_navBarLineView->setHidden(false);
        if (settingText("StatusBarColor").find(kStatusBarPlaceholder) != std::string::npos)
            m_navView->setBackgroundColor(ui::Color::rgb255(0x00, 0x99, 0xFF, 1));
        else
            m_navView->setBackgroundColor(settingColor("NavBarBgColor", alpha));
        m_leftButton->setImage(imageNamed("qrcodClose"));
    }
    // 10-11.
    ui::ViewController::viewDidLoad();
    auto web = m_myWebView->myWebView();
    loadAddress(*web, beginUrl.empty() ? openUrl : beginUrl);
    // 12-13.
    auto self = std::static_pointer_cast<QRCodeResultController>(shared_from_this());
    m_myWebView->setDelegate(std::static_pointer_cast<PWKWebViewDelegate>(self));
    m_myWebView->setJsDelegate(std::static_pointer_cast<PWKJSDelegate>(self));
    setswipe();
    applyLayout();
}

void QRCodeResultController::loadAddress(webview::WebView& web, const std::string& url) {
    // Addresses come from links, pushes and other programs: only the web is loaded into a page that
    // carries the bridge.
    if (url.empty()) return;
    if (!fnd::isHttpUrl(url)) {
        log::warn("web", "the secondary page loads only http and https addresses");
        return;
    }
    web.loadRequest(webview::URLRequest(url));
}

void QRCodeResultController::viewDidLayoutSubviews() {
    applyLayout();
}

// Copies a situation's numbers into the scene. An unset optional keeps the earlier value: turning
// to landscape without a notch leaves leftBtnL alone, while portrait puts it back to 0 after the
// 25 of a notch screen's landscape.
void QRCodeResultController::applyGeometry(const BarGeometry& geometry) {
    navHight = geometry.navHight;
    navBtnTop = geometry.navBtnTop;
    if (geometry.leftBtnL) leftBtnL = *geometry.leftBtnL;
    if (geometry.webViewBottom) webViewBottom = *geometry.webViewBottom;
}

void QRCodeResultController::applyWebViewTop() {
    // The shift is added to navHight in applyLayout(). With an opaque bar of 64 the page starts at
    // 64 + 0 = 64, below the bar; with a translucent one at 64 - 64 = 0, behind it.
    webViewTop = navBarAlpha() < 1 ? -m_navBarHeight : 0;
}

void QRCodeResultController::applyLayout() {
    // The views are made in loadView(), so before that there is nothing to place and the pointers
    // are null.
    if (!isViewLoaded()) return;
    const ui::Rect bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();
    const double bar = std::max(0.0, navHight);
    m_navView->setFrame(ui::Rect(0, 0, W, bar));
    m_leftButton->setFrame(ui::Rect(leftBtnL, navBtnTop, 44, 44));
    // Equal margins of 64 keep the title centred on the screen: a width of 375 leaves it 247.
    m_titleLabel->setFrame(ui::Rect(64, navBtnTop, std::max(0.0, W - 128), 44));
    m_navBarLineView->setFrame(ui::Rect(0, std::max(0.0, bar - 0.5), W, 0.5));
    // The web view grows by what the bar gives up, as its lower edge stays fixed. With H = 667, no
    // bottom inset and an opaque bar, a bar of 64 gives top 64 and height 603; a bar of 54 gives
    // 54 and 613.
    const double top = navHight + webViewTop;
    m_myWebView->setFrame(ui::Rect(0, top, W, std::max(0.0, H - webViewBottom - top)));
}

// --- Actions ---

void QRCodeResultController::setswipe() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() != ui::GestureState::Ended) return;
        if (auto page = std::static_pointer_cast<QRCodeResultController>(weakSelf.lock()))
            page->handleSwipeFrom();
    });
    swipe->direction = static_cast<unsigned>(ui::SwipeDirection::Right);
    view()->addGestureRecognizer(swipe);
}

void QRCodeResultController::handleSwipeFrom() {
    auto web = m_myWebView->myWebView();
    if (web->canGoBack()) return web->goBack();
    // Unlike back(), the swipe does not dismiss: a page presented without a navigation controller
    // stays open when its history is used up.
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}

void QRCodeResultController::back() {
    auto web = m_myWebView->myWebView();
    if (web->canGoBack()) return web->goBack();
    did();
}

// A page that is alone in its stack cannot be popped, so it is dismissed like one without a
// navigation controller. If another screen lies on top of this one, nothing happens, because a pop
// would remove that screen instead.
void QRCodeResultController::did() {
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() < 2) {
        dismissViewController(ui::Animated::Yes);
        return;
    }
    if (navigation->viewControllers().back() == shared_from_this())
        navigation->popViewController(ui::Animated::Yes);
}

void QRCodeResultController::reloadHomePage() {
    // Uses beginUrl alone; when it is empty, loadAddress() returns without loading.
    loadAddress(*m_myWebView->myWebView(), beginUrl);
}

void QRCodeResultController::statusBarOrientationChange() {
    const ui::InterfaceOrientation o = ui::Application::sharedApplication().statusBarOrientation();
    if (ui::isLandscape(o)) {
        applyGeometry(barGeometry(Situation::Landscape, isNotchScreen()));
        m_navBarHeight = navHight;
    } else if (o == ui::InterfaceOrientation::Portrait) {
        // An orientation that is neither landscape nor Portrait, such as upside down, matches no
        // branch and keeps the last full height.
        applyGeometry(barGeometry(Situation::Portrait, isNotchScreen()));
        m_navBarHeight = navHight;
    }
    // A bar that was hidden comes back with the turn.
    applyWebViewTop();
    // Needed for the orientations without a branch above: there navHight may still be the height
    // of a partly hidden bar.
    navHight = m_navBarHeight;
    applyLayout();
}

// --- Page events ---

void QRCodeResultController::showTitleOfPage() {
    // A title given by the opener wins for the page's whole life; otherwise the label follows the
    // web page's own title, refreshed on loading, title change and finish.
    if (!title().empty()) return;
    m_titleLabel->setText(m_myWebView->myWebView()->title());
}

void QRCodeResultController::webViewLoading(PWKWebView&) {
    showTitleOfPage();
}

void QRCodeResultController::webViewTitleDidChange(PWKWebView&) {
    showTitleOfPage();
}

void QRCodeResultController::webViewDidFinishLoad(PWKWebView&) {
    showTitleOfPage();
}

bool QRCodeResultController::pageTallEnough(const webview::WebView& web) {
    // Hiding the bar makes the web view up to 44 taller, so the content must exceed the frame by
    // more than that to remain scrollable. Content of 700 in a frame of 650 qualifies (50),
    // content of 690 does not (40).
    return web.contentSize().height - web.frame().height() > kBarSpan;
}

void QRCodeResultController::webViewDidScroll(PWKWebView& container) {
    auto web = container.myWebView();
    // A negative startY means that no drag is being tracked.
    if (container.startY < 0 || !pageTallEnough(*web)) return;
    const double y = web->contentOffset().y;
    const double bottom = web->contentSize().height - web->frame().height();
    if (y < 0 || y > bottom) {
        // Bouncing at either end: the bar comes back and tracking stops until the next drag.
        container.startY = -10;
        if (m_scorllHiddenNavbar) jsHiddenNavBar(false);
        return;
    }
    // Distance moved since the last event: positive when the reader scrolls down the page, which
    // shrinks the bar, negative when scrolling up, which grows it.
    const double t = y - container.startY;
    const double collapsed = m_navBarHeight - kBarSpan;
    if (t > 0 && m_scorllHiddenNavbar && navHight > collapsed) {
        navHight = std::max(collapsed, navHight - t);
        // The movement goes into the bar instead of the content, so the offset is put back;
        // otherwise the page would move twice as far as the finger. With a full bar of 64 and t =
        // 10 the bar becomes 54 and the web view's top rises by 10. It stops at 64 - 44 = 20.
        web->setContentOffset({0, container.startY});
        applyLayout();
    } else if (t < 0 && m_scorllHiddenNavbar && navHight < m_navBarHeight) {
        navHight = std::min(m_navBarHeight, navHight - t);
        web->setContentOffset({0, container.startY});
        applyLayout();
    }
    // Read again from the web view, because the offset may just have been put back. The next event
    // then measures only its own step.
    container.startY = static_cast<float>(web->contentOffset().y);
}

void QRCodeResultController::snapBar(PWKWebView& container) {
    if (container.startY < 0 || !pageTallEnough(*container.myWebView()) || !m_scorllHiddenNavbar) return;
    // A bar left half way settles at the nearer end. With a full height of 64 the limit is 42: at
    // 50 it opens, at 42 or less it hides.
    if (navHight > m_navBarHeight - kBarSpan / 2) {
        jsHiddenNavBar(false);
    } else {
        jsHiddenNavBar(true);
        // Scrolling keeps control of the bar it hid.
        m_scorllHiddenNavbar = true;
    }
}

void QRCodeResultController::webViewDidEndDragging(PWKWebView& container, bool willDecelerate) {
    // When the page goes on gliding, the bar settles in webViewDidEndDecelerating() instead, after
    // the last movement.
    if (!willDecelerate) snapBar(container);
}

void QRCodeResultController::webViewDidEndDecelerating(PWKWebView& container) {
    snapBar(container);
}

// --- Bar control ---

bool QRCodeResultController::jsHiddenNavBar(bool hide) {
    m_navBarHidden = hide;
    // A page that hides the bar by script also stops scrolling from moving it, until the bar is
    // shown again. With the setting off, the flag is left as it is.
    if (settingOn("SlideHideNavLayout")) m_scorllHiddenNavbar = !hide;
    if (hide) {
        // The time shrinks with the distance left: from 64 it is 44 / 44 * 0.5 = 0.5 s, from 42
        // only 0.25 s. In landscape scrolling can take the bar below 20, where the result would be
        // negative, hence the floor of 0.
        const double duration = std::max(0.0, (navHight - 20) / kBarSpan * kSlideSeconds);
        ui::animate(duration, [&] {
            navHight = isNotchScreen() ? 44 : 20;
            // Cancels the height that remains, so that in portrait the page fills the screen from
            // the top: 20 + (44 - 64) = 0, or 44 + (44 - 88) = 0 with a notch.
            webViewTop = kBarSpan - m_navBarHeight;
            applyLayout();
        });
    } else {
        const double duration = std::max(0.0, (m_navBarHeight - navHight) / kBarSpan * kSlideSeconds);
        ui::animate(duration, [&] {
            navHight = m_navBarHeight;
            applyWebViewTop();
            applyLayout();
        });
    }
    return true;
}

bool QRCodeResultController::jsHiddenNavBarNonParametric() {
    if (!settingOn("is_nav_menu")) return true;
    // Toggles by the bar's present height rather than by m_navBarHidden, so a bar moved by
    // scrolling counts too. With a full height of 64, anything above 20 hides and 20 shows.
    jsHiddenNavBar(navHight > m_navBarHeight - kBarSpan);
    return true;
}

void QRCodeResultController::jsChangeNabbarColor(const ui::Color& color) {
    m_navView->setBackgroundColor(color);
}

} // namespace portico
