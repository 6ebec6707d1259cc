// The tab bar controller's look: background and line, "tabbarcolor", hiding and turning.
#include "core/helpers/ImageHelpers.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "shell/GXViewController.h"

namespace portico {

ui::ImagePtr GXViewController::imageChangeAlphaOf(double alpha, const ui::ImagePtr& image) {
    return imageByApplyingAlpha(alpha, image);
}

ui::ImagePtr GXViewController::imageChangeAlpha(double alpha, const ui::ImagePtr& image) const {
    return imageChangeAlphaOf(alpha, image);
}

// Type "1" draws a picture with the alpha worked into it, type "0" a plain colour; with another
// type nothing is set. m_barHasColor stays false for a picture, and changeTabbarBgColor relies on
// that to choose how a later alpha is applied.
void GXViewController::setBarBackground() {
    const std::string type = settingText("tabBackgroundType");
    if (type == "1") {
        m_tabBarView->setImage(
            imageChangeAlphaOf(settingFloat("TabbarAlpha"), imageNamed(settingText("tabBackgroundImage"))));
        m_tabAlpha = static_cast<float>(settingFloat("TabbarAlpha"));
    } else if (type == "0") {
        m_tabAlpha = static_cast<float>(settingFloat("TabbarAlpha"));
        const ui::Color color = colorWithHexNumber(settingText("TabbarBgColor"), m_tabAlpha);
        m_tabBarView->setBackgroundColor(color);
        m_barHasColor = true;
        m_tabForeverColor = color;
    }
}

ui::ViewPtr GXViewController::barLine() const {
    return m_tabBarView ? m_tabBarView->viewWithTag(kLineTag) : nullptr;
}

// Needs the bar to exist, and must run after the tab buttons are added: button i is looked up as
// subview i, so a line added earlier would shift them.
void GXViewController::addBarLine() {
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, view()->bounds().width(), 0.5});
    line->setTag(kLineTag);
    const double alpha = settingFloat("TabbarAlpha");
    line->setBackgroundColor(colorWithHexNumber(settingText("TabBarLineColor"), alpha));
    // The line shows only on a fully opaque bar: an alpha of 0.9 hides it, 1 shows it.
    // changeTabbarBgColor applies the same rule.
    line->setHidden(alpha < 1);
    ui::Constraints pins;
    pins.top = ui::Pin::fixed(0);
    pins.left = ui::Pin::fixed(0);
    pins.right = ui::Pin::fixed(0);
    pins.height = ui::Pin::fixed(0.5);
    line->setConstraints(pins);
    m_tabBarView->addSubview(line);
}

// With "color" the call changes the colour and returns; without it the call is an alpha change,
// even if `userInfo` is no dictionary. "forever" also records the new look in m_tabAlpha and
// m_tabForeverColor, while a passing change only raises its m_changeTabbar flag.
void GXViewController::changeTabbarBgColor(const fnd::Value& userInfo) {
    if (!m_tabBarView) return;
    const fnd::Value* color = userInfo.is_object() ? fnd::find(userInfo, "color") : nullptr;
    const fnd::Value* alphaValue = userInfo.is_object() ? fnd::find(userInfo, "alpha") : nullptr;
    const fnd::Value* foreverValue = userInfo.is_object() ? fnd::find(userInfo, "forever") : nullptr;
    // A missing "alpha" counts as 0, in a colour change as well.
    const float alpha = alphaValue ? static_cast<float>(fnd::floatValue(*alphaValue)) : 0.f;
    const bool forever = foreverValue && fnd::boolValue(*foreverValue);
    auto line = barLine();
    if (color) {
        // An image view draws its picture over its background colour, so the picture has to go for
        // the new colour to be seen.
        if (settingText("tabBackgroundType") == "1") m_tabBarView->setImage(nullptr);
        m_changeTabbarColor = !forever;
        const auto newColor = colorWithHexString(*color, alpha);
        if (forever) {
            m_tabAlpha = alpha;
            m_tabForeverColor = newColor;
        }
        if (newColor) {
            if (line) line->setHidden(alpha < 1);
            m_tabBarView->setBackgroundColor(*newColor);
            m_barHasColor = true;
        }
        return;
    }
    // An alpha change.
    m_changeTabbarAlpha = !forever;
    const ui::Color current = m_tabBarView->backgroundColor();
    if (forever) {
        m_tabAlpha = alpha;
        if (m_barHasColor) m_tabForeverColor = current.withAlpha(alpha);
    }
    // An alpha of 0 leaves the drawn bar as it is, but the flag and the "forever" values above are
    // already recorded.
    if (alpha == 0) return;
    if (line) line->setHidden(alpha < 1);
    // Neither way lets alphas multiply: the colour has its alpha replaced, and the picture is
    // taken afresh from the settings. Two changes to 0.5 in a row give 0.5, not 0.25.
    if (m_barHasColor)
        m_tabBarView->setBackgroundColor(current.withAlpha(alpha));
    else
        m_tabBarView->setImage(imageChangeAlphaOf(alpha, imageNamed(settingText("tabBackgroundImage"))));
}

void GXViewController::tabBarHidden(bool hide) {
    if (!m_tabBarView || !isViewLoaded()) return;
    const double H = view()->bounds().height();
    // Before the first layout the bar may have no height; the fallback keeps the division below
    // from dividing by zero.
    const double barH = m_tabBarView->height() > 0 ? m_tabBarView->height() : tabbarHeight;
    // The time is half a second for the bar's whole height, less for the part that is left to move.
    const double duration =
        hide ? 0.5 * (H - m_tabBarView->y()) / barH : 0.5 * (m_tabBarView->frame().maxY() - H) / barH;
    // With H = 667 and a bar of 49 resting at y 618, hiding takes 0.5 * 49 / 49 = 0.5 s; from y
    // 642.5 it takes 0.25 s, and from y 667 no time at all.
    const double top = hide ? H : H - tabbarHeight;
    m_barHidden = hide;
    // The bar's y has to be set first, because changeCopyrightBtnFrame reads it to place the
    // strip; inside one block the two move together.
    ui::animate(duration, [&] {
        m_tabBarView->setY(top);
        changeCopyrightBtnFrame();
    });
    m_tabBarView->setHidden(hide);
    // True whatever `hide` says, because this concerns the toolkit's own bar and not the drawn
    // one.
    setTabBarHidden(true);
}

// Acts only on a screen with a notch; elsewhere height and inset keep their values and no layout
// is done. In both known cases the height is 49 plus the inset: 49 + 20 = 69 and 49 + 34 = 83. Any
// other orientation clears the inset but keeps the last height.
void GXViewController::statusBarOrientationChange() {
    if (!ui::Screen::mainScreen().hasNotch() || !m_tabBarView) return;
    const auto orientation = ui::Application::sharedApplication().statusBarOrientation();
    if (ui::isLandscape(orientation)) {
        tabbarHeight = 69;
        bottomInset = 20;
    } else if (orientation == ui::InterfaceOrientation::Portrait) {
        tabbarHeight = 83;
        bottomInset = 34;
    } else {
        bottomInset = 0;
    }
    layoutBar();
}

} // namespace portico
