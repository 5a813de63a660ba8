// Full-wave microstrip solution of a 50-ohm line (eps_r 4.4, h 1.6 mm, w 3.06 mm): the
// scan-plus-secant root finder against a plain bisection of the same dispersion function
// to the same tolerance (ratio = bisection time / solver time). Counters: evaluations per solution.
#include <benchmark/benchmark.h>

#include <cmath>

#include "lines/full_wave.h"

using namespace miran::lines;

namespace {
constexpr float h_m = 0.0016f, w_m = 0.00306f, eps_r_fr4 = 4.4f;

void full_wave_solver(benchmark::State& state) {
    const float f_ghz = float(state.range(0));
    int evaluations = 0;
    for (auto _ : state) {
        float eps_r = eps_r_fr4;
        const full_wave_result r = microstrip_full_wave(h_m, w_m, eps_r, f_ghz);
        benchmark::DoNotOptimize(r.z0_ohm);
        evaluations = r.evaluations;
    }
    state.counters["evaluations"] = evaluations;
}

// The plain path: bisection on the dispersion function between the solver's own bounds.
void bisection_reference(benchmark::State& state) {
    const float f_ghz = float(state.range(0));
    const float k0 = 6.2831853f * f_ghz / 0.3f;
    const full_wave_problem p{h_m, w_m, eps_r_fr4, k0};
    const float e_q = (eps_r_fr4 + 1) / 2 + 0.5f * (eps_r_fr4 - 1) / std::sqrt(1 + 10 * h_m / w_m);
    int evaluations = 0;
    for (auto _ : state) {
        int counter = 0;
        evaluations = 0;
        float lo = 0.9f * (e_q - 1) + 1, hi = 0.999f * eps_r_fr4;
        float f_lo = eef_function(p, lo, counter, evaluations, {}).value;
        while (hi - lo > 1e-4f) {
            const float mid = 0.5f * (lo + hi);
            const float f_mid = eef_function(p, mid, counter, evaluations, {}).value;
            if ((f_mid < 0) == (f_lo < 0)) {
                lo = mid;
                f_lo = f_mid;
            } else {
                hi = mid;
            }
        }
        benchmark::DoNotOptimize(lo);
    }
    state.counters["evaluations"] = evaluations;
}
}  // namespace

BENCHMARK(full_wave_solver)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(bisection_reference)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
