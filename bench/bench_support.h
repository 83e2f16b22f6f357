#pragma once

// Runs the registered benchmarks and keeps each one's time per iteration, so a program can end
// its output with the `figure NAME: VALUE UNIT` and `ratio NAME: VALUE` lines scripts read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// Keeps every repetition of a name, so a figure can take the median: on a busy machine one
// repetition says little.
class MedianRecorder : public Recorder {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                all[r.benchmark_name()].push_back(r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations));
        Recorder::ReportRuns(runs);
    }
    // Nanoseconds per iteration, the median over the repetitions (0 if it did not run).
    double Median(const std::string& name) const {
        auto it = all.find(name);
        if (it == all.end()) return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }
    std::map<std::string, std::vector<double>> all;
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

// RunAll with the benchmarks' repetitions shuffled together, so a burst of load from elsewhere
// on the machine falls on both sides of a comparison rather than on one side's whole series (a
// flag given on the command line still wins).
inline bool RunAllInterleaved(int argc, char** argv, Recorder& recorder) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    return RunAll(static_cast<int>(args.size()), args.data(), recorder);
}

}  // namespace bench
