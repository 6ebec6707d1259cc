// QR codes read from pictures for the scanner's album path and the bridge's album and address scans:
// the text of the first QR code, or "" when the picture holds none, does not decode, or is larger than
// the decoder takes. Reading and decoding run on a worker; the answer comes on the main queue.
#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <string>

namespace portico {

// Picture files larger than this are not read.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

using QRCodeDone = std::function<void(const std::string& text)>;

// QRCodeWithImg: the first QR code of the picture.
void QRCodeWithImg(ui::ImagePtr image, QRCodeDone done);
// The same for the picture in a file / in downloaded bytes.
void QRCodeWithImageFile(const std::string& path, QRCodeDone done);
void QRCodeWithImageData(std::string bytes, QRCodeDone done);

} // namespace portico
