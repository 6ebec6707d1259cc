// portico-bench-micro: Google Benchmark figures of the pieces a page waits on. Each figure's goal, where
// it has one, is printed beside it.
#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    portico::bench::setUpEnvironment();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
