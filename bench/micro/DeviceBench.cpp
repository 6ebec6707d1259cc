// The device work that runs for every buffer or frame: the text of one recorded chunk (10 ms of
// 16-bit mono sound at 48 kHz, 960 bytes, on the capture's streaming thread), and reading a QR code
// from a desktop camera's 1280 × 720 frame with the code in its middle, in the whole frame and in
// the scanner's rectangle of interest.
#include "platform/device/BarcodeReader.h"
#include "services/RecordChunk.h"

#include "helpers/CodePictures.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string>

namespace portico {
namespace {

void RecordChunkText(benchmark::State& state) {
    std::string pcm(960, '\0');
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<char>(std::lround(100 * std::sin(static_cast<double>(i) / 7)));
    for (auto _ : state)
        benchmark::DoNotOptimize(recordChunkText(pcm));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 960);
}
BENCHMARK(RecordChunkText);

ui::ImagePtr cameraFrameWithCode() {
    const auto code =
        testing::codePicture("https://shop.example.com/item?id=1024", ZXing::BarcodeFormat::QRCode, 240, 240);
    return ui::Image::paintedWith({1280, 720}, 1, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        code->draw(cr, ui::Rect(520, 240, 240, 240));
    });
}

constexpr auto kQR = static_cast<device::BarcodeFormats>(device::BarcodeFormat::QRCode);

// range(0): 0 the whole frame, 1 the scanner's rectangle (the middle of a portrait screen's frame).
void DecodeQr(benchmark::State& state) {
    const auto frame = cameraFrameWithCode();
    const device::ScanRegion region =
        state.range(0) ? device::ScanRegion{0.31259, 0.16667, 0.37481, 0.66667} : device::ScanRegion{};
    for (auto _ : state) {
        auto text = device::BarcodeReader::decode(*frame, kQR, region);
        if (!text) state.SkipWithError("the code was not read");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(DecodeQr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace portico
