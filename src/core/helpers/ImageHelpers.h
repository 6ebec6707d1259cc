// Image helpers of the system (its image category) and ImageIOSave, which keeps images by name in
// the Caches folder.
//
// Threads: the pure operations run on any thread; getImageSizeWithURL blocks on the network and
// belongs on a worker (global queue) only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

// The image of the main bundle with that name: the resource itself when the name has an extension,
// else "name.png", "name.jpg", "name.gif" in that order. Nothing for an empty name or when none
// decodes. Decodes on the caller's thread (small bundle images on the main queue are fine).
ui::ImagePtr imageNamed(std::string_view name);

// The application icon's name: the last entry of the Info.plist's
// "CFBundleIcons" / "CFBundlePrimaryIcon" / "CFBundleIconFiles"; "" when there is none.
std::string appIconName();

// JPEG data at quality 0.6, or PNG data when JPEG fails; empty for no image.
std::vector<std::uint8_t> data(const ui::Image& image);

// A thumbnail whose longer side is at most maxPixelSize points (× the main screen's scale in
// pixels), at the screen's scale; never enlarged. Nothing for empty data, an undecodable image
// or a maximum of 0 or less.
ui::ImagePtr getThumImgOfImgIOWithData(const std::string& bytes, std::int32_t maxPixelSize);

// The image redrawn at its size in points and the main screen's scale, painted with the given alpha
// (0...1; not a number counts as 0) in the multiply blend mode; nothing for no image. The web
// screens' bar image and the tab bar's background image.
ui::ImagePtr imageByApplyingAlpha(double alpha, const ui::ImagePtr& image);
// The image's shape filled with the colour (destination-in: the image's transparency shapes it).
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& color);

// The size probes over the bytes that a ranged request brought back; every failure is the zero
// size. PNG: exactly the 8 bytes 16-23; GIF: exactly the 4 bytes 6-9; JPEG: the bytes 0-209 (more
// than 88 of them), read only where they exist.
ui::Size getPNGImageSize(std::string_view bytes);
ui::Size getGIFImageSize(std::string_view bytes);
ui::Size getJPGImageSize(std::string_view bytes);
// The "Range" each probe asks for.
inline constexpr const char* kPNGSizeRange = "bytes=16-23";
inline constexpr const char* kGIFSizeRange = "bytes=6-9";
inline constexpr const char* kJPGSizeRange = "bytes=0-209";

// The size of the image at an http or https address: a ranged probe chosen by the path's
// extension ("png", "gif", else JPEG), and when that gives the zero size, the whole image
// downloaded and decoded. The zero size when nothing works. Workers only.
ui::Size getImageSizeWithURL(const std::string& address);

class ImageIOSave {
public:
    ImageIOSave() = delete;
    // Writes the image's data atomically to Caches/<base name of name>; errors are ignored, and a
    // name without a safe base name writes nothing.
    static void writeImage(const ui::Image& image, std::string_view name);
};

} // namespace portico
