// A full 0 to 90 degree scan in 1-degree steps (91 angles) in the plane phi = 0,
// where the engine sums each +-n pair of harmonics once, against a plain path
// in the same run that sums every one of the 121 x 121 pairs (transforms
// hoisted out of the inner loop as the engine does). The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ratio_report.h"
#include "wire/infinite_array.h"

using namespace miran::wire;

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
    const float k0 = free_space_k(in.freq_ghz), k0_sq = k0 * k0;
    const float h = in.length_cm / 200.0f, w = in.width_cm / 100.0f, d = in.thickness_cm / 100.0f;
    const float a = in.e_spacing_cm / 100.0f, b = in.h_spacing_cm / 100.0f;
    const float ke = k0 * std::sqrt((in.er + 1.0f) / 2.0f);
    const float kx0 = std::sin(theta_deg * 0.0174533f) * k0;
    float ky[121], fy_sq[121];
    for (int n = -60; n <= 60; ++n) {
        ky[n + 60] = static_cast<float>(n * 6.2831853 / b);
        const float fy = strip_transform(w, ky[n + 60]);
        fy_sq[n + 60] = fy * fy;
    }
    complex_f z;
    for (int m = -60; m <= 60; ++m) {
        const float kx = static_cast<float>(m * 6.2831853 / a + kx0);
        const float f = pws_transform(h, kx, ke);
        for (int n = -60; n <= 60; ++n) {
            complex_f t = grounded_slab_green(k0, k0_sq, in.er, d, kx, ky[n + 60]).g;
            complex_scale(f * f * fy_sq[n + 60], t);
            z = complex_add(z, t);
        }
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

// The same scan off the phi = 0 plane, where no pair repeats: the engine's
// cost without the symmetry, for comparison.
void bm_full_scan_oblique(benchmark::State& state) {
    infinite_array_inputs in = example();
    in.phi_deg = 30;
    const int ns = scan_angle_count(in.step_deg);
    for (auto _ : state)
        for (int i = 0; i < ns; ++i)
            benchmark::DoNotOptimize(infinite_array_at(in, static_cast<float>(i)));
}
BENCHMARK(bm_full_scan_oblique)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(
        argc, argv,
        {{"91-angle scan at phi = 0: every pair / +-n pairs once", "bm_full_scan_plain", "bm_full_scan"},
         {"91-angle scan: phi = 30 (no symmetry) / phi = 0", "bm_full_scan_oblique", "bm_full_scan"}});
}
