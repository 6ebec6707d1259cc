// The floating button of the root container, its menu, and the red-packet launch report.
#include "app/LaunchReport.h"
#include "app/SliderViewController.h"
#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "settings/SettingsReaders.h"
#include "shell/SuspersionBtn.h"
#include "shell/SuspersionShowView.h"

namespace portico {

// The menu data is read only when the button is first built. Later calls return the same button
// and leave dataMuArray alone, so btnClick shows the entries of that first read.
std::shared_ptr<SuspersionBtn> SliderViewController::suBtn() {
    if (m_suBtn) return m_suBtn;
    getBtnData();
    m_suBtn = SuspersionBtn::buttonWithType(ui::ButtonType::Custom, {100, 100, 50, 50});
    // The picture is the button's own for every state: a picture put only on its image view is
    // hidden by the button, which shows the picture of its current state there.
    m_suBtn->setImage(imageNamed("float_bt"));
    m_suBtn->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
    m_suBtn->imageView()->setFrame(m_suBtn->bounds());
    m_suBtn->setAccessibilityIdentifier("floatButton");
    m_suBtn->target = weak_from_this();
    m_suBtn->superView = view();
    m_suBtn->addPanGestureRecognizer();
    // The container holds the button in m_suBtn, so a strong capture here would make each keep the
    // other alive. With the weak one, a tap after the container has gone does nothing.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    m_suBtn->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = std::static_pointer_cast<SliderViewController>(weakSelf.lock())) self->btnClick();
        },
        ui::kControlEventTouchUpInside);
    return m_suBtn;
}

void SliderViewController::getBtnData() {
    const fnd::Value list = setting("floatMenuList");
    // A value that is no array becomes an empty one, so the loop in btnClick simply adds no
    // entries.
    dataMuArray = list.is_array() ? list : fnd::Value::array();
}

void SliderViewController::btnClick() {
    log::debug("launch", "点击了");
    auto panel = SuspersionShowView::initWithNewWindow();
    for (const auto& item : dataMuArray) {
        // An entry that is no object is skipped; a missing text field becomes "" and the entry
        // still appears.
        if (!item.is_object()) continue;
        const std::string title = fnd::textOf(item, "floatMenuItemTitle").value_or("");
        const std::string image = fnd::textOf(item, "floatMenuItemImage").value_or("");
        // Each entry gets its own userInfo, captured by copy, because the choice is made after
        // this loop has ended.
        fnd::Value userInfo = fnd::Value::object();
        userInfo["floatMenuItemFunction"] = fnd::textOf(item, "floatMenuItemFunction").value_or("");
        userInfo["floatMenuItemJs"] = fnd::textOf(item, "floatMenuItemJs").value_or("");
        panel->addCustomButtonTitle(title, imageNamed(image), [userInfo] {
            fnd::NotificationCenter::defaultCenter().post(notification::kSuspersionBtnClick, fnd::Value(),
                                                          userInfo);
        });
    }
    panel->setShouldDismissOnTapOutside(true);
    panel->showViewController(shared_from_this(), {}, nullptr, 2);
}

void SliderViewController::getHongBao() {
    // The qualified name reaches the namespace function; plain lookup would stop at this member,
    // which takes no argument.
    portico::getHongBao(*this);
}

} // namespace portico
