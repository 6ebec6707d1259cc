// The headless Painter drawing the main screen of the demo bundle (root container, side menu, web
// page screen with its navigation bar) into a bitmap.
#include "BenchEnvironment.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace portico {
namespace {

void PainterScreen(benchmark::State& state) {
    auto& delegate = AppDelegate::shareInstance();
    if (!delegate.window) {
        delegate.application(ui::Application::sharedApplication(), fnd::Value::object());
        bench::scheduler().runPending();
    }
    auto window = delegate.window;
    if (!window || !window->rootViewController()) {
        state.SkipWithError("the main screen was not built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::Painter::snapshot(*window));
}
BENCHMARK(PainterScreen)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace portico
