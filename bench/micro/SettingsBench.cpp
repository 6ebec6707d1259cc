// A settings lookup as every subsystem makes it: one key of the deciphered store, copied out.
#include "settings/GetPlist.h"

#include <benchmark/benchmark.h>

namespace portico {
namespace {

void SettingsLookup(benchmark::State& state) {
    if (!GetPlist::getDicWithPlist().is_object()) {
        state.SkipWithError("the demo bundle's settings did not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPlist::getObjectFormKey("MainUrl"));
}
BENCHMARK(SettingsLookup);

} // namespace
} // namespace portico
