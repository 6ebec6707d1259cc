/*
 * Loads, scales, tints and stores images, and finds the size of a remote image while downloading
 * as little as possible. getImageSizeWithURL picks a byte range and a matching parser from the
 * address's extension, and falls back to decoding a whole image when the parser yields the zero
 * size. That zero size is the shared failure signal between the parsers and their caller, so a
 * parser must not return it for a real image. ImageIOSave encodes through data() before it writes
 * to the Caches folder.
 */
#include "core/helpers/ImageHelpers.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace portico {

namespace {

// Reads four bytes, most significant first. There is no bounds check: the caller must make sure
// that at + 3 is inside the view. Going through unsigned char keeps bytes of 0x80 and above from
// being sign-extended into the higher bits.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// A signed big-endian 16-bit value at `at`, when both bytes are there.
std::optional<std::int16_t> be16(std::string_view b, std::size_t at) {
    if (at + 1 >= b.size()) return std::nullopt;
    auto v = static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) |
                                        static_cast<unsigned char>(b[at + 1]));
    // Sides above 32767 turn negative here, and jpegSizeAt then rejects them; the bytes FF FF, for
    // example, read as -1.
    return static_cast<std::int16_t>(v);
}

// Width at wAt and height at hAt; the zero size when a byte is missing or a side is not positive.
ui::Size jpegSizeAt(std::string_view b, std::size_t wAt, std::size_t hAt) {
    auto w = be16(b, wAt);
    auto h = be16(b, hAt);
    if (!w || !h || *w <= 0 || *h <= 0) return {};
    return {static_cast<double>(*w), static_cast<double>(*h)};
}

// Works on the path alone, in lower case: "a/B.PNG?x=1" gives "png". The query and fragment go
// first, so dots and slashes inside them don't count.
std::string pathExtension(const std::string& address) {
    std::string path = address;
    path = path.substr(0, path.find_first_of("?#"));
    auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        // Drops the host, whose own dots would otherwise look like an extension; an address with
        // no path after the host has none.
        auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    auto lastSlash = path.rfind('/');
    std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
    auto dot = name.rfind('.');
    // A name whose sole dot comes first, such as ".png", counts as having no extension.
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot + 1);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool isZero(const ui::Size& s) {
    return s.width == 0 && s.height == 0;
}

} // namespace

std::vector<std::uint8_t> data(const ui::Image& image) {
    auto jpeg = image.jpegData(0.6);
    if (!jpeg.empty()) return jpeg;
    return image.pngData();
}

ui::ImagePtr getThumImgOfImgIOWithData(const std::string& bytes, std::int32_t maxPixelSize) {
    if (bytes.empty() || maxPixelSize <= 0) return nullptr;
    auto decoded = ui::Image::fromData(bytes);
    if (!decoded) return nullptr;
    const double scale = ui::Screen::mainScreen().scale();
    // The limit is in pixels. With maxPixelSize 100 and scale 2 it is 200, so an 800 × 600 image
    // becomes 200 × 150 pixels, which is 100 × 75 points in the last step.
    const int limit = static_cast<int>(maxPixelSize * scale);
    if (limit <= 0) return nullptr;
    double pw = decoded->pixelWidth();
    double ph = decoded->pixelHeight();
    const double longer = std::max(pw, ph);
    if (longer > limit) {
        // At least one pixel per side: 4000 × 5 under a limit of 200 would otherwise round to a
        // height of 0.
        pw = std::max(1.0, std::round(pw * limit / longer));
        ph = std::max(1.0, std::round(ph * limit / longer));
    }
    auto atScale = decoded->withScale(scale);
    if (!atScale) return nullptr;
    return atScale->resized(ui::Size{pw / scale, ph / scale});
}

ui::ImagePtr imageNamed(std::string_view name) {
    if (name.empty()) return nullptr;
    const auto& bundle = fnd::Bundle::main();
    const bool hasExtension = name.find('.') != std::string_view::npos;
    for (const char* type : {"", "png", "jpg", "gif"}) {
        // The empty type stands for the name as given and is tried just for names with a dot. Such
        // a name still goes on to the three types, so "icon.v2" can also match "icon.v2.png".
        if (*type == '\0' && !hasExtension) continue;
        // A file that is found but doesn't decode is passed over, and the next type gets its turn.
        if (const auto path = bundle.pathForResource(name, type))
            if (auto image = ui::Image::fromFile(*path)) return image;
    }
    return nullptr;
}

std::string appIconName() {
    const fnd::Value& info = fnd::Bundle::main().infoDictionary();
    const fnd::Value* icons = fnd::find(info, "CFBundleIcons");
    const fnd::Value* primary = icons ? fnd::find(*icons, "CFBundlePrimaryIcon") : nullptr;
    const fnd::Value* files = primary ? fnd::find(*primary, "CFBundleIconFiles") : nullptr;
    if (!files || !files->is_array() || files->empty()) return {};
    return fnd::textOf(files->back()).value_or("");
}

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& color) {
    if (!image) return nullptr;
    return image->tinted(color);
}

ui::Size getPNGImageSize(std::string_view b) {
    // The exact length tells a real range answer from a whole file sent by a server that ignored
    // the range. The bytes 00 00 01 00 00 00 00 80 give 256 × 128.
    if (b.size() != 8) return {};
    return {static_cast<double>(be32(b, 0)), static_cast<double>(be32(b, 4))};
}

ui::Size getGIFImageSize(std::string_view b) {
    if (b.size() != 4) return {};
    // GIF stores its sides with the low byte first, unlike PNG and JPEG: 40 01 F0 00 gives 320 ×
    // 240.
    auto le16 = [&](std::size_t at) {
        return static_cast<double>(static_cast<unsigned char>(b[at]) |
                                   (static_cast<unsigned char>(b[at + 1]) << 8));
    };
    return {le16(0), le16(2)};
}

// Reads the sides from fixed offsets instead of walking the JPEG segments, so it fits files whose
// tables lie where expected. The height comes before the width in a JPEG frame header, hence the
// width offset is the larger one. Past the two length checks, at least 210 bytes are present and
// the direct indexing below stays in bounds.
ui::Size getJPGImageSize(std::string_view b) {
    if (b.size() <= 88) return {};
    if (b.size() <= 209) return jpegSizeAt(b, 96, 94);
    if (static_cast<unsigned char>(b[21]) != 0xDB) return {};
    // 0xDB is the JPEG marker code of a quantisation table. A second table at this place pushes
    // the frame header back by its 69 bytes, from 96 and 94 to 165 and 163.
    if (static_cast<unsigned char>(b[90]) == 0xDB) return jpegSizeAt(b, 165, 163);
    return jpegSizeAt(b, 96, 94);
}

ui::Size getImageSizeWithURL(const std::string& address) {
    if (address.empty()) return {};
    const std::string ext = pathExtension(address);
    net::HttpRequest probe;
    probe.url = address;
    probe.timeout = 30;
    ui::Size (*parse)(std::string_view) = getJPGImageSize;
    const char* range = kJPGSizeRange;
    if (ext == "png") {
        parse = getPNGImageSize;
        range = kPNGSizeRange;
    } else if (ext == "gif") {
        parse = getGIFImageSize;
        range = kGIFSizeRange;
    }
    probe.setHeader("Range", range);
    net::HttpOperation ranged = net::HttpClient::shared().perform(probe);
    if (!ranged.error) {
        ui::Size size = parse(ranged.response.body);
        if (!isZero(size)) return size;
        // A server that ignored the range has already sent the whole image.
        if (ranged.response.status == 200 && !ranged.response.body.empty()) {
            // The answer is final even when decoding fails, since a second request would fetch the
            // same image again.
            auto image = ui::Image::fromData(ranged.response.body);
            return image ? image->size() : ui::Size{};
        }
    }
    // Reached when the ranged request failed, or when its bytes gave no size and were not a
    // complete 200 answer.
    net::HttpRequest whole;
    whole.url = address;
    whole.timeout = 30;
    net::HttpOperation full = net::HttpClient::shared().perform(whole);
    if (full.error || !full.response.isSuccess() || full.response.body.empty()) return {};
    auto image = ui::Image::fromData(full.response.body);
    if (!image) return {};
    return image->size();
}

void ImageIOSave::writeImage(const ui::Image& image, std::string_view name) {
    auto base = fnd::safeBaseName(name);
    if (!base) return;
    // The format follows data(), not the name: a file called "a.png" can hold JPEG bytes.
    auto bytes = data(image);
    if (bytes.empty()) return;
    (void)fnd::writeFileAtomically(
        fnd::joinPath(fnd::Paths::caches(), *base),
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ui::ImagePtr imageByApplyingAlpha(double alpha, const ui::ImagePtr& image) {
    if (!image) return nullptr;
    // Drawn as the bars draw it: the image's size at the screen's scale, multiplied in with the alpha.
    return image->drawnWithAlpha(alpha, ui::Image::BlendMode::Multiply, ui::Screen::mainScreen().scale());
}

} // namespace portico
