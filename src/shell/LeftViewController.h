// The side menu page, as far as the root container uses it: its view, the content view that the
// container poses (scale and offset) and the content's width and look. The menu's rows and actions
// come with the full navigation shell.
//
// Main queue only.
#pragma once

#include "platform/ui/ViewController.h"

namespace portico {

class LeftViewController : public ui::ViewController {
public:
    std::string typeName() const override { return "LeftViewController"; }

    int style = 0;           // 1: the menu lies over the content
    int contenViewWidth = 0; // width of the menu's content

    // The view the root container scales and moves (created with the view).
    const ui::ViewPtr& contentView() { return (view(), m_contentView); }
    // The content's current offset.
    void setContentViewX(double x);
    double contentViewX() const { return m_contentViewX; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    ui::ViewPtr m_contentView;
    double m_contentViewX = 0;
};

} // namespace portico
