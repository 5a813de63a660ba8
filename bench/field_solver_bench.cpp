// The field solver on a 50-ohm microstrip (eps_r 4.4, h 1.6 mm, w 3.06 mm) and on an edge-coupled
// pair of such strips 1 mm apart, each to the default 0.2 %, against the closed forms of the same
// lines (ratio = solver time / closed-form time). Counters: unknowns of the finest mesh, levels.
#include <benchmark/benchmark.h>

#include "lines/board_lines.h"
#include "lines/field_solver.h"
#include "lines/line_calculators.h"
#include "ratio_report.h"

using namespace miran::lines;

namespace {
using namespace miran::lines;
constexpr double h_m = 1.6e-3, w_m = 3.06e-3, gap_m = 1e-3, eps_r = 4.4;

void count(benchmark::State& state, const field_result& r) {
    state.counters["unknowns"] = r.unknowns;
    state.counters["levels"] = r.levels;
    state.counters["error_percent"] = r.error_percent;
}

void field_microstrip(benchmark::State& state) {
    const cross_section s = microstrip_section(eps_r, h_m, w_m, 0);
    field_result r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = solve_cross_section(s));
    count(state, r);
}
void closed_microstrip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(microstrip_analysis(float(eps_r), float(h_m), float(w_m)));
}
void field_coupled_microstrip(benchmark::State& state) {
    const cross_section s = coupled_microstrip_section(eps_r, h_m, w_m, gap_m, 0);
    field_result r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = solve_cross_section(s));
    count(state, r);
}
void closed_coupled_microstrip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(coupled_microstrip(eps_r, h_m, w_m, gap_m, 0));
}
}  // namespace

BENCHMARK(field_microstrip)->Unit(benchmark::kMillisecond);
BENCHMARK(closed_microstrip)->Unit(benchmark::kMillisecond);
BENCHMARK(field_coupled_microstrip)->Unit(benchmark::kMillisecond);
BENCHMARK(closed_coupled_microstrip)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run_with_ratios(
        argc, argv,
        {{"microstrip: field solver / closed form", "field_microstrip", "closed_microstrip"},
         {"coupled microstrip: field solver / even-odd fit", "field_coupled_microstrip", "closed_coupled_microstrip"}});
}
