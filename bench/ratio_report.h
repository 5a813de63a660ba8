#pragma once
// Runs the registered benchmarks and then prints, for each named pair, the
// plain path's time over the fast path's, both measured in this same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) real_ns_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // Real time of a benchmark in its own unit, or 0 when it did not run (filtered out).
    double time_of(const std::string& name) const {
        const auto it = real_ns_.find(name);
        return it == real_ns_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> real_ns_;
};

struct ratio {
    std::string label;
    std::string plain, fast;  // benchmark names, same time unit
};

// The fraction of one benchmark's time that another, inside it, takes.
struct share {
    std::string label;
    std::string part, whole;
};

inline int run_with_ratios(int argc, char** argv, const std::vector<ratio>& ratios,
                           const std::vector<share>& shares = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const ratio& r : ratios) {
        const double plain = reporter.time_of(r.plain), fast = reporter.time_of(r.fast);
        if (plain > 0 && fast > 0)
            std::printf("ratio %-52s %8.2f x  (%s / %s)\n", r.label.c_str(), plain / fast, r.plain.c_str(),
                        r.fast.c_str());
    }
    for (const share& s : shares) {
        const double part = reporter.time_of(s.part), whole = reporter.time_of(s.whole);
        if (part > 0 && whole > 0)
            std::printf("share %-52s %8.1f %%  (%s in %s)\n", s.label.c_str(), 100 * part / whole, s.part.c_str(),
                        s.whole.c_str());
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
