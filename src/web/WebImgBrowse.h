// The image-click hook: images that the site marks with the class "qzmImgClick" open in the photo
// browser when tapped, with the marked images of their frame as a gallery. The script runs in the
// application's private world (it sees the page's document, and the page cannot post as it), in
// every frame at document end; the list is taken when it runs.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/webview/ScriptMessage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace portico::webview {
class UserContentController;
}

namespace portico {

class WebImgBrowse {
public:
    static constexpr const char* kMessageName = "browseImg";

    // Registers the "browseImg" handler and adds the image-click script.
    static void registImgBrowse(webview::UserContentController& controller);
    static const char* imageClickScript();
    // Opens the photo browser for a "browseImg" message.
    static void userContentController(const webview::ScriptMessage& message);

    struct Gallery {
        std::vector<std::string> urls; // "" where an address is not http(s) or data
        std::size_t index = 0;
        bool operator==(const Gallery&) const = default;
    };
    // The gallery of a message body: nothing unless "url" is a list with at least one element.
    static std::optional<Gallery> gallery(const fnd::Value& body);
};

} // namespace portico
