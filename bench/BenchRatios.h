#pragma once
// Speed goals are ratios against a baseline measured in the same run (a memcpy of the same bytes),
// so they hold on any machine and under any load that touches both alike. A benchmark program
// names its goals with KORVANE_RATIO_GOAL and ends with KORVANE_BENCHMARK_MAIN_WITH_RATIOS; after
// the usual table it prints one line per goal: the two times (the medians when the run repeats),
// their ratio and whether the goal is met. Times are CPU times, which preemption by other
// programs on a shared machine does not inflate.
//
// The memcpy baselines copy between page-aligned buffers. glibc copies larger blocks with
// `rep movsb`, which some processors run many times slower when the destination lies a few bytes
// after the source modulo the page size; two vectors allocated one after the other land exactly
// there, and the baseline would then measure that rather than the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchratio {

struct Goal {
    std::string name;     // the benchmark's run name, "BM_Name/arg"
    std::string baseline; // the baseline's run name
    double limit;         // the largest ratio that meets the goal
};

inline std::vector<Goal>& Goals() {
    static std::vector<Goal> goals;
    return goals;
}

inline int AddGoal(const char* name, const char* baseline, double limit) {
    Goals().push_back(Goal{name, baseline, limit});
    return 0;
}

// A page-aligned block of bytes, freed on destruction.
struct AlignedBytes {
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> bytes;
    size_t size = 0;
    explicit AlignedBytes(size_t n, uint8_t fill = 0) : size(n) {
        constexpr size_t kPage = 4096;
        bytes.reset(static_cast<uint8_t*>(std::aligned_alloc(kPage, (n + kPage - 1) / kPage * kPage)));
        std::memset(bytes.get(), fill, n);
    }
    uint8_t* data() { return bytes.get(); }
};

// The body of a memcpy baseline of n bytes.
inline void MemcpyLoop(benchmark::State& state, size_t n) {
    AlignedBytes from(n, 0x55), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// The console table as usual, keeping each run's CPU time per iteration (the median of a repeated
// run replaces the single runs).
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    medians_[name] = ToNanoseconds(run);
                }
            } else if (!medians_.count(name)) {
                singles_[name] = ToNanoseconds(run);
            }
        }
    }

    // One line per goal whose two benchmarks ran; false when one of them misses its goal.
    bool PrintRatios() const {
        bool allMet = true;
        bool header = false;
        for (const Goal& g : Goals()) {
            const double* t = Find(g.name);
            const double* b = Find(g.baseline);
            if (!t || !b || *b <= 0) {
                continue;
            }
            if (!header) {
                std::printf("\nRatios against the baselines of this run (CPU time):\n");
                header = true;
            }
            const double ratio = *t / *b;
            const bool met = ratio <= g.limit;
            allMet = allMet && met;
            std::printf("  %-52s %10.0f ns / %-28s %10.0f ns = %7.2fx (goal <= %gx: %s)\n", g.name.c_str(),
                        *t, g.baseline.c_str(), *b, ratio, g.limit, met ? "met" : "MISSED");
        }
        std::fflush(stdout);
        return allMet;
    }

private:
    static double ToNanoseconds(const Run& run) {
        return run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
               benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    const double* Find(const std::string& name) const {
        auto m = medians_.find(name);
        if (m != medians_.end()) {
            return &m->second;
        }
        auto s = singles_.find(name);
        return s != singles_.end() ? &s->second : nullptr;
    }
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

inline int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratio

#define KORVANE_RATIO_CAT2(a, b) a##b
#define KORVANE_RATIO_CAT(a, b) KORVANE_RATIO_CAT2(a, b)
// Names a goal: the CPU time of `name` is at most `limit` times that of `baseline`.
#define KORVANE_RATIO_GOAL(name, baseline, limit)                                                            \
    [[maybe_unused]] static const int KORVANE_RATIO_CAT(korvaneRatioGoal, __LINE__) =                        \
        benchratio::AddGoal(name, baseline, limit)
#define KORVANE_BENCHMARK_MAIN_WITH_RATIOS()                                                                 \
    int main(int argc, char** argv) {                                                                        \
        return benchratio::Main(argc, argv);                                                                 \
    }
