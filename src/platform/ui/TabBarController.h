// The tab bar controller: child controllers, the selected index, the tab bar model (items with
// titles, images, badges; colours; background image; hidden) and a delegate. Main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <optional>

namespace portico::ui {

class TabBarController;

class TabBarItem {
public:
    std::string title;
    ImagePtr image;
    ImagePtr selectedImage;
    std::optional<std::string> badgeValue;
    long tag = 0;
    std::optional<Color> titleColor;         // unselected title colour
    std::optional<Color> selectedTitleColor; // selected title colour
    Font titleFont = Font::systemFont(10);
    EdgeInsets imageInsets;
    Point titlePositionAdjustment;
    void changed();
    std::function<void()> onChange; // set by the tab bar (internal)
};

class TabBar : public View {
public:
    TabBar();
    std::string typeName() const override { return "TabBar"; }

    std::optional<Color> barTintColor;
    std::optional<Color> unselectedItemTintColor;
    bool translucent = true;
    ImagePtr backgroundImage;
    ImagePtr shadowImage;
    void setBarTintColor(std::optional<Color> c);
    void setUnselectedItemTintColor(std::optional<Color> c);
    void setBackgroundImage(ImagePtr image);
    void setShadowImage(ImagePtr image);

    // The items and which is selected (set by the controller).
    void setItems(std::vector<TabBarItem*> items, std::size_t selected);
    // One button per item, in order (for tests and the host).
    const std::vector<ButtonPtr>& itemButtons() const { return m_buttons; }
    std::function<void(std::size_t)> onSelect; // set by the controller (internal)

    // The bar's height for the window's bottom safe area.
    static constexpr double kBarHeight = 49;
    void layoutSubviews() override;

private:
    void rebuild();
    std::vector<TabBarItem*> m_items;
    std::size_t m_selected = 0;
    std::vector<ButtonPtr> m_buttons;
    std::vector<std::shared_ptr<Label>> m_badges;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const ViewControllerPtr&) { return true; }
    virtual void didSelectViewController(TabBarController&, const ViewControllerPtr&) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();
    std::string typeName() const override { return "TabBarController"; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return m_controllers; }
    void setViewControllers(std::vector<ViewControllerPtr> controllers, Animated animated = Animated::No);
    std::size_t selectedIndex() const { return m_selectedIndex; }
    // An index past the end is ignored. Selecting through code does not ask the delegate.
    void setSelectedIndex(std::size_t index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& vc);
    // A tap on a tab (asks the delegate, then selects and tells it).
    void userSelectedIndex(std::size_t index);

    std::shared_ptr<TabBar> tabBar();
    bool isTabBarHidden() const;
    void setTabBarHidden(bool hidden);
    std::weak_ptr<TabBarControllerDelegate> delegate;

    void loadView() override;
    void layoutContent();
    bool prefersStatusBarHidden() const override;
    StatusBarStyle preferredStatusBarStyle() const override;
    bool shouldAutorotate() const override;
    OrientationMask supportedInterfaceOrientations() const override;
    ViewControllerPtr childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }
    ViewControllerPtr childViewControllerForStatusBarHidden() const override {
        return selectedViewController();
    }

protected:
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    void showSelected(const ViewControllerPtr& old);
    void refreshBar();

    std::vector<ViewControllerPtr> m_controllers;
    std::size_t m_selectedIndex = 0;
    std::shared_ptr<TabBar> m_tabBar;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

} // namespace portico::ui
