#include "accounts/ScreenCut.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace portico::ScreenCut {

ui::ImagePtr screenshot() {
    auto window = ui::Application::sharedApplication().keyWindow();
    auto picture = window ? window->picture() : nullptr;
    if (!picture) {
        log::info("share", "no window shows: no screenshot");
        return nullptr;
    }
    if (auto saved = device::PhotoAlbum::saveImage(*picture); !saved)
        log::info("share", "the screenshot was not saved to the album: " + saved.error().message);
    return picture;
}

std::vector<std::uint8_t> shareBytes(const ui::Image& picture) {
    auto png = picture.pngData();
    return png.empty() ? picture.jpegData(1.0) : png;
}

} // namespace portico::ScreenCut
