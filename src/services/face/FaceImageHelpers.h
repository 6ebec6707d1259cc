// The picture helpers of the face screens (the platform image's category): cutting, scaling and
// encoding. Sizes and rectangles are in pixels. Any thread (an Image is immutable).
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace portico {

// The part of the picture inside the rectangle, clipped to the picture; nothing when they do not meet.
ui::ImagePtr subImageAtRect(const ui::Image& image, const ui::Rect& rect);
// The picture drawn into exactly that size (scale 1).
ui::ImagePtr resizedToSize(const ui::Image& image, ui::Size size);
// JPEG at the quality (0...1); PNG when JPEG encoding fails.
std::vector<std::uint8_t> dataWithCompress(const ui::Image& image, double quality);
// data() (core/helpers: JPEG at 0.6, PNG when that fails) in Base64 without line breaks.
std::string base64EncodedString(const ui::Image& image);
std::string base64EncodedString(const std::vector<std::uint8_t>& bytes);
ui::ImagePtr imageWithColor(const ui::Color& color, ui::Size size);
// A picture whose longer side is 1280 or more, scaled so that it is 1280; smaller ones unchanged.
ui::ImagePtr resizedFix(const ui::ImagePtr& image);
// The largest strip of the picture with the display's proportions, across its whole width (or
// height), centred on the face's centre and kept inside the picture.
ui::ImagePtr cropImageWithFaceLocation(const ui::Image& image, const ui::Rect& face, ui::Size showSize);

} // namespace portico
