#include "web/CustomTabBar.h"

#include "platform/ui/TabBarController.h"

namespace portico {

std::shared_ptr<CustomTabBar> tabBarOf(const ui::ViewController& controller) {
    return std::dynamic_pointer_cast<CustomTabBar>(controller.tabBarController());
}

} // namespace portico
