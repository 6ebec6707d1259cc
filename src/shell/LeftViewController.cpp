#include "shell/LeftViewController.h"

namespace portico {

void LeftViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::clear());
    m_contentView = std::make_shared<ui::View>(ui::Rect(0, 0, contenViewWidth, view()->bounds().height()));
    m_contentView->setBackgroundColor(ui::Color::whiteColor());
    view()->addSubview(m_contentView);
}

void LeftViewController::viewDidLayoutSubviews() {
    if (!m_contentView) return;
    // The pose lives in the transform; the frame keeps the width and the view's height.
    m_contentView->setBounds(ui::Rect(0, 0, contenViewWidth, view()->bounds().height()));
    m_contentView->setCenter({contenViewWidth / 2.0, view()->bounds().height() / 2});
}

void LeftViewController::setContentViewX(double x) {
    m_contentViewX = x;
}

} // namespace portico
