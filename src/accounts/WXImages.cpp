/*
 * Decodes, scales and re-encodes pictures, reporting failure as a null picture or empty bytes.
 * imageFromURLString fetches a picture and passes it to scaleImage, which draws through
 * scaleToSize; compressImage works apart from them, searching for a JPEG that fits a byte limit.
 */
#include "accounts/WXImages.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

#include <cmath>

namespace portico::WXImages {

namespace {
constexpr double kFetchTimeout = 15;
constexpr int kQualityRounds = 6;
} // namespace

bool isLarge(std::size_t byteCount) {
    // Exactly 32 KB is not large: 32768 bytes give 32.0, and 32769 is the first size above.
    return static_cast<float>(byteCount) / 1024.0f > kLargeKilobytes;
}

ui::ImagePtr scaleToSize(const ui::ImagePtr& image, ui::Size size) {
    // The negated comparison also refuses a NaN side, which a plain "less than 1" test would let
    // through.
    if (!image || !(size.width >= 1) || !(size.height >= 1)) return nullptr;
    return image->withScale(1.0)->resized(size);
}

ui::ImagePtr scaleImage(const ui::ImagePtr& image, ui::Size size) {
    // Only the proportions count: 200 x 100 gives 2 and a drawing of 220 x 110. A zero height
    // gives infinity or NaN and is refused.
    const float ratio = static_cast<float>(size.width / size.height);
    if (!image || !std::isfinite(ratio) || ratio <= 0) return nullptr;
    auto drawn = scaleToSize(image, ui::Size{ratio * kThumbHeight, kThumbHeight});
    if (!drawn) return nullptr;
    return ui::Image::fromData(drawn->jpegData(1.0));
}

std::vector<std::uint8_t> compressImage(const std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    auto image = ui::Image::fromData(bytes);
    if (!image) return {};
    image = image->withScale(1.0);
    std::vector<std::uint8_t> result = image->jpegData(1.0);
    if (result.size() < limit) return result;
    // Quality halving: stop as soon as the encoding lies between 90 % of the limit and the limit.
    double low = 0, high = 1, quality = 1;
    for (int round = 0; round < kQualityRounds; ++round) {
        // The first trial is 0.5. For a limit of 131072, a result under 117965 bytes raises it to
        // 0.75 and one over the limit lowers it to 0.25. The last trial's quality is kept for the
        // shrinking below.
        quality = (low + high) / 2;
        result = image->jpegData(quality);
        if (static_cast<double>(result.size()) < static_cast<double>(limit) * 0.9)
            low = quality;
        else if (result.size() <= limit)
            break;
        else
            high = quality;
    }
    if (result.size() <= limit || result.empty()) return result;
    // Shrinking: each round scales the last drawing by the square root of what is still too much.
    auto current = ui::Image::fromData(result);
    while (current) {
        const std::size_t before = result.size();
        // Byte size is taken to follow the pixel count, so 524288 bytes against a limit of 131072
        // give 0.5 and halve each side.
        const float r =
            std::sqrt(static_cast<float>(static_cast<double>(limit) / static_cast<double>(before)));
        const int width = static_cast<int>(current->pixelWidth() * r);
        const int height = static_cast<int>(current->pixelHeight() * r);
        if (width < 1 || height < 1) break;
        current = current->withScale(1.0)->resized(ui::Size{double(width), double(height)});
        if (!current) break;
        result = current->jpegData(quality);
        // An unchanged byte count ends the loop for want of progress, so the result can still
        // exceed the limit.
        if (result.size() <= limit || result.size() == before) break;
    }
    return result;
}

ui::ImagePtr imageFromURLString(const std::string& url) {
    if (!fnd::isHttpUrl(url)) return nullptr;
    const ui::Size size = getImageSizeWithURL(url);
    net::HttpRequest request;
    request.url = url;
    request.timeout = kFetchTimeout;
    const net::HttpOperation operation = net::HttpClient::shared().perform(request);
    if (operation.error || !operation.response.isSuccess()) return nullptr;
    return scaleImage(ui::Image::fromData(operation.response.body), size);
}

} // namespace portico::WXImages
