/*
 * Builds, shows and closes the floating panel. Buttons are added first and collected in m_inputs;
 * showViewController then picks a host view, puts the backdrop and the panel in it, runs
 * layoutButtons to get the resting frame and starts the animation in showView. Each layout pass
 * places the buttons again and leaves the resulting height in windowHeight for the next pass. A
 * tap on a button, or outside when enabled, leads to hideView, which goes through
 * fadeOutWithDuration to removePanel, where the views and the parent controller are let go.
 */
#include "shell/SuspersionShowView.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace portico {

namespace {

constexpr double kButtonSide = 53;
constexpr double kRowStep = 73;
constexpr double kFade = 0.3;
constexpr double kSettle = 0.2;
constexpr double kShownOpacity = 0.7;

// The margin of a button in its row, by type.
double marginOf(int type) {
    switch (type) {
    case SuspersionShowButton::TitleAndImage:
    case SuspersionShowButton::TitleOnly:
        return 5;
    case SuspersionShowButton::ImageOnly:
        return 12;
    default:
        return 0;
    }
}

} // namespace

SuspersionShowView::SuspersionShowView(double width) : windowWidth(width) {}

std::shared_ptr<SuspersionShowView> SuspersionShowView::create(double width) {
    auto panel = std::make_shared<SuspersionShowView>(width);
    // Loaded at once so that the content view and the backdrop exist as soon as the caller holds
    // the panel.
    panel->loadViewIfNeeded();
    return panel;
}

std::shared_ptr<SuspersionShowView> SuspersionShowView::initWithNewWindow(double width) {
    auto panel = create(width);
    panel->setupNewWindow();
    return panel;
}

ui::Rect SuspersionShowView::mainScreenFrame() const {
    if (auto key = ui::Application::sharedApplication().keyWindow()) return key->bounds();
    return ui::Screen::mainScreen().bounds();
}

void SuspersionShowView::loadView() {
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, windowWidth, windowHeight});
    setView(panel);
    // The backdrop is not a subview of the panel: showing puts both into the host, backdrop first,
    // so each can be moved and faded without the other.
    m_backgroundView = std::make_shared<ui::ImageView>(mainScreenFrame());
    m_backgroundView->setUserInteractionEnabled(true);
    m_contentView = std::make_shared<ui::View>(panel->bounds());
    m_contentView->setBackgroundColor(ui::Color::white(0.1, 0.5));
    m_contentView->setCornerRadius(5);
    m_contentView->setClipsToBounds(true);
    m_contentView->setBorderWidth(0.5);
    m_contentView->setBorderColor(ui::Color::rgba(0.8, 0.8, 0.8, 1));
    panel->addSubview(m_contentView);
}

void SuspersionShowView::setupNewWindow() {
    m_previousWindow = ui::Application::sharedApplication().keyWindow();
    usingNewWindow = true;
    m_alertWindow = std::make_shared<ui::View>(mainScreenFrame());
    m_alertWindow->setBackgroundColor(ui::Color::clear());
    m_alertWindow->setAccessibilityIdentifier("SuspersionShowView.window");
    m_windowRootController = std::make_shared<ui::ViewController>();
    m_windowRootController->setView(m_alertWindow);
}

std::shared_ptr<SuspersionShowButton> SuspersionShowView::addCustomButtonTitle(const std::string& title,
                                                                               ui::ImagePtr image,
                                                                               std::function<void()> action) {
    return addButtonWithType(SuspersionShowButton::TitleAndImage, title, std::move(image), std::move(action));
}

std::shared_ptr<SuspersionShowButton> SuspersionShowView::addButtonTitle(const std::string& title,
                                                                         std::function<void()> action) {
    return addButtonWithType(SuspersionShowButton::TitleOnly, title, nullptr, std::move(action));
}

std::shared_ptr<SuspersionShowButton> SuspersionShowView::addButtonImage(ui::ImagePtr image,
                                                                         std::function<void()> action) {
    return addButtonWithType(SuspersionShowButton::ImageOnly, {}, std::move(image), std::move(action));
}

std::shared_ptr<SuspersionShowButton> SuspersionShowView::addButtonWithType(int type,
                                                                            const std::string& title,
                                                                            ui::ImagePtr image,
                                                                            std::function<void()> action) {
    loadViewIfNeeded();
    auto button = std::make_shared<SuspersionShowButton>();
    // Copied at this moment, so a format hook set on the panel later reaches only the buttons
    // added after it.
    if (buttonFormatBlock) button->buttonFormatBlock = buttonFormatBlock;
    // The provisional place; the layout pass moves the button and keeps its size.
    const double startX = viewsWidth;
    if (viewsWidth >= windowWidth) {
        windowHeight += 83;
        viewsWidth = 0;
    }
    // The row comes from the current height: 70 gives row 0 and y = 10, while 146 gives row 1 and
    // y = 83.
    button->setFrame(
        {startX + 10, (std::ceil(windowHeight / kRowStep) - 1) * kRowStep + 10, kButtonSide, kButtonSide});
    button->setTitleColor(ui::Color::whiteColor());
    button->subuttonType = type;
    if (title.empty()) button->subuttonType = SuspersionShowButton::ImageOnly;
    // Tested after the title, so a missing image decides: a button with neither title nor image
    // ends as TitleOnly. The type settled here also selects the margin in layoutButtons.
    if (!image) button->subuttonType = SuspersionShowButton::TitleOnly;
    switch (button->subuttonType) {
    case SuspersionShowButton::ImageOnly:
        button->setImage(image);
        break;
    case SuspersionShowButton::TitleOnly:
        button->setTitle(title);
        break;
    default:
        button->setTitle(title);
        button->setImage(image);
        // Set after the title and before any format: parseConfig runs when the panel is shown, so
        // a font from the format hook replaces this one.
        button->titleLabel()->setFont(ui::Font::systemFont(12));
        break;
    }
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->setDefaultBackgroundColor(ui::Color::clear());
    button->actionBlock = std::move(action);
    // The panel owns its buttons and they own their targets, so the closure may hold the panel
    // only weakly.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    button->addTarget(
        [weakSelf](ui::Control& control) {
            // Locked before the action runs, so the panel lives through an action that gives up
            // its last other owner. The action is called through a copy because it may close the
            // panel itself, and hideView clears actionBlock while the action is still running.
            auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock());
            auto& tapped = static_cast<SuspersionShowButton&>(control);
            // The item's action runs before the panel begins to close.
            if (auto block = tapped.actionBlock) block();
            if (self) self->hideView();
        },
        ui::kControlEventTouchUpInside);
    m_inputs.push_back(button);
    m_contentView->addSubview(button);
    return button;
}

void SuspersionShowView::setShouldDismissOnTapOutside(bool flag) {
    shouldDismissOnTapOutside = flag;
    // Turning the option off leaves an earlier recogniser attached; its closure reads the flag at
    // each tap and then does nothing.
    if (!flag) return;
    loadViewIfNeeded();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    m_gestureRecognizer = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer&) {
        auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock());
        if (self && self->shouldDismissOnTapOutside) self->hideView();
    });
    m_backgroundView->addGestureRecognizer(m_gestureRecognizer);
}

void SuspersionShowView::viewWillLayoutSubviews() {
    layoutButtons();
}

void SuspersionShowView::layoutButtons() {
    ui::Size screen = mainScreenFrame().size;
    // Inside a host that is itself presented, the panel is centred on the host's view, which may
    // be smaller than the screen. A panel in its own layer keeps to the key window.
    if (auto host = m_rootViewController.lock(); host && !usingNewWindow && host->presentingViewController())
        screen = host->view()->frame().size;
    // The panel takes the height of the previous pass; this pass computes the next one.
    view()->setFrame(
        {(screen.width - windowWidth) / 2, (screen.height - windowHeight) / 2, windowWidth, windowHeight});
    m_backgroundView->setSize(screen);
    double x = 0;
    double y = 10;
    for (const auto& button : m_inputs) {
        const double m = marginOf(button->subuttonType);
        const ui::Size size = button->frame().size;
        x += m;
        // The right margin counts too. In a panel 265 wide, four titled buttons (60 wide, margin
        // 5) fill a row exactly, as 4 x 65 + 5 = 265, and the equal case still fits. Image buttons
        // (53 wide, margin 12) wrap after three, since the fourth would need 272.
        if (x + size.width + m > windowWidth) {
            y += size.height + 10;
            x = m;
        }
        button->setOrigin({x, y});
        button->setCornerRadius(3);
        // Rewritten for each button, so the last one decides: one row of buttons 53 high gives 73,
        // two rows give 136. Without buttons the height is left as it was.
        windowHeight = y + size.height + 10;
        x += size.width;
    }
    m_contentView->setSize({windowWidth, windowHeight});
    m_contentView->setCornerRadius(cornerRadius == 0 ? 5 : cornerRadius);
}

void SuspersionShowView::showViewController(const ui::ViewControllerPtr& controller, const std::string&,
                                            ui::ImagePtr, double) {
    loadViewIfNeeded();
    ui::ViewPtr host;
    if (usingNewWindow) {
        auto window = ui::Application::sharedApplication().keyWindow();
        // Without a key window there is nothing to lay the layer over, so the call ends before any
        // view or controller is attached.
        if (!window) return;
        m_alertWindow->setFrame(window->bounds());
        window->addSubview(m_alertWindow);
        // The panel owns this controller, and the controller now holds the panel as its child.
        // This deliberate cycle keeps a panel without other owners alive while shown; removePanel
        // breaks it.
        m_windowRootController->addChildViewController(shared_from_this());
        host = m_alertWindow;
    } else {
        if (!controller) return;
        m_rootViewController = controller;
        controller->addChildViewController(shared_from_this());
        host = controller->view();
    }
    m_backgroundView->setFrame(host->bounds());
    // The order matters: the backdrop goes in first so that the panel lies above it.
    host->addSubview(m_backgroundView);
    host->addSubview(view());
    view()->setAlpha(0);
    m_backgroundView->setBackgroundColor(ui::Color::clear());
    m_backgroundView->setAlpha(kShownOpacity);
    // showView animates the backdrop to backgroundOpacity, so the value is recorded here,
    // replacing whatever it held before.
    backgroundOpacity = kShownOpacity;
    // Must come before showView, which takes the panel's frame at that moment as the place where
    // the animation ends.
    layoutButtons();
    showView();
    for (const auto& button : m_inputs)
        if (button->buttonFormatBlock) button->parseConfig(button->buttonFormatBlock());
}

// Puts the panel at a starting position chosen by showAnimationType and animates it to its resting
// frame. Type 0 fades, 1 to 4 slide in from below, above, left and right, 5 shrinks from three
// times the size, 6 grows from a tenth, and 7 appears after 0.2 seconds without a transition.
void SuspersionShowView::showView() {
    if (showAnimationType < 0 || showAnimationType > 7) return;
    const ui::Rect backdrop = m_backgroundView->frame();
    // Read before the panel is moved away, since the slides change the frame and the animation
    // needs the original to return to.
    const ui::Rect shown = view()->frame();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto done = [weakSelf](bool) {
        if (auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock()))
            if (self->showAnimationCompletionBlock) self->showAnimationCompletionBlock();
    };
    if (showAnimationType == 7) {
        m_backgroundView->setAlpha(0);
        view()->setAlpha(0);
        // The panel may be gone when the delay ends, so the closure locks it again and gives up if
        // that fails.
        fnd::Scheduler::main().after(kSettle, [weakSelf, done] {
            auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock());
            if (!self) return;
            self->m_backgroundView->setAlpha(self->backgroundOpacity);
            self->view()->setAlpha(1);
            done(true);
        });
        return;
    }
    // Where the panel starts; every show ends with the panel in its place, opaque, over the backdrop.
    switch (showAnimationType) {
    case 1:
        // On a backdrop 800 high the panel starts at y = 800, just past the lower edge.
        view()->setY(backdrop.height());
        break;
    case 2:
        view()->setY(-backdrop.height());
        break;
    case 3:
        view()->setX(-backdrop.width());
        break;
    case 4:
        view()->setX(backdrop.width());
        break;
    case 5:
        view()->setTransform(ui::AffineTransform::makeScale(3, 3));
        break;
    case 6:
        view()->setTransform(ui::AffineTransform::makeScale(0.1, 0.1));
        break;
    default:
        m_backgroundView->setAlpha(0);
        break;
    }
    // The closure that makes the changes captures locals by reference, so it must run before this
    // method returns; the completion runs later and therefore holds only a weak pointer.
    ui::animate(
        kFade, ui::AnimationOptions{0, ui::AnimationCurve::EaseIn, false},
        [&] {
            m_backgroundView->setAlpha(backgroundOpacity);
            // The scale of types 5 and 6 is undone first, so the frame is set on an unscaled view.
            view()->setTransform(ui::AffineTransform::identity());
            view()->setFrame(shown);
            view()->setAlpha(1);
        },
        done);
}

void SuspersionShowView::hideView() {
    // The flag is not set back, so a panel closes once; a second tap during the fade cannot start
    // another removal.
    if (m_hiding) return;
    m_hiding = true;
    if (hideAnimationType >= 0 && hideAnimationType <= 7) {
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        // Second stage for types 1 to 6: when the move or scaling is over, this fades out what is
        // left, the backdrop included, and then removes the panel. Such a closing takes two
        // periods of 0.3 seconds.
        auto fadeOut = [weakSelf](bool) {
            if (auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock()))
                self->fadeOutWithDuration(kFade);
        };
        const ui::Rect backdrop = m_backgroundView->frame();
        switch (hideAnimationType) {
        case 0:
            fadeOutWithDuration(kFade);
            break;
        case 7:
            m_backgroundView->setAlpha(backgroundOpacity);
            view()->setAlpha(1);
            // Type 7 stays fully visible for 0.2 seconds and then goes through the same removal
            // with a duration of 0.
            fnd::Scheduler::main().after(kSettle, [weakSelf] {
                if (auto self = std::static_pointer_cast<SuspersionShowView>(weakSelf.lock()))
                    self->fadeOutWithDuration(0);
            });
            break;
        default:
            ui::animate(
                kFade,
                [&] {
                    const ui::Rect f = view()->frame();
                    if (hideAnimationType == 1) view()->setY(f.y() + backdrop.height());
                    if (hideAnimationType == 2) view()->setY(f.y() - backdrop.height());
                    if (hideAnimationType == 3) view()->setX(f.x() - backdrop.width());
                    if (hideAnimationType == 4) view()->setX(f.x() + backdrop.width());
                    if (hideAnimationType == 5 || hideAnimationType == 6) {
                        // Scaling carries on in the direction of the show: type 5 came in
                        // shrinking from 3 and leaves shrinking to 0.1, while type 6 grows both
                        // times.
                        const double s = hideAnimationType == 5 ? 0.1 : 3;
                        view()->setTransform(ui::AffineTransform::makeScale(s, s));
                        view()->setAlpha(0);
                    }
                },
                fadeOut);
            break;
        }
    }
    if (usingNewWindow) {
        // The remembered window becomes key as soon as closing starts, not when the fade is over.
        if (auto previous = m_previousWindow.lock()) previous->makeKeyAndVisible();
        m_previousWindow.reset();
    }
    // Dropping the actions releases what they captured and makes a tap during the fade do nothing.
    for (const auto& button : m_inputs)
        button->actionBlock = nullptr;
}

// The last stage of closing: fades backdrop and panel together, then hands over to removePanel.
// The completion holds a strong pointer, because removal takes the panel from its parent, which
// may be its last other owner.
void SuspersionShowView::fadeOutWithDuration(double duration) {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The panel keeps itself alive until it has gone from the screen.
    auto keep = shared_from_this();
    ui::animate(
        duration,
        [&] {
            m_backgroundView->setAlpha(0);
            view()->setAlpha(0);
        },
        [keep](bool) { std::static_pointer_cast<SuspersionShowView>(keep)->removePanel(); });
}

void SuspersionShowView::removePanel() {
    m_backgroundView->removeFromSuperview();
    view()->removeFromSuperview();
    removeFromParentViewController();
    // Only a panel with its own layer has these. Dropping the controller as well ends the
    // ownership cycle made when the panel was shown.
    if (m_alertWindow) {
        m_alertWindow->removeFromSuperview();
        m_alertWindow.reset();
        m_windowRootController.reset();
    }
    // Called last, when the panel is already out of the view tree and off its parent, so the block
    // may put up something else.
    if (dismissAnimationCompletionBlock) dismissAnimationCompletionBlock();
}

} // namespace portico
