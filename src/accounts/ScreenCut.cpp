/*
 * Captures the key window as a picture, saves it to the photo album and hands it to a callback,
 * and turns pictures into bytes for sharing.
 */
#include "accounts/ScreenCut.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace portico::ScreenCut {

void screenshot(std::function<void(ui::ImagePtr)> done) {
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) {
        log::info("share", "no window shows: no screenshot");
        fnd::Scheduler::main().async([done] { done(nullptr); });
        return;
    }
    window->takePicture([done](ui::ImagePtr picture) {
        if (!picture) {
            log::info("share", "the window shows nothing: no screenshot");
            return done(nullptr);
        }
        // A failed save is only logged, as the share can go on without the album copy.
        if (auto saved = device::PhotoAlbum::saveImage(*picture); !saved)
            log::info("share", "the screenshot was not saved to the album: " + saved.error().message);
        done(std::move(picture));
    });
}

std::vector<std::uint8_t> shareBytes(const ui::Image& picture) {
    auto png = picture.pngData();
    // JPEG at quality 1.0 stands in when PNG encoding gives nothing.
    return png.empty() ? picture.jpegData(1.0) : png;
}

} // namespace portico::ScreenCut
