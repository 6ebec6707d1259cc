// The navigation stack: push, pop and pop-to-root with an animated flag, the navigation bar model
// (hidden, translucent, tint, bar colour, title attributes, background and shadow images) and the
// bar items of each controller. Main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"

#include <optional>

namespace portico::ui {

class GestureRecognizer;
class NavigationController;

// A bar button: a title or an image with an action, or a custom view.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Action action);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);

    std::string title;
    ImagePtr image;
    ViewPtr customView;
    Action action;
    std::optional<Color> tintColor;
    bool enabled = true;
    double width = 0; // 0: as wide as the content
    long tag = 0;
};
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

// What a controller shows in a navigation bar.
class NavigationItem {
public:
    std::string title;
    ViewPtr titleView;
    std::vector<BarButtonItemPtr> leftBarButtonItems;
    std::vector<BarButtonItemPtr> rightBarButtonItems;
    BarButtonItemPtr backBarButtonItem; // shown by the next controller's bar
    bool hidesBackButton = false;

    BarButtonItemPtr leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems[0];
    }
    BarButtonItemPtr rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems[0];
    }
    void setLeftBarButtonItem(BarButtonItemPtr item);
    void setRightBarButtonItem(BarButtonItemPtr item);
    // Tells the bar showing the item to rebuild.
    void changed();
    std::function<void()> onChange; // set by the bar (internal)
};

// The bar's model and its views (title label or view, item buttons, back button).
class NavigationBar : public View {
public:
    NavigationBar();
    std::string typeName() const override { return "NavigationBar"; }

    std::optional<Color> barTintColor; // the bar's colour; none: the default translucent white
    bool translucent = true;
    ImagePtr backgroundImage;
    ImagePtr shadowImage; // the hairline under the bar; an empty image hides it
    bool shadowHidden = false;
    Color titleColor = Color::black();
    Font titleFont = Font::boldSystemFont(17);
    ImagePtr backIndicatorImage;

    void setBarTintColor(std::optional<Color> c);
    void setTranslucent(bool t);
    void setBackgroundImage(ImagePtr image);
    void setShadowImage(ImagePtr image);
    void setTitleTextAttributes(Color color, std::optional<Font> font = std::nullopt);

    // Rebuilds the parts from the top item (and the back item of the one below).
    void setItems(NavigationItem* top, NavigationItem* below, bool showBack,
                  std::function<void()> backAction);
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    // The buttons made for bar items (left first, then right), for tests and the host.
    const std::vector<ButtonPtr>& itemButtons() const { return m_itemButtons; }
    ButtonPtr backButton() const { return m_backButton; }

    void layoutSubviews() override;
    void describeExtra(std::string& out) const override;

private:
    ButtonPtr buttonFor(const BarButtonItemPtr& item);
    std::shared_ptr<Label> m_titleLabel;
    ViewPtr m_titleView;
    ButtonPtr m_backButton;
    std::vector<ButtonPtr> m_itemButtons;
    std::vector<ViewPtr> m_leftViews, m_rightViews;
};

// The strip above the bar (behind the status bar) that shows the bar's background, as on the phone.
class NavigationBarBackdrop : public View {
public:
    explicit NavigationBarBackdrop(std::weak_ptr<NavigationBar> bar) : m_bar(std::move(bar)) {
        setUserInteractionEnabled(false);
    }
    std::string typeName() const override { return "NavigationBarBackdrop"; }
    std::shared_ptr<NavigationBar> bar() const { return m_bar.lock(); }
    // It draws the bar's background, so it changes when the bar does.
    std::uint64_t displayGeneration() const override {
        auto b = bar();
        return View::displayGeneration() + (b ? b->displayGeneration() : 0);
    }

private:
    std::weak_ptr<NavigationBar> m_bar;
};

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, const ViewControllerPtr&, bool animated) {
        (void)animated;
    }
    virtual void didShowViewController(NavigationController&, const ViewControllerPtr&, bool animated) {
        (void)animated;
    }
};

class NavigationController : public ViewController {
public:
    // Make one with std::make_shared and then push the root (or use create). Subclasses do the same.
    NavigationController();
    static std::shared_ptr<NavigationController> create(ViewControllerPtr root);
    std::string typeName() const override { return "NavigationController"; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<ViewControllerPtr> controllers, Animated animated = Animated::No);
    ViewControllerPtr topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    ViewControllerPtr visibleViewController() const;

    // Pushing a controller that is already on the stack does nothing.
    void pushViewController(const ViewControllerPtr& vc, Animated animated);
    // Returns the popped controller (nullptr at the root).
    ViewControllerPtr popViewController(Animated animated);
    std::vector<ViewControllerPtr> popToRootViewController(Animated animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& vc, Animated animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, Animated animated = Animated::No);
    // The edge swipe that pops (enabled flag and delegate are what callers use).
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer();

    std::weak_ptr<NavigationControllerDelegate> delegate;
    // The height of the bar itself (without the status bar).
    static constexpr double kBarHeight = 44;

    void loadView() override;
    // Places the bar and the top controller's view (the container view calls it on layout).
    void layoutContent();
    // Status bar and rotation answers follow the top controller.
    bool prefersStatusBarHidden() const override;
    StatusBarStyle preferredStatusBarStyle() const override;
    bool shouldAutorotate() const override;
    OrientationMask supportedInterfaceOrientations() const override;
    InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    ViewControllerPtr childViewControllerForStatusBarStyle() const override { return topViewController(); }
    ViewControllerPtr childViewControllerForStatusBarHidden() const override { return topViewController(); }

protected:
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    void show(const ViewControllerPtr& incoming, const ViewControllerPtr& outgoing, bool animated,
              const std::vector<ViewControllerPtr>& removed);
    void updateBar();

    std::vector<ViewControllerPtr> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<NavigationBarBackdrop> m_backdrop;
    bool m_barHidden = false;
    std::shared_ptr<GestureRecognizer> m_popGesture;
    friend class NavigationContainerView;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

} // namespace portico::ui
