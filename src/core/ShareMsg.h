// A share request: what to share (title, text, image address, link) and the page function that
// hears the outcome. Each field may be empty. Values only; any thread.
#pragma once

#include <string>

namespace portico {

struct ShareMsg {
    std::string title;
    std::string imageurl;
    std::string content;
    std::string targetUrl;
    std::string callbackMethod;
};

} // namespace portico
