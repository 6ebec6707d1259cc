// Opens an address in the secondary web page ("qrcode"), presented full screen, animated, from the
// window's root view controller, with the title and the bar colours of the settings: the privacy
// clauses (closeStyle), the own-scheme links and the push notifications go there. The page plugs
// itself in at start-up; until one is plugged nothing opens and a line is logged.
//
// Threads: main queue only.
#pragma once

#include <functional>
#include <string>

namespace portico {

class SecondaryPageOpener {
public:
    using Open = std::function<void(const std::string& url, const std::string& title, bool closeStyle)>;
    static void setOpen(Open open);
    static void open(const std::string& url, const std::string& title = {}, bool closeStyle = false);
};

namespace testing {
void resetSecondaryPageOpener();
} // namespace testing

} // namespace portico
