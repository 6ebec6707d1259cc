/*
 * Gives native pages a white background at load, and turns a page class into a new page that
 * already carries its parameter, so that the parameter is in place before the caller can push the
 * page.
 */
#include "pages/NativePages.h"

#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/PersonViewController.h"

namespace portico {

void NativePage::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
}

std::shared_ptr<NativePage> makeNativePage(PrimitiveClass cls, const std::string& param) {
    std::shared_ptr<NativePage> page;
    switch (cls) {
    case PrimitiveClass::MainViewController:
        page = std::make_shared<MainViewController>();
        break;
    case PrimitiveClass::ListViewController:
        page = std::make_shared<ListViewController>();
        break;
    case PrimitiveClass::PersonViewController:
        page = std::make_shared<PersonViewController>();
        break;
    case PrimitiveClass::ClassificationListViewController:
        page = std::make_shared<ClassificationListViewController>();
        break;
    case PrimitiveClass::None:
        // Leaves before setParam, which needs a page. Callers take the null as a sign to open the
        // link another way.
        return nullptr;
    }
    page->setParam(param);
    return page;
}

} // namespace portico
