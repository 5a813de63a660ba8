// The words of a `miran run` command line (NAME=VALUE, --sweep NAME=START:STOP:STEP,
// --shard K/N) read against every analysis's description, and what --format s1p and
// --plot make of the request.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/band.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "fuzz_util.h"

using namespace miran::numeric;
using namespace miran::batch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto& all = all_analyses();
    const analysis_desc& a = *all[data[0] % all.size()];
    // Lines are words; a line starting with '~' is a sweep, with '/' a shard.
    std::vector<std::string> words, sweeps;
    std::string shard;
    std::string line;
    for (size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            if (!line.empty() && line[0] == '~')
                sweeps.push_back(line.substr(1));
            else if (!line.empty() && line[0] == '/')
                shard = line.substr(1);
            else
                words.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    request r;
    const engine_status s = read_request(a, words, sweeps, r);
    if (!s.ok()) {
        // A refusal always names what it refuses and says why.
        FUZZ_REQUIRE(!s.input.empty() && !s.reason.empty());
        return 0;
    }
    const size_t n = grid_size(r.sweeps);
    FUZZ_REQUIRE(n >= 1 && n <= max_grid_points);
    // Every number handed to an analysis is finite and fits single precision.
    for (size_t p : {size_t(0), n / 2, n - 1}) {
        const input_values v = point_values(r, p);
        for (const auto& [name, x] : v.numbers)
            FUZZ_REQUIRE(std::isfinite(x) && std::fabs(x) <= 3.4028235e38);
    }
    int k = 0, parts = 0;
    if (read_shard(shard, k, parts).ok()) FUZZ_REQUIRE(k >= 1 && k <= parts);
    const engine_status touchstone = check_touchstone(r, "");
    FUZZ_REQUIRE(touchstone.ok() || (!touchstone.input.empty() && !touchstone.reason.empty()));
    FUZZ_REQUIRE(touchstone.ok() ==
                 (a.impedance.has_value() && (a.impedance->table.empty() || a.impedance->axis_is_frequency) &&
                  (r.sweeps.empty() || (r.sweeps.size() == 1 && r.sweeps[0].name == a.impedance->freq_input))));
    plot_kind kind{};
    const table_desc* pattern = nullptr;
    const engine_status plot = choose_plot(r, "", n, kind, pattern);
    FUZZ_REQUIRE(plot.ok() || (!plot.input.empty() && !plot.reason.empty()));
    if (plot.ok()) FUZZ_REQUIRE(kind == plot_kind::impedance ? a.impedance.has_value() : pattern != nullptr);
    return 0;
}
