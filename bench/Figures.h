#pragma once
// The figures every benchmark reports, under the same counter names:
//
//   us                mean cost of one iteration, in microseconds
//   baseline_us       mean cost of one iteration of its baseline
//   ratio             the measured work's cost over its baseline's, both run
//                     after the benchmark's loop in alternating rounds, as
//                     many iterations of each as the loop ran, so that a busy
//                     machine slows both alike
//   budget_used       us / the fixed budget in microseconds, or, where the
//                     limit is a ratio, ratio / that limit: below 1 is within
//   allocs_per_frame  heap allocations per iteration, for steady-state frames
//
// A benchmark without a natural baseline reports no ratio; one without a
// fixed budget reports no budget_used.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AllocCounter.h"

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Wraps a plain step as work that runs `n` iterations and returns their time.
template <class Fn>
auto Timed(Fn fn) {
    return [fn](int64_t n) mutable {
        const auto start = Clock::now();
        for (int64_t i = 0; i < n; ++i) fn();
        return Clock::now() - start;
    };
}

struct Paired {
    double us = 0;
    double baselineUs = 0;
    double ratio() const { return baselineUs > 0 ? us / baselineUs : 0; }
};

// Runs the measured work and its baseline in alternating rounds,
// `iterations` of each in all. Each is work as Timed makes it: it runs n
// iterations and returns the time that counts (leaving out any clean-up).
template <class Measured, class Baseline>
Paired MeasurePaired(int64_t iterations, Measured measured, Baseline baseline, int64_t rounds = 16) {
    Paired p;
    if (iterations <= 0) return p;
    rounds = std::max<int64_t>(1, std::min(rounds, iterations));
    Clock::duration m{}, b{};
    int64_t done = 0;
    for (int64_t r = 0; r < rounds; ++r) {
        const int64_t n = (iterations * (r + 1)) / rounds - done;
        done += n;
        m += measured(n);
        b += baseline(n);
    }
    p.us = Micros(m) / double(iterations);
    p.baselineUs = Micros(b) / double(iterations);
    return p;
}

// Sums the time of the parts of an iteration that count.
class Stopwatch {
public:
    void Start() { mStart = Clock::now(); }
    void Stop() { mTotal += Clock::now() - mStart; }
    double MeanMicros(const benchmark::State& state) const {
        return state.iterations() ? Micros(mTotal) / double(state.iterations()) : 0;
    }

private:
    Clock::time_point mStart;
    Clock::duration mTotal{};
};

// Allocations from construction until Report.
class AllocationsPerFrame {
public:
    AllocationsPerFrame() : mBefore(AllocationCount().load()) {}
    void Report(benchmark::State& state) const {
        const double n = double(AllocationCount().load() - mBefore);
        state.counters["allocs_per_frame"] = state.iterations() ? n / double(state.iterations()) : 0;
    }

private:
    uint64_t mBefore;
};

// `us` from the benchmark's own loop; the ratio from the paired rounds.
// A baseline for file loaders: the file read and parsed into a general JSON document.
inline void ReadAndParseJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str());
    benchmark::DoNotOptimize(json);
}

inline void ReportRatio(benchmark::State& state, double us, const Paired& paired) {
    state.counters["us"] = us;
    state.counters["baseline_us"] = paired.baselineUs;
    state.counters["ratio"] = paired.ratio();
}

inline void ReportBudget(benchmark::State& state, double us, double budgetUs) {
    state.counters["us"] = us;
    state.counters["budget_used"] = us / budgetUs;
}

// For a limit on the ratio itself ("at most 1.5 times the floor").
inline void ReportRatioLimit(benchmark::State& state, double us, const Paired& paired, double limit) {
    ReportRatio(state, us, paired);
    state.counters["budget_used"] = paired.ratio() / limit;
}

}  // namespace benchsupport
