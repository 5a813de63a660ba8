// Directivity integration, in one run: the plain reference (direction by direction),
// the fast path on the portable plain vector code and on the machine's best vector
// unit, each on one thread and on every core; and the fast path's distance to the
// single-core FMA bound, the peak measured here by a small FMA loop.
//   arrays_bench                      the summary table (and Google Benchmark's lines)
//   arrays_bench --summary            the table alone
//   arrays_bench --summary-all        the table with the 32 x 32 general reference too (some 15 minutes)
//   arrays_bench --crossover          1 thread against every core from 1 x 1 to 16 x 16
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "arrays_bench.cpp"  // compiled once per vector unit
#include <hwy/foreach_target.h>                // IWYU pragma: keep
#include <hwy/highway.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "numeric/thread_pool.h"
#include "numeric/vector_unit.h"

using namespace miran::numeric;
using namespace miran::arrays;

HWY_BEFORE_NAMESPACE();
namespace bench_peak {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Twelve independent multiply-add chains: enough to fill two FMA pipes of latency 4 to 6.
double fma_loop(long reps) {
    const hn::ScalableTag<float> d;
    const auto m = hn::Set(d, 0.99999994f);
    const auto c = hn::Set(d, 1e-7f);
    auto a0 = hn::Set(d, 1.0f), a1 = hn::Set(d, 1.1f), a2 = hn::Set(d, 1.2f), a3 = hn::Set(d, 1.3f);
    auto a4 = hn::Set(d, 1.4f), a5 = hn::Set(d, 1.5f), a6 = hn::Set(d, 1.6f), a7 = hn::Set(d, 1.7f);
    auto a8 = hn::Set(d, 1.8f), a9 = hn::Set(d, 1.9f), a10 = hn::Set(d, 2.0f), a11 = hn::Set(d, 2.1f);
    for (long r = 0; r < reps; ++r) {
        a0 = hn::MulAdd(a0, m, c), a1 = hn::MulAdd(a1, m, c), a2 = hn::MulAdd(a2, m, c);
        a3 = hn::MulAdd(a3, m, c), a4 = hn::MulAdd(a4, m, c), a5 = hn::MulAdd(a5, m, c);
        a6 = hn::MulAdd(a6, m, c), a7 = hn::MulAdd(a7, m, c), a8 = hn::MulAdd(a8, m, c);
        a9 = hn::MulAdd(a9, m, c), a10 = hn::MulAdd(a10, m, c), a11 = hn::MulAdd(a11, m, c);
    }
    const auto s =
        hn::Add(hn::Add(hn::Add(a0, a1), hn::Add(a2, a3)),
                hn::Add(hn::Add(hn::Add(a4, a5), hn::Add(a6, a7)), hn::Add(hn::Add(a8, a9), hn::Add(a10, a11))));
    benchmark::DoNotOptimize(hn::GetLane(s));
    return double(reps) * 12 * 2 * double(hn::Lanes(d));  // flops
}
}  // namespace HWY_NAMESPACE
}  // namespace bench_peak
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace bench_peak {
HWY_EXPORT(fma_loop);
}

namespace {
constexpr float k_1ghz = 6.2831853f / 0.3f;
using clock_type = std::chrono::steady_clock;

enum excitation { uniform, tapered, measured };

array_setup make_array(int nx, int ny, excitation e) {
    const bool file_excitation = e != uniform;
    array_setup a;
    a.planar = ny > 1 || nx > 1;
    a.nx = nx;
    a.ny = ny;
    a.k_rad_per_m = k_1ghz;
    a.dx_m = 0.15f;
    a.dy_m = 0.15f;
    a.closed_form = !file_excitation;
    a.psi_x_rad = -0.5f;
    const int n = nx * ny;
    a.amplitude.assign(size_t(n) + 1, 1.0f);
    a.phase_deg.assign(size_t(n) + 1, 0.0f);
    if (e == tapered)
        for (int m = 1; m <= n; ++m) {
            // A product of a taper in x and one in y: separable.
            const int i = (m - 1) % nx, j = (m - 1) / nx;
            a.amplitude[size_t(m)] = (1.5f - float(std::abs(2 * i - nx + 1)) / float(2 * nx)) *
                                     (1.5f - float(std::abs(2 * j - ny + 1)) / float(2 * ny));
            a.phase_deg[size_t(m)] = float(i) * -30;
        }
    if (e == measured)
        for (int m = 1; m <= n; ++m) {
            // Irregular values, as a measured excitation would be: not separable, phases
            // varying along y, so the whole sphere is integrated.
            a.amplitude[size_t(m)] = 0.5f + 0.5f * std::fabs(std::sin(float(m) * 1.7f));
            a.phase_deg[size_t(m)] = float((m * 37) % 120) - 60;
        }
    return a;
}

struct bench_case {
    const char* name;
    int nx, ny;
    bool file;
    bool reference;  // the reference path within a minute
};
const bench_case cases[] = {
    {"10x10 uniform", 10, 10, false, true},
    {"32x32 uniform", 32, 32, false, true},
    {"10x10 non-separable", 10, 10, true, true},
    {"32x32 non-separable", 32, 32, true, false},
};

// Flops of the fast path per direction: the multiplies and adds of its sums (the
// sines of the closed form counted as 12 each, two a direction, with 10 for the quotients).
double fast_flops_per_direction(const bench_case& c) {
    if (!c.file) return 2 * 12 + 10;
    const int n_in = std::max(c.nx, c.ny);
    const int n_out = std::min(c.nx, c.ny);
    // Row sums: 4 FMAs per element for the four mirrored directions; the y sums 8 FMAs
    // per row for them; the powers of the row factor, 4 multiplies each, shared likewise.
    return (8.0 * n_in * n_out + 16.0 * n_out + 8.0 * (n_in + n_out)) / 4;
}

double grid_directions(const array_setup& a) {
    const double n_theta = directivity_theta_steps(a);
    const double n_phi = (symmetric_about_xz(a) ? 2 : 4) * n_theta;
    return (n_theta + 1) * (n_phi + 1);
}

template <class F>
double best_seconds(int repeats, F&& f) {
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = clock_type::now();
        f();
        best = std::min(best, std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    return best;
}

double single_core_peak_flops() {
    double best = 0;
    for (int r = 0; r < 5; ++r) {
        const long reps = 20'000'000;
        const auto t0 = clock_type::now();
        const double flops = HWY_DYNAMIC_DISPATCH(bench_peak::fma_loop)(reps);
        best = std::max(best, flops / std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    return best;
}

// The core's clock from a chain of dependent integer adds, one a cycle (0 where not measured),
// so that times convert to cycles per 16 lanes for the instruction bound (README).
double clock_hz() {
#if defined(__x86_64__)
    double best = 1e30;
    const long reps = 50'000'000;
    for (int r = 0; r < 5; ++r) {
        long x = 0;
        const auto t0 = clock_type::now();
        for (long i = 0; i < reps; ++i)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
        benchmark::DoNotOptimize(x);
        best = std::min(best, std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    return 4.0 * double(reps) / best;
#else
    return 0;
#endif
}

// The fast path's vectors of 16 lanes: a row's samples b = 0..n_theta, padded, on every row.
double grid_vectors(const array_setup& a) {
    const double n_theta = directivity_theta_steps(a);
    return (n_theta + 1) * std::ceil((n_theta + 1) / 16);
}

int all_threads() { return hardware_threads(); }

float fast_on(vector_unit unit, const array_setup& a, int threads) {
    const vector_unit before = limit_vector_unit(unit);
    const float d = compute_directivity(a, 0, {}, threads).directivity_db;
    limit_vector_unit(before);
    return d;
}

// Google Benchmark's lines, for one configuration at a time (--benchmark_filter).
void bm_reference(benchmark::State& state) {
    const bench_case& c = cases[state.range(0)];
    const array_setup a = make_array(c.nx, c.ny, c.file ? measured : uniform);
    state.SetLabel(c.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_directivity_reference(a, 0).directivity_db);
}

void bm_fast(benchmark::State& state) {
    const bench_case& c = cases[state.range(0)];
    const array_setup a = make_array(c.nx, c.ny, c.file ? measured : uniform);
    const vector_unit unit = state.range(1) ? best_vector_unit() : vector_unit::plain;
    state.SetLabel(std::string(c.name) + " " + vector_unit_name(unit));
    for (auto _ : state)
        benchmark::DoNotOptimize(fast_on(unit, a, int(state.range(2))));
}

void print_summary(bool every_reference) {
    const double peak = single_core_peak_flops();
    const double hz = clock_hz();
    const int cores = all_threads();
    const vector_unit best = best_vector_unit();
    std::printf("\nvector unit: %s; single-core FMA peak %.1f GFLOP/s (float); clock %.2f GHz; %d threads\n",
                vector_unit_name(best), peak / 1e9, hz / 1e9, cores);
    std::printf("times in ms (best of 3); plain = the portable vector code, fast = %s\n", vector_unit_name(best));
    std::printf("%-20s %10s %9s %9s %9s %9s %8s %8s %8s %8s %9s %7s %7s %9s %8s\n", "case", "reference", "plain 1",
                "plain all", "fast 1", "fast all", "plain/f", "ref/fast", "ref/all", "1/all", "flops/dir", "bound",
                "cyc/16", "fast dB", "f-p dB");
    for (const bench_case& c : cases) {
        const array_setup a = make_array(c.nx, c.ny, c.file ? measured : uniform);
        const int big = c.nx * c.ny > 200 ? 1 : 3;
        const bool with_reference = c.reference || every_reference;
        const double ref = with_reference ? best_seconds(1, [&] { compute_directivity_reference(a, 0); }) : 0;
        float plain_db = 0, fast_db = 0;
        const double p1 = best_seconds(big, [&] { plain_db = fast_on(vector_unit::plain, a, 1); });
        const double pa = best_seconds(3, [&] { fast_on(vector_unit::plain, a, 0); });
        const double f1 = best_seconds(3, [&] { fast_db = fast_on(best, a, 1); });
        const double fa = best_seconds(3, [&] { fast_on(best, a, 0); });
        const double flops = fast_flops_per_direction(c);
        // Distance to the compute bound: the single-thread time over all directions' flops at peak.
        const double bound = f1 / (grid_directions(a) * flops / peak);
        char ref_text[32] = "-";
        char ref_ratio[32] = "-";
        char ref_all[32] = "-";
        if (with_reference) {
            std::snprintf(ref_text, sizeof ref_text, "%.1f", ref * 1e3);
            std::snprintf(ref_ratio, sizeof ref_ratio, "%.1f", ref / f1);
            std::snprintf(ref_all, sizeof ref_all, "%.1f", ref / fa);
        }
        std::printf("%-20s %10s %9.1f %9.1f %9.1f %9.1f %8.1f %8s %8s %8.1f %9.0f %6.1fx %7.1f %9.4f %8.5f\n", c.name,
                    ref_text, p1 * 1e3, pa * 1e3, f1 * 1e3, fa * 1e3, p1 / f1, ref_ratio, ref_all, f1 / fa, flops,
                    bound, f1 * hz / grid_vectors(a), fast_db, fast_db - plain_db);
    }
    std::printf(
        "plain/f: plain over fast, one thread; ref/fast: reference over fast, one thread; ref/all: the\n"
        "reference over fast on all; 1/all: fast on one thread over fast on all; bound: fast on one thread\n"
        "over its flops at the measured peak; cyc/16: fast on one thread, clock cycles per 16 lanes of a row\n"
        "(against the kernel's instruction bound, README); f-p dB: the fast path's directivity less the plain's\n");
}

void print_crossover() {
    std::printf("%-14s %9s %12s %8s\n", "size", "1 thread ms", "all ms", "1/all");
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16})
        for (int kind = 0; kind < 4; ++kind) {
            // The three factor kinds on isotropic elements, and the closed one on dipoles,
            // whose field costs more than the factor.
            const excitation e = kind == 3 ? uniform : excitation(kind);
            array_setup a = make_array(n, n, e);
            if (kind == 3) a.element = {element_dipole, 'X', 0.14f, 0, 0, 0};
            const int reps = n <= 6 ? 50 : 20;
            const double one = best_seconds(reps, [&] { compute_directivity(a, 0, {}, 1); });
            const double all = best_seconds(reps, [&] { compute_directivity(a, 0, {}, 0); });
            const char* name[] = {"uniform", "tapered", "measured", "dipoles"};
            std::printf("%2dx%-2d %-8s %9.3f %12.3f %8.2f\n", n, n, name[kind], one * 1e3, all * 1e3, one / all);
        }
}
}  // namespace

// Wide linear arrays (2 wavelengths apart): uniform (the closed factor) and tapered
// (the element sums), on every core.
void bm_wide_linear(benchmark::State& state) {
    array_setup a = make_array(int(state.range(0)), 1, state.range(1) ? tapered : uniform);
    a.planar = false;
    a.dx_m = 0.6f;
    state.SetLabel(std::to_string(a.nx) + (state.range(1) ? " tapered" : " uniform") + " at 2 wavelengths");
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_directivity(a, 0).directivity_db);
}
BENCHMARK(bm_wide_linear)->ArgsProduct({{64, 256, 1000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK(bm_reference)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arguments: case, vector unit (0 plain, 1 the best), threads (0: every core).
BENCHMARK(bm_fast)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--crossover") == 0) {
        print_crossover();
        return 0;
    }
    const bool every_reference = argc > 1 && std::strcmp(argv[1], "--summary-all") == 0;
    const bool summary_only = every_reference || (argc > 1 && std::strcmp(argv[1], "--summary") == 0);
    if (!summary_only) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    print_summary(every_reference);
    return 0;
}
#endif
