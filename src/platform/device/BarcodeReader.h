// Reading a barcode (QR codes and every other format the reader knows) from an image: the image's
// luminance, binarised the hybrid way, decoded with default hints. Pure work: any thread (images are
// read, not changed), and meant for workers since decoding a large image takes time.
#pragma once

#include "platform/ui/Image.h"

#include <optional>
#include <string>

namespace portico::device {

class BarcodeReader {
public:
    BarcodeReader() = delete;

    // The decoded text (UTF-8), or nothing when the image holds no readable code.
    static std::optional<std::string> decode(const ui::Image& image);
};

} // namespace portico::device
