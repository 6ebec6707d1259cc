// The drawn tab bar controller: the main page when "is_bottom_menu" is on. The toolkit's own tab bar
// stays hidden; `tabBarView` along the bottom edge holds one GXCustomButton per item of the settings'
// "Tabbar" list (button i is subview i) followed by the bar line (tag 1000), which other screens rely
// on when they rewrite a button. Each tab's page is the root of its own RootNavigationContoller.
//
// A tap on a page tab ("indexUrl") shows its page and posts "TabBarClick"; a pop-up tab ("10") slides
// its menu up above the button; any other code goes to the page shown with "TabBarFunctionClick", as
// does the choice of a pop-up item. Pages change the bar's look with "tabbarcolor", hide it with
// tabBarHidden(), and the optional strip above the bar ("is_copyrightBtn") shows a copyright text or
// the maker's red-packet offer.
//
// Settings are read when the bar is built; colours by the inline base-16 rule (colorWithHexNumber),
// except the colours of "tabbarcolor" (colorWithHexString).
//
// Main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "shell/GXCustomButton.h"
#include "web/CustomTabBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

// One tab, from one item of the settings' "Tabbar" list.
struct ButtonDataModel {
    std::string btn_txt;                // "" for item style "2"
    std::string btn_url;                // one trailing "/" cut; "" for none
    std::string btn_default_pic;        // "" for item style "3"
    std::string btn_selected_pic;       // "" for item style "3"
    std::string btn_text_defaultcolor;  // setting "tabbar_text_defaultcolor"
    std::string btn_text_selectedcolor; // setting "tabbar_text_selectedcolor"
    std::string btn_nav_title;
    std::string btn_function; // "" for none
    int btn_font = 0;         // setting "tabbar_font"
    std::string item_style;
    std::string refreshMode = "0";
    bool isWeb = true;
    // The native page kind: "0" home, "1" list, "2" member centre, "3" category page.
    std::optional<std::string> content;
};

class RootNavigationContoller : public ui::NavigationController {
public:
    std::string typeName() const override { return "RootNavigationContoller"; }
    // Every page draws its own header.
    void viewDidLoad() override;
};

// The bar: an image view (the bar's picture) that lays its row of tab buttons out in equal widths
// from the row's kept constants, so changing one constant moves the whole row.
class GXTabBarView : public ui::ImageView {
public:
    std::string typeName() const override { return "GXTabBarView"; }
    struct Row {
        std::vector<std::weak_ptr<ui::View>> views;
        double LRpadding = 0;   // outer margin left and right
        double viewPadding = 0; // gap between the views
        double Bpadding = 0;    // the row's bottom, from the bar's bottom (negative: above it)
    };
    std::optional<Row> row;
    void layoutSubviews() override;
};

class GXViewController : public ui::TabBarController,
                         public CustomTabBar,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
public:
    GXViewController();
    ~GXViewController() override;
    std::string typeName() const override { return "GXViewController"; }

    static constexpr long kLineTag = 1000;

    // --- Bar and tabs ---
    std::vector<ButtonDataModel> bottomItems; // a copy made when the bar is built
    ui::ViewPtr displayView;                  // the controller's own view
    std::size_t tabBarCount = 0;
    double tabbarHeight = 49;
    double bottomInset = 0; // how far the buttons end above the bar's bottom

    ui::ViewPtr tabBarView() const override { return m_tabBarView; }
    const std::shared_ptr<GXTabBarView>& tabBarImageView() const { return m_tabBarView; }
    // The models the tab actions read and change; made on first read.
    std::vector<ButtonDataModel>& allTabbarArray();
    // At index i the pop-up items of tab i (a list) or the number 0.
    const fnd::Value& allUpDatas() const { return m_allUpDatas; }
    // The tab models of the settings' "Tabbar"; records the pop-up items the first time.
    std::vector<ButtonDataModel> getTabbarBtn();
    std::shared_ptr<GXCustomButton> creatButtonWithNormalName(const std::string& normal,
                                                              const std::string& selected,
                                                              const std::string& title,
                                                              const ui::Color& normalColor,
                                                              const ui::Color& selectedColor, int index,
                                                              const std::string& function, int font);
    // Lays the views out in one row of equal widths in the bar (see GXTabBarView).
    void makeEqualWidthViews(const std::vector<ui::ViewPtr>& views, double LRpadding, double viewPadding,
                             double Bpadding);

    // --- Tab actions and pop-up menus ---
    std::shared_ptr<GXCustomButton> previousBtn; // the page tab shown last
    std::int64_t previousIndex = 0;
    fnd::Value upTableItems = fnd::Value::array();
    std::optional<std::size_t> selectedBottomIndex;
    bool itemTableViewHidden = true;

    // The action of every tab button (on touch-down).
    void changeViewController(const ui::ViewPtr& sender);
    void selectedIndex(std::int64_t index) override;
    using ui::TabBarController::selectedIndex; // the index of the tab shown
    void jsChangeTabbarWithIndex(std::int64_t index, const std::string& refreshMode) override;
    fnd::Value upMenuItemsAtBottomIndex(std::size_t index) const;
    const ui::TableViewPtr& itemTableView();
    void showItemTableAtIndex(std::size_t index);
    void hiddenItemTable();
    void setItemTableViewHidden(bool hidden);
    void selectedUpMenuItemAtIndex(std::size_t row, std::size_t bottomIndex);

    // --- Appearance ---
    void changeTabbarBgColor(const fnd::Value& userInfo);
    void tabBarHidden(bool hide) override;
    ui::ImagePtr imageChangeAlpha(double alpha, const ui::ImagePtr& image) const override;
    static ui::ImagePtr imageChangeAlphaOf(double alpha, const ui::ImagePtr& image);
    void statusBarOrientationChange();
    float tabAlpha() const override { return m_tabAlpha; }
    void setTabAlpha(float alpha) override { m_tabAlpha = alpha; }
    std::optional<ui::Color> tabForeverColor() const override { return m_tabForeverColor; }
    void setTabForeverColor(std::optional<ui::Color> color) override { m_tabForeverColor = color; }
    bool changeTabbarColor() const override { return m_changeTabbarColor; }
    void setChangeTabbarColor(bool changed) override { m_changeTabbarColor = changed; }
    bool changeTabbarAlpha() const override { return m_changeTabbarAlpha; }
    void setChangeTabbarAlpha(bool changed) override { m_changeTabbarAlpha = changed; }
    // The bar line (tag 1000).
    ui::ViewPtr barLine() const;
    std::size_t tabCount() const override { return tabBarCount; }
    void changeTabButton(std::size_t index, const ButtonChange& change) override;

    // --- Copyright button and red-packet offer ---
    std::shared_ptr<ui::Button> copyrightBtn;
    std::string hongbaoTitle;
    std::string hongbaoURL;
    std::string redpacketID;
    void setCopyrightBtn(const fnd::Value& offer);
    void jumpToQELM();
    void getHongBao();
    void pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title);
    void changeCopyrightBtnFrame() override;

    // --- Table of the pop-up menu ---
    long numberOfRowsInSection(ui::TableView&, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 40; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<GXViewController> self();
    std::vector<ButtonDataModel> buildModels(bool recordUpItems);
    ui::ViewControllerPtr pageFor(const ButtonDataModel& model, std::string& function) const;
    void setBarBackground();
    void addBarLine();
    void makeCopyrightBtn();
    void layoutBar();
    void postFunctionClick(std::size_t index, const std::string& function);
    std::shared_ptr<ui::NavigationController> selectedNavigation() const;

    std::shared_ptr<GXTabBarView> m_tabBarView;
    std::optional<std::vector<ButtonDataModel>> m_allTabbarArray;
    fnd::Value m_allUpDatas = fnd::Value::array();
    ui::TableViewPtr m_itemTableView;
    std::vector<fnd::NotificationCenter::Observer> m_observers;
    float m_tabAlpha = 0;
    std::optional<ui::Color> m_tabForeverColor;
    bool m_changeTabbarColor = false;
    bool m_changeTabbarAlpha = false;
    bool m_barHasColor = false;
    bool m_barHidden = false;
};

} // namespace portico
