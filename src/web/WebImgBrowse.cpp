/*
 * Turns a tap on a marked picture into a call of the application's photo browser. The injected
 * script posts the picture addresses with the tapped position, the message handler checks that
 * body through gallery(), and a usable result goes to the showPhotos hook. No state is kept
 * between messages.
 */
#include "web/WebImgBrowse.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/webview/UserContentController.h"
#include "web/ScreenServices.h"

#include <algorithm>

namespace portico {

namespace {

// Positions count IMG elements only, so they match `urls`: with a marked DIV before two pictures,
// the second picture posts index 1, not 2.
const char* const kImageClickScript = R"JS((function registerImageClickAction() {
  var marked = document.getElementsByClassName('qzmImgClick');
  var images = [];
  var urls = [];
  for (var i = 0; i < marked.length; i++) {
    if (marked[i].tagName !== 'IMG') continue;
    marked[i].index = images.length;
    images.push(marked[i]);
    urls.push(marked[i].src);
  }
  images.forEach(function (image, n) {
    image.addEventListener('click', function () {
      porticoPost('browseImg', { url: urls.slice(), index: n });
    });
  });
})();)JS";

// Photos come only from the web or from inline data.
bool isPhotoAddress(const std::string& url) {
    if (fnd::isHttpUrl(url)) return true;
    // The scheme is compared without regard to case; a shorter string simply fails to match.
    std::string head = url.substr(0, 5);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head == "data:";
}

} // namespace

const char* WebImgBrowse::imageClickScript() {
    return kImageClickScript;
}

void WebImgBrowse::registImgBrowse(webview::UserContentController& controller) {
    controller.addScriptMessageHandler(&WebImgBrowse::userContentController, kMessageName);
    // Injected at document end because the script looks for the pictures just once, so they must
    // already be parsed.
    controller.addUserScript(webview::UserScript(kImageClickScript,
                                                 webview::UserScriptInjectionTime::AtDocumentEnd, false,
                                                 webview::ContentWorld::Bridge));
}

std::optional<WebImgBrowse::Gallery> WebImgBrowse::gallery(const fnd::Value& body) {
    if (!body.is_object()) return std::nullopt;
    const fnd::Value list = body.value("url", fnd::Value());
    if (!list.is_array() || list.empty()) return std::nullopt;
    Gallery out;
    for (const auto& element : list) {
        const std::string url = fnd::textOf(element).value_or("");
        // A refused address stays as an empty entry; dropping it would shift later pictures away
        // from the posted index.
        out.urls.push_back(isPhotoAddress(url) ? url : std::string());
    }
    const std::int64_t index = fnd::intValue(body.value("index", fnd::Value()));
    // Cast unchecked, -1 would become a huge position.
    out.index = index < 0 ? 0 : static_cast<std::size_t>(index);
    return out;
}

void WebImgBrowse::userContentController(const webview::ScriptMessage& message) {
    const auto found = gallery(message.body);
    if (!found) return;
    if (auto& show = ScreenServices::shared().showPhotos)
        show(found->urls, found->index);
    else
        log::info("web", "no photo browser to show the page's pictures");
}

} // namespace portico
