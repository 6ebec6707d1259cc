// The link router deciding a link that no native page takes: every configured pattern is tried.
#include "shell/PrimitiveTool.h"

#include <benchmark/benchmark.h>

namespace portico {
namespace {

// A pattern that lists many addresses of the customer's site as alternatives.
std::string longPattern(const std::string& kind) {
    std::string pattern = "https://shop.example.com/(";
    for (int i = 0; i < 40; ++i)
        pattern += (i ? "|" : "") + kind + "/section" + std::to_string(i);
    return pattern + ")/*";
}

void LinkRouter(benchmark::State& state) {
    const std::array<std::string, 4> patterns = {longPattern("home"), longPattern("list"),
                                                 longPattern("member"), longPattern("category")};
    const std::string link = "https://shop.example.com/goods/detail.html?id=12345&from=index";
    for (auto _ : state)
        benchmark::DoNotOptimize(PrimitiveTool::classOfPrimitiveWithLink(link, patterns));
}
BENCHMARK(LinkRouter)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace portico
