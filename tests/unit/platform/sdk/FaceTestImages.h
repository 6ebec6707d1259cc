// The test photo (a frontal portrait from python-matplotlib-data) and the frames made from it.
#pragma once

#include "platform/sdk/FaceAnalyzer.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <string>

namespace portico::sdk::testing {

inline const std::string kPortraitPath = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// Where the capture screen shows the frame and where it looks for the face, on a 375 × 667 screen.
inline const ui::Rect kPreviewRect(31.25, 75.75, 312.5, 312.5);
// The middle of the screen with a margin of a tenth on each side: 0.8 × 375 = 300 and 0.8 × 667 =
// 533.6.
inline const ui::Rect kDetectRect(37.5, 66.7, 300, 533.6);

// Returns an empty frame when the photo cannot be read, so callers should check it before use.
inline FacePixels portrait() {
    const auto image = ui::Image::fromFile(kPortraitPath);
    return image ? FacePixels::fromImage(*image) : FacePixels{};
}

inline ui::ImagePtr imageOf(const FacePixels& frame) {
    std::vector<std::uint8_t> rgba(frame.bgra.size());
    // Swaps blue and red, since frames hold BGRA and the image takes RGBA. Alpha is set to opaque
    // whatever the frame held.
    for (std::size_t i = 0; i + 3 < frame.bgra.size(); i += 4) {
        rgba[i] = frame.bgra[i + 2];
        rgba[i + 1] = frame.bgra[i + 1];
        rgba[i + 2] = frame.bgra[i];
        rgba[i + 3] = 255;
    }
    return ui::Image::fromRGBA(frame.width, frame.height, rgba);
}

// Column x goes to width - 1 - x; four bytes move together, so the channel order survives.
inline FacePixels mirrored(const FacePixels& in) {
    FacePixels out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            std::copy_n(&in.bgra[(y * in.width + x) * 4], 4,
                        &out.bgra[(y * in.width + in.width - 1 - x) * 4]);
    return out;
}

// Turns clockwise: width and height change places and the pixel (x, y) lands at column height - 1
// - y, row x. In a 512 × 600 frame the top left corner goes to (599, 0).
inline FacePixels turnedQuarter(const FacePixels& in) {
    FacePixels out{in.height, in.width, std::vector<std::uint8_t>(in.bgra.size())};
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            std::copy_n(&in.bgra[(y * in.width + x) * 4], 4,
                        &out.bgra[(x * out.width + (in.height - 1 - y)) * 4]);
    return out;
}

// Alpha, the fourth byte, is left alone. Results are capped at 255: 200 × 0.3 gives 60, 200 × 2
// gives 255.
inline FacePixels scaledLight(const FacePixels& in, double factor) {
    FacePixels out = in;
    for (std::size_t i = 0; i < out.bgra.size(); ++i)
        if (i % 4 != 3) out.bgra[i] = static_cast<std::uint8_t>(std::min(255.0, out.bgra[i] * factor));
    return out;
}

inline FacePixels halved(const FacePixels& in) {
    const auto image = imageOf(in)->resized({in.width / 2.0, in.height / 2.0});
    return FacePixels::fromImage(*image);
}

} // namespace portico::sdk::testing
