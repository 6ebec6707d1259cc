#include "services/QRCodeReading.h"

#include "platform/device/QrDecoder.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Scheduler.h"

#include <sys/stat.h>

#include <memory>
#include <utility>

namespace portico {
namespace {

constexpr device::BarcodeFormats kQR = static_cast<device::BarcodeFormats>(device::BarcodeFormat::QRCode);

// Decodes the bytes on the worker that runs this, then reads the code on another.
void readBytes(const std::string& bytes, QRCodeDone done) {
    auto image = bytes.size() <= kMaxPictureBytes ? device::decodeBoundedImage(bytes) : nullptr;
    device::decodeQr(std::move(image), kQR, {}, std::move(done));
}

} // namespace

void QRCodeWithImg(ui::ImagePtr image, QRCodeDone done) {
    device::decodeQr(std::move(image), kQR, {}, std::move(done));
}

void QRCodeWithImageFile(const std::string& path, QRCodeDone done) {
    fnd::Scheduler::main().global([path, done = std::move(done)] {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<std::size_t>(info.st_size) > kMaxPictureBytes)
            return readBytes({}, done);
        auto bytes = fnd::readFile(path);
        readBytes(bytes ? *bytes : std::string(), done);
    });
}

void QRCodeWithImageData(std::string bytes, QRCodeDone done) {
    fnd::Scheduler::main().global(
        [bytes = std::move(bytes), done = std::move(done)] { readBytes(bytes, done); });
}

} // namespace portico
