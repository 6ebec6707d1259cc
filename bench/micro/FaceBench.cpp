// The face SDK stand-in on one frame: finding the face with its landmarks, and the whole judgement of
// the detection manager, on the test portrait (512 × 600) and on a desktop camera's 1280 × 720 frame
// with the portrait in its middle.
#include "platform/sdk/FaceAnalyzer.h"
#include "platform/sdk/FaceQuality.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace portico {
namespace {

constexpr const char* kPortrait = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";

// A width of 0 takes the photo's own pixels and ignores the height. Any other size paints the
// portrait at 512 × 600 in the middle of a grey canvas: at 1280 × 720 its corner falls at (384,
// 60). The result is empty when the photo does not load or no canvas is made, which both
// benchmarks check before timing.
sdk::FacePixels frameOf(int width, int height) {
    const auto photo = ui::Image::fromFile(kPortrait);
    if (!photo) return {};
    if (width == 0) return sdk::FacePixels::fromImage(*photo);
    const auto canvas = ui::Image::paintedWith({double(width), double(height)}, 1, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_paint(cr);
        photo->draw(cr, ui::Rect((width - 512) / 2.0, (height - 600) / 2.0, 512, 600));
    });
    return canvas ? sdk::FacePixels::fromImage(*canvas) : sdk::FacePixels{};
}

void FaceAnalyse(benchmark::State& state) {
    const auto frame = frameOf(int(state.range(0)), int(state.range(1)));
    if (frame.empty() || !sdk::FaceAnalyzer::shared().isLoaded()) {
        state.SkipWithError("no test portrait or no face models");
        return;
    }
    for (auto _ : state) {
        auto face = sdk::FaceAnalyzer::shared().analyse(frame);
        if (!face) state.SkipWithError("no face found");
        benchmark::DoNotOptimize(face);
    }
}
// The pair {0, 0} selects the photo at its own size through frameOf's zero width.
BENCHMARK(FaceAnalyse)->Args({0, 0})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void FaceJudge(benchmark::State& state) {
    const auto frame = frameOf(1280, 720);
    if (frame.empty() || !sdk::FaceAnalyzer::shared().isLoaded()) {
        state.SkipWithError("no test portrait or no face models");
        return;
    }
    // Both rectangles are centred across a width of 375: 31.25 + 312.5 + 31.25 and 37.5 + 300 +
    // 37.5.
    const ui::Rect preview(31.25, 75.75, 312.5, 312.5), detect(37.5, 66.7, 300, 533.6);
    for (auto _ : state) {
        // The analysis is repeated inside the loop, so the figure covers finding the face, judging
        // it and encoding its picture.
        const auto face = sdk::FaceAnalyzer::shared().analyse(frame);
        benchmark::DoNotOptimize(sdk::judgeFace(face, {1280, 720}, preview, detect, sdk::FaceSettings{}));
        // Without a face an empty rectangle stands in, so the call is still made.
        benchmark::DoNotOptimize(sdk::facePictureBase64(frame, face ? face->face : ui::Rect(), 400));
    }
}
BENCHMARK(FaceJudge)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace portico
