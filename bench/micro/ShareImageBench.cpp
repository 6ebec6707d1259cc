// The share pictures' re-encoding: a noisy 2000 x 2000 photograph brought under WeChat's 128 KB card
// limit (noise keeps JPEG from shrinking it by quality alone), and the several-picture share's
// re-encode of nine such pictures at the side its count allows.
#include "accounts/WXImages.h"
#include "accounts/WXShareImages.h"
#include "platform/ui/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace portico {
namespace {

constexpr int kSide = 2000;
constexpr std::uint64_t kCardLimit = 131072;

// Every pixel a random colour, seeded so each run codes the same picture.
ui::ImagePtr noisyPicture() {
    std::mt19937 random(20251218);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(byte(random));
        rgba[i + 1] = static_cast<std::uint8_t>(byte(random));
        rgba[i + 2] = static_cast<std::uint8_t>(byte(random));
        rgba[i + 3] = 255;
    }
    return ui::Image::fromRGBA(kSide, kSide, rgba);
}

void CompressNoisyPictureForTheCard(benchmark::State& state) {
    const auto jpeg = noisyPicture()->jpegData(1.0);
    std::size_t size = 0;
    for (auto _ : state) {
        const auto compressed = WXImages::compressImage(jpeg, kCardLimit);
        size = compressed.size();
        benchmark::DoNotOptimize(compressed.data());
    }
    state.counters["input_bytes"] = static_cast<double>(jpeg.size());
    state.counters["output_bytes"] = static_cast<double>(size);
    if (size == 0 || size > kCardLimit) state.SkipWithError("the picture did not come under the limit");
}
BENCHMARK(CompressNoisyPictureForTheCard)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReencodeNinePicturesForTheSheet(benchmark::State& state) {
    const std::vector<ui::ImagePtr> pictures(9, noisyPicture());
    const double side = WXShareImages::sideLimitFor(pictures.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(WXShareImages::getJPEGImagerImgArr(pictures, side));
    state.counters["side_limit"] = side;
}
BENCHMARK(ReencodeNinePicturesForTheSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace portico
