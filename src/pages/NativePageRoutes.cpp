/*
 * Answers questions about links through two functions plugged into one shared object, and falls
 * back to kNoTab or class None while a function is empty.
 */
#include "pages/NativePageRoutes.h"

namespace portico {

NativePageRoutes& NativePageRoutes::shared() {
    static NativePageRoutes routes;
    return routes;
}

std::int64_t NativePageRoutes::tabIndex(const std::string& link, const ui::ViewController& page,
                                        const std::string& param) {
    const auto& ask = shared().tabIndexOfLink;
    return ask ? ask(link, page, param) : kNoTab;
}

NativePageRoutes::PageOfLink NativePageRoutes::page(const std::string& link) {
    const auto& ask = shared().pageOfLink;
    return ask ? ask(link) : PageOfLink{};
}

namespace testing {
void resetNativePageRoutes() {
    // A fresh object has both functions empty, so the defaults answer again.
    NativePageRoutes::shared() = NativePageRoutes{};
}
} // namespace testing

} // namespace portico
