// The about page: the application's icon, its display name with its version and the build text of
// the settings ("buildVersion"), under a bar coloured like the rest of the application with a back
// button. The side menu presents it; the web page screen and the native pages push it.
//
// Main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace portico {

class AboutViewController : public ui::ViewController {
public:
    // Makes the web page screens' about page (function code "2") this page.
    static void plugIn();
    std::string typeName() const override { return "AboutViewController"; }

    std::shared_ptr<ui::View> navView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> backBtn;
    std::shared_ptr<ui::Label> appNameLabel;
    std::shared_ptr<ui::ImageView> appIcon;
    std::shared_ptr<ui::Label> buildLabel;
    std::weak_ptr<ui::Button> leftButton;
    // The bar's height and the back button's distance from the left edge (points).
    double navBarH = 64;
    double leftBtnL = 0;

    static constexpr const char* kTitle = "关于";

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void back() { did(); }
    // Leaves the page: dismissed when it stands alone, popped when it is the top of a stack.
    void did();
    void statusBarOrientationChange();

private:
    std::vector<fnd::NotificationCenter::Observer> m_observers;
};

} // namespace portico
