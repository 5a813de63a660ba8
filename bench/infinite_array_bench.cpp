// A full 0 to 90 degree scan in 1-degree steps (91 angles, 14,641 Green's
// function evaluations each) against a plain path that recomputes both
// transforms for every harmonic pair.
#include <benchmark/benchmark.h>

#include <cmath>

#include "wire/infinite_array.h"

namespace {

infinite_array_inputs example() {
    infinite_array_inputs in;
    in.e_spacing_cm = 15;
    in.h_spacing_cm = 15;
    in.length_cm = 12;
    in.width_cm = 0.1f;
    in.thickness_cm = 2;
    in.er = 2.55f;
    in.freq_ghz = 1;
    in.step_deg = 1;
    return in;
}

complex_f plain_impedance(const infinite_array_inputs& in, float theta_deg) {
    const float k0 = free_space_k(in.freq_ghz);
    const float h = in.length_cm / 200.0f, w = in.width_cm / 100.0f, d = in.thickness_cm / 100.0f;
    const float a = in.e_spacing_cm / 100.0f, b = in.h_spacing_cm / 100.0f;
    const float ke = k0 * std::sqrt((in.er + 1.0f) / 2.0f);
    const float kx0 = std::sin(theta_deg * 0.0174533f) * k0;
    complex_f z;
    for (int m = -60; m <= 60; ++m)
        for (int n = -60; n <= 60; ++n) {
            const float kx = static_cast<float>(m * 6.2831853 / a + kx0);
            const float ky = static_cast<float>(n * 6.2831853 / b);
            const float f = pws_transform(h, kx, ke);
            const float fy = strip_transform(w, ky);
            complex_f t = grounded_slab_green(k0, k0 * k0, in.er, d, kx, ky).g;
            complex_scale(f * f * fy * fy, t);
            z = complex_add(z, t);
        }
    complex_times_j(z);
    complex_scale(static_cast<float>(377.0 / (a * b * k0)), z);
    return z;
}

void bm_full_scan(benchmark::State& state) {
    const infinite_array_inputs in = example();
    const int ns = scan_angle_count(in.step_deg);
    for (auto _ : state)
        for (int i = 0; i < ns; ++i)
            benchmark::DoNotOptimize(infinite_array_at(in, static_cast<float>(i)));
}
BENCHMARK(bm_full_scan)->Unit(benchmark::kMillisecond);

void bm_full_scan_plain(benchmark::State& state) {
    const infinite_array_inputs in = example();
    const int ns = scan_angle_count(in.step_deg);
    for (auto _ : state)
        for (int i = 0; i < ns; ++i)
            benchmark::DoNotOptimize(plain_impedance(in, static_cast<float>(i)));
}
BENCHMARK(bm_full_scan_plain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
