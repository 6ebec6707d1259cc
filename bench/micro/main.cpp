// portico-bench-micro: Google Benchmark figures of the pieces a page waits on, then each figure that
// has a goal beside its goal.
#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Goal {
    const char* benchmark; // the benchmark's name
    const char* label;
    double seconds; // the figure must stay under this
};

const std::vector<Goal> kGoals = {
    {"SettingsLookup", "settings lookup", 100e-9},
    {"PainterScreen", "headless screen render", 10e-3},
    {"NativeHome1000", "1,000-module home page", 20e-3},
};

// The console output as usual, keeping each benchmark's real time per iteration (in seconds).
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds;
};

// The figure in the unit its goal is written in.
std::string readable(double seconds) {
    char text[32];
    if (seconds < 1e-6)
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    else if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

void printGoals(const GoalReporter& reporter) {
    std::printf("\nMicro benchmarks against their goals\n");
    for (const Goal& goal : kGoals) {
        auto it = reporter.seconds.find(goal.benchmark);
        if (it == reporter.seconds.end()) continue;
        std::printf("%-30s %12s   goal < %-10s %s\n", goal.label, readable(it->second).c_str(),
                    readable(goal.seconds).c_str(), it->second < goal.seconds ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    portico::bench::setUpEnvironment();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
