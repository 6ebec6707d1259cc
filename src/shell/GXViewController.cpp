#include "shell/GXViewController.h"

#include "pages/NativePages.h"
#include "settings/SettingsReaders.h"
#include "shell/PrimitiveTool.h"
#include "web/ViewController.h"

namespace portico {

GXViewController::GXViewController() {
    bottomItems = itemsFromSettings(setting("Tabbar"));
}

std::vector<ButtonDataModel> GXViewController::itemsFromSettings(const fnd::Value& tabbar) {
    std::vector<ButtonDataModel> items;
    if (!tabbar.is_array()) return items;
    for (const auto& entry : tabbar) {
        if (!entry.is_object()) continue;
        ButtonDataModel item;
        item.btn_txt = fnd::textOf(entry, "btn_txt").value_or("");
        item.btn_url =
            PrimitiveTool::stringInterceptLink(fnd::textOf(entry, "btn_url").value_or("")).value_or("");
        item.btn_nav_title = fnd::textOf(entry, "btn_nav_title").value_or("");
        item.btn_function = fnd::textOf(entry, "btn_function").value_or("");
        item.refreshMode = fnd::textOf(entry, "refreshMode").value_or("0");
        item.isWeb =
            PrimitiveTool::shareInstance().classOfPrimitiveWithLink(item.btn_url) == PrimitiveClass::None;
        items.push_back(std::move(item));
    }
    return items;
}

void GXViewController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    std::vector<ui::ViewControllerPtr> pages;
    for (const auto& item : bottomItems) {
        ui::ViewControllerPtr page;
        const PrimitiveClass cls = PrimitiveTool::shareInstance().classOfPrimitiveWithLink(item.btn_url);
        if (cls != PrimitiveClass::None) {
            page = makeNativePage(cls, "");
        } else {
            auto screen = portico::ViewController::makeFromSettings(item.btn_url);
            screen->loadUrl = true;
            page = screen;
        }
        page->setTitle(item.btn_nav_title);
        auto navigation = std::make_shared<RootNavigationContoller>();
        navigation->setNavigationBarHidden(true);
        navigation->setViewControllers({page});
        navigation->setTitle(item.btn_txt);
        pages.push_back(navigation);
    }
    setViewControllers(pages);
    const auto home = settingInt("HomePage");
    if (home >= 0 && static_cast<std::size_t>(home) < pages.size())
        setSelectedIndex(static_cast<std::size_t>(home));
}

} // namespace portico
