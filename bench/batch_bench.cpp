// A batch sweep of the Yagi over two director lengths (441 points, 3 modes an element)
// on one core against all cores: the grid-ordered hand-off must not eat the speed-up.
#include <benchmark/benchmark.h>

#include <thread>

#include "batch/point_runner.h"
#include "batch/registry.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

request yagi_study() {
    request r;
    const analysis_desc* a = find_analysis("yagi");
    read_request(*a,
                 {"freq_ghz=1", "directors=2", "radius_cm=.1", "modes=3", "reflector_length_cm=15.5",
                  "fed_length_cm=14.5", "fed_spacing_cm=6", "director1_spacing_cm=6", "director2_spacing_cm=6"},
                 {"director1_length_cm=12:14:0.1", "director2_length_cm=12:14:0.1"}, r);
    return r;
}

void BM_YagiSweep(benchmark::State& state) {
    const request r = yagi_study();
    const point_range points = shard_points(grid_size(r.sweeps), 1, 1);
    const int jobs = state.range(0) > 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    for (auto _ : state) {
        double sum = 0;
        point_handlers h;
        h.take = [&sum](size_t, const analysis_result& res) { sum += res.values.at(0).value; };
        run_points(r, points, jobs, run_options{}, h);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(points.count));
}
// 1: the plain path, in the caller's thread; 0: every core.
BENCHMARK(BM_YagiSweep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
