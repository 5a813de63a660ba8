// Directivity integration: the plain reference evaluation against the fast path,
// for the array sizes the analyses meet (ratio = reference time / fast time).
#include <benchmark/benchmark.h>

#include <cmath>

#include "arrays/array_pattern.h"
#include "arrays/directivity.h"

namespace {
constexpr float k_1ghz = 6.2831853f / 0.3f;

array_setup make_array(int nx, int ny, bool planar, bool file_excitation) {
    array_setup a;
    a.planar = planar;
    a.nx = nx;
    a.ny = ny;
    a.k_rad_per_m = k_1ghz;
    a.dx_m = 0.15f;
    a.dy_m = 0.15f;
    a.closed_form = !file_excitation;
    a.psi_x_rad = -0.5f;
    const int n = planar ? nx * ny : nx;
    a.amplitude.assign(size_t(n) + 1, 1.0f);
    a.phase_deg.assign(size_t(n) + 1, 0.0f);
    if (file_excitation)
        for (int m = 1; m <= n; ++m) {
            // Irregular values, as a measured excitation would be: not separable.
            a.amplitude[size_t(m)] = 0.5f + 0.5f * std::fabs(std::sin(float(m) * 1.7f));
            a.phase_deg[size_t(m)] = float((m * 37) % 120) - 60;
        }
    return a;
}

const array_setup& setup_for(int which) {
    static const array_setup cases[] = {
        make_array(16, 1, false, false),  // 16-element linear array
        make_array(10, 10, true, false),  // 10 x 10 uniform
        make_array(10, 10, true, true),   // 10 x 10 file-supplied excitation
        make_array(32, 32, true, false),  // 32 x 32 uniform
    };
    return cases[which];
}

const char* names[] = {"linear16", "planar10x10_uniform", "planar10x10_file", "planar32x32_uniform"};

void bm_reference(benchmark::State& state) {
    const array_setup& a = setup_for(int(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_directivity_reference(a, 0).directivity_db);
}

void bm_fast(benchmark::State& state) {
    const array_setup& a = setup_for(int(state.range(0)));
    state.SetLabel(names[state.range(0)]);
    const int threads = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_directivity(a, 0, {}, threads).directivity_db);
}
}  // namespace

BENCHMARK(bm_reference)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);
// Second argument: threads (2 for the stated targets, 0 for every core).
BENCHMARK(bm_fast)->ArgsProduct({{0, 1, 2, 3}, {1, 2, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
