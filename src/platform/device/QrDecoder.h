// Reading codes from pictures for the scanner and the bridge's album and address scans: the picture is
// decoded on a worker and the text of the first code comes back on the main queue. Pictures larger
// than kMaxDecodeSide pixels on a side are refused before their pixels are decoded: a small file can
// declare a picture of gigabytes.
//
// Threads: decodeQr may be called from any thread; its completion runs on the main queue. The other
// functions are pure work for any thread.
#pragma once

#include "platform/device/BarcodeReader.h"
#include "platform/ui/Image.h"

#include <functional>
#include <optional>
#include <string>

namespace portico::device {

constexpr int kMaxDecodeSide = 4096;

// The pixel size an image file's header declares, read without decoding its pixels; nothing when
// the bytes are no picture the image decoder knows.
std::optional<ui::Image::PixelSize> imagePixelSize(const std::string& bytes);

// The picture in the bytes; nullptr when it does not decode or declares a side over maxSide pixels.
ui::ImagePtr decodeBoundedImage(const std::string& bytes, int maxSide = kMaxDecodeSide);

// The text of the first code of those formats inside the region of the picture, or "" when there is
// none, the picture is missing or it is larger than kMaxDecodeSide on a side. Decoded on a worker;
// done runs on the main queue.
void decodeQr(ui::ImagePtr image, BarcodeFormats formats, ScanRegion region,
              std::function<void(std::string text)> done);

} // namespace portico::device
