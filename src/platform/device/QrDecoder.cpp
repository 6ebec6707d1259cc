/*
 * Learns a picture's declared size before spending memory on its pixels, and reads codes from
 * decoded pictures on a worker. The size comes from feeding a GdkPixbufLoader until its signal
 * handler fills a SizeSeen on the caller's stack; the bounded decode runs only after that check.
 * Code reading starts from an already decoded picture, and its refusals and results share one path
 * back to the main queue.
 */
#include "platform/device/QrDecoder.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace portico::device {
namespace {

struct SizeSeen {
    bool known = false;
    ui::Image::PixelSize size{0, 0};
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* seen = static_cast<SizeSeen*>(data);
    seen->known = true;
    seen->size = {width, height};
    // A size of nothing ends the load here, before pixel memory is asked for (as GDK's own file
    // information does).
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

} // namespace

std::optional<ui::Image::PixelSize> imagePixelSize(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (!loader) return std::nullopt;
    SizeSeen seen;
    // The loader tells the size as soon as it has read the header; writing stops there, before any
    // pixel memory is asked for.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &seen);
    constexpr std::size_t kChunk = 4096;
    // Small chunks let the loop stop soon after the header: a 10,000-byte file goes in as at most
    // 4096, 4096 and 1808 bytes. A write error also ends it, but a size already seen still counts.
    for (std::size_t at = 0; at < bytes.size() && !seen.known; at += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        if (!gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, nullptr))
            break;
    }
    // GdkPixbufLoader must be closed before its last reference goes. Errors are ignored because
    // the load was cut short on purpose; only seen.known decides the answer.
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    if (!seen.known) return std::nullopt;
    return seen.size;
}

ui::ImagePtr decodeBoundedImage(const std::string& bytes, int maxSide) {
    const auto size = imagePixelSize(bytes);
    if (!size || size->width <= 0 || size->height <= 0) return nullptr;
    // The limit is inclusive and holds for each side: with the default, 4096x4096 passes and
    // 4097x10 is refused.
    if (size->width > maxSide || size->height > maxSide) {
        log::info("device", "a picture of " + std::to_string(size->width) + "x" +
                                std::to_string(size->height) + " pixels is too large to read");
        return nullptr;
    }
    return ui::Image::fromData(bytes);
}

void decodeQr(ui::ImagePtr image, BarcodeFormats formats, ScanRegion region,
              std::function<void(std::string text)> done) {
    auto finish = [done = std::move(done)](std::string text) mutable {
        fnd::Scheduler::main().async([done = std::move(done), text = std::move(text)] {
            if (done) done(text);
        });
    };
    if (!image || image->pixelWidth() > kMaxDecodeSide || image->pixelHeight() > kMaxDecodeSide) {
        if (image) log::info("device", "a picture too large to read codes from");
        return finish("");
    }
    fnd::Scheduler::main().global(
        [image = std::move(image), formats, region, finish = std::move(finish)]() mutable {
            finish(BarcodeReader::decode(*image, formats, region).value_or(""));
        });
}

} // namespace portico::device
