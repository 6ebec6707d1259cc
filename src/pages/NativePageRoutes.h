// What the native pages ask of the link router, which lives in the navigation shell above them: the
// tab whose address equals a link, and the native page class of a link with the part of the link its
// pattern marks. The shell plugs the router in at start-up; until then no tab and no class match.
//
// Main queue only.
#pragma once

#include "pages/PrimitiveClass.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <string>

namespace portico {

struct NativePageRoutes {
    static constexpr std::int64_t kNoTab = 999;

    struct PageOfLink {
        PrimitiveClass cls = PrimitiveClass::None;
        std::string param;
    };

    // The index of the tab of `page`'s tab bar whose address is the link (kNoTab for none or no bar).
    std::function<std::int64_t(const std::string& link, const ui::ViewController& page,
                               const std::string& param)>
        tabIndexOfLink;
    // The native page class whose pattern matches the link, with its page parameter.
    std::function<PageOfLink(const std::string& link)> pageOfLink;

    static NativePageRoutes& shared();

    // The plugged answers, or their defaults.
    static std::int64_t tabIndex(const std::string& link, const ui::ViewController& page,
                                 const std::string& param);
    static PageOfLink page(const std::string& link);
};

namespace testing {
void resetNativePageRoutes();
} // namespace testing

} // namespace portico
