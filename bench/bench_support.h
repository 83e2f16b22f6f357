#pragma once

// Runs the registered benchmarks and keeps each one's time per iteration, so a program can end
// its output with the `figure NAME: VALUE UNIT` and `ratio NAME: VALUE` lines scripts read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

class Recorder : public benchmark::ConsoleReporter {
public:
    // No colour codes: they would run into the figure lines that scripts read.
    Recorder() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                nsPerIteration[r.benchmark_name()] = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Nanoseconds per iteration of the named benchmark (0 if it did not run).
    double Ns(const std::string& name) const {
        auto it = nsPerIteration.find(name);
        return it == nsPerIteration.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> nsPerIteration;
};

inline void Figure(const char* name, double value, const char* unit) {
    std::printf("figure %s: %.3f %s\n", name, value, unit);
}

inline void Ratio(const char* name, double value) { std::printf("ratio %s: %.3f\n", name, value); }

// Runs everything registered; returns false when the command line was bad.
inline bool RunAll(int argc, char** argv, Recorder& recorder) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    std::fflush(stdout);
    return true;
}

}  // namespace bench
