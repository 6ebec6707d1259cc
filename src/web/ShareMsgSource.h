// A page that can tell what it shows as a share request (the web page screen fills one from the page
// shown; the native pages hand an empty one). The side menu's share entry asks the selected tab's
// root page through this interface; a page without it shares nothing.
//
// Threads: main queue only; the handler may run later, on the main queue.
#pragma once

#include "core/ShareMsg.h"

#include <functional>

namespace portico {

class ShareMsgSource {
public:
    virtual ~ShareMsgSource() = default;
    virtual void getshareMsg(std::function<void(const ShareMsg&)> handler) = 0;
};

} // namespace portico
