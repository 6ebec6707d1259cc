// The picture operations of the WeChat shares: the 110-pixel thumbnails, a drawing at an exact size,
// the mini-program card's picture brought under a byte limit, and a thumbnail of a web picture.
//
// Threads: any; they decode and encode, so the share operations run them on workers.
// imageFromURLString blocks on the network: workers only.
#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace portico::WXImages {

inline constexpr double kThumbHeight = 110;
// A share picture is "large", and gets a thumbnail of its own, above 32 KB.
inline constexpr float kLargeKilobytes = 32;

// The picture drawn at 110 pixels high with the proportions of `size` (not of the picture), through
// a JPEG round trip at full quality. Nothing for no picture or a size of no area or not a number.
ui::ImagePtr scaleImage(const ui::ImagePtr& image, ui::Size size);
// The picture drawn into exactly `size` pixels (scale 1), proportions not kept. Nothing for no
// picture or an empty size.
ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size);
// A fresh JPEG encoding of the bytes not larger than `limit` where it can manage: full quality when
// that fits, else at most six quality halvings, then proportional shrinking. Empty when the bytes
// hold no picture.
std::vector<std::uint8_t> compressImage(const std::vector<std::uint8_t>& bytes, std::uint64_t limit);
// The picture at an http(s) address as a thumbnail (scaleImage with the size its header gives).
// Nothing for another scheme or a failed fetch. Workers only.
ui::ImagePtr imageFromURLString(const std::string& url);
// Whether share bytes count as large (over 32 KB, computed as the design does in single precision).
bool isLarge(std::size_t byteCount);

} // namespace portico::WXImages
