// Reading a barcode from an image or a camera frame: the pixels' luminance, binarised the local-average
// way, decoded for the formats asked (every format the reader knows by default), inside a region of
// the picture (the whole picture by default). Pure work: any thread (images are read, not changed),
// and meant for workers since decoding a large image takes time.
#pragma once

#include "platform/device/CameraSource.h"
#include "platform/ui/Image.h"

#include <optional>
#include <string>

namespace portico::device {

// The formats a scanner may ask for; a set is their bits, 0 meaning every format the reader knows.
enum class BarcodeFormat : unsigned { QRCode = 1, EAN13 = 2, EAN8 = 4, Code128 = 8 };
using BarcodeFormats = unsigned;
constexpr BarcodeFormats kAnyBarcodeFormat = 0;
constexpr BarcodeFormats operator|(BarcodeFormat a, BarcodeFormat b) {
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr BarcodeFormats operator|(BarcodeFormats a, BarcodeFormat b) {
    return a | static_cast<unsigned>(b);
}

// A part of the picture as fractions of its width (x, width) and height (y, height); parts outside
// the picture are cut off.
struct ScanRegion {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
};

class BarcodeReader {
public:
    BarcodeReader() = delete;

    // The decoded text (UTF-8) of the first code found, or nothing when the region holds no readable
    // code of those formats.
    static std::optional<std::string>
    decode(const ui::Image& image, BarcodeFormats formats = kAnyBarcodeFormat, ScanRegion region = {});
    static std::optional<std::string>
    decode(const CameraFrame& frame, BarcodeFormats formats = kAnyBarcodeFormat, ScanRegion region = {});
};

} // namespace portico::device
