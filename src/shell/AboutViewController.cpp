/*
 * Shows the application's icon, name, version and build text under a navigation bar of its own.
 * loadView() builds the view tree, viewDidLoad() fills it from the settings and the bundle, and
 * viewDidLayoutSubviews() places everything from the bar height and the back button's left offset.
 * A change of orientation updates those two values and asks for a new layout.
 */
#include "shell/AboutViewController.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "web/ScreenServices.h"

namespace portico {

void AboutViewController::plugIn() {
    // Registers a factory, so code that opens the page needs only ScreenServices and not this
    // class; each call makes a new page.
    ScreenServices::shared().makeAboutPage = [] { return std::make_shared<AboutViewController>(); };
}

void AboutViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(ui::Color::whiteColor());
    setView(root);

    navView = std::make_shared<ui::View>();
    root->addSubview(navView);
    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setText(kTitle);
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(ui::Font::boldSystemFont(17));
    navView->addSubview(titleLabel);
    backBtn = ui::Button::create(ui::ButtonType::Custom);
    // The button belongs to the page's own view tree, so a strong reference in its handler would
    // form a cycle and keep the page alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backBtn->addTarget(
        [weak](ui::Control&) {
            if (auto page = std::static_pointer_cast<AboutViewController>(weak.lock())) page->back();
        },
        ui::kControlEventTouchUpInside);
    navView->addSubview(backBtn);
    auto second = ui::Button::create(ui::ButtonType::Custom);
    navView->addSubview(second);
    // Only a weak reference is kept, as the users of leftButton lock it first; the view tree keeps
    // the button alive.
    leftButton = second;

    appIcon = std::make_shared<ui::ImageView>();
    root->addSubview(appIcon);
    appNameLabel = std::make_shared<ui::Label>();
    appNameLabel->setTextAlignment(ui::TextAlignment::Center);
    appNameLabel->setFont(ui::Font::systemFont(17));
    root->addSubview(appNameLabel);
    buildLabel = std::make_shared<ui::Label>();
    buildLabel->setTextAlignment(ui::TextAlignment::Center);
    buildLabel->setFont(ui::Font::systemFont(13));
    buildLabel->setTextColor(ui::Color::gray());
    root->addSubview(buildLabel);
}

void AboutViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // 1.
    if (auto second = leftButton.lock()) second->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // 2.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The handler holds the page weakly, so a notification that arrives after the page is gone
    // does nothing.
    m_observers.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidChangeStatusBarOrientationNotification, [weak](const auto&) {
            if (auto page = std::static_pointer_cast<AboutViewController>(weak.lock()))
                page->statusBarOrientationChange();
        }));
    // 3.
    const char* colorKey = settingOn("is_nav_menu") ? "NavBarBgColor" : "StatusBarColor";
    navView->setBackgroundColor(settingColor(colorKey, settingFloat("NavBarAlpha")));
    // 4.
    navBarH = ui::Application::sharedApplication().statusBarFrame().height() + 44;
    // 5.
    titleLabel->setTextColor(settingColor("NavBarTitleColor", 1));
    // 6.
    backBtn->setImage(imageNamed(settingText("BackBtn")), ui::kControlStateNormal);
    backBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // 7.
    const fnd::Value& info = fnd::Bundle::main().infoDictionary();
    // Missing entries become empty texts, but the " V" stays: "Shop" and "2.1" give "Shop V2.1".
    appNameLabel->setText(fnd::textOf(info, "CFBundleDisplayName").value_or("") + " V" +
                          fnd::textOf(info, "CFBundleShortVersionString").value_or(""));
    // 8.
    appIcon->setImage(imageNamed(appIconName()));
    appIcon->setCornerRadius(8);
    // Without clipping, the image would be drawn over the rounded corners.
    appIcon->setClipsToBounds(true);
    // 9.
    buildLabel->setText(settingText("buildVersion"));
}

void AboutViewController::viewDidLayoutSubviews() {
    const ui::Rect b = view()->bounds();
    navView->setFrame({0, 0, b.width(), navBarH});
    // The lowest 44 points of the bar hold the controls, the rest lies under the status bar: a
    // height of 64 puts them at 20, a height of 44 at 0.
    const double barTop = navBarH - 44;
    backBtn->setFrame({leftBtnL, barTop, 44, 44});
    if (auto second = leftButton.lock()) second->setFrame({b.width() - 44, barTop, 44, 44});
    // Leaves 44 points free on both sides, so a width of 375 gives a title of 287; the lower bound
    // prevents a negative width in very narrow bounds.
    titleLabel->setFrame({44, barTop, std::max(0.0, b.width() - 88), 44});
    // The three items stack downwards, each from the frame set before it, so the order matters.
    // With navBarH = 64 the icon spans 124 to 204, the name starts at 220 and the build text at
    // 252.
    appIcon->setFrame({(b.width() - 80) / 2, navBarH + 60, 80, 80});
    appNameLabel->setFrame({0, appIcon->frame().maxY() + 16, b.width(), 24});
    buildLabel->setFrame({0, appNameLabel->frame().maxY() + 8, b.width(), 20});
}

void AboutViewController::did() {
    auto navigation = navigationController();
    // Outside a navigation stack, or as its only page, there is nothing to pop back to, so the
    // page is dismissed instead.
    if (!navigation || navigation->viewControllers().size() < 2) {
        dismissViewController(ui::Animated::Yes);
    } else if (navigation->topViewController().get() == this) {
        // Popping removes the top page, so this is done only while that is this page; otherwise
        // the call has no effect.
        navigation->popViewController(ui::Animated::Yes);
    }
}

void AboutViewController::statusBarOrientationChange() {
    const bool notch = ui::Screen::mainScreen().hasNotch();
    const auto orientation = ui::Application::sharedApplication().statusBarOrientation();
    if (ui::isLandscape(orientation)) {
        navBarH = 44;
        // The offset moves the back button clear of the notch; on screens without one it is left
        // as it was.
        if (notch) leftBtnL = 25;
    } else if (orientation == ui::InterfaceOrientation::Portrait) {
        navBarH = notch ? 88 : 64;
        if (notch) leftBtnL = 0;
    } else {
        // Other orientations, such as upside-down portrait, keep the current measures and request
        // no layout.
        return;
    }
    // The new values reach the screen only through viewDidLayoutSubviews(), hence the request for
    // a layout pass.
    if (isViewLoaded()) view()->setNeedsLayout();
}

} // namespace portico
