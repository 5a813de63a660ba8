// Pattern data files: any text a user points the plot utility at.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "plot/pattern_file.h"

using namespace miran::plot;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const pattern_read r = read_pattern_text(text);
    const pattern& p = r.p;
    const int pairs = r.pairs;
    FUZZ_REQUIRE(r.status.ok() == (pairs > 0));
    FUZZ_REQUIRE(pairs >= 0 && p.count == (pairs < max_pattern_points ? pairs : max_pattern_points));
    FUZZ_REQUIRE(p.angles_deg.size() == static_cast<size_t>(p.count) + 1 && p.levels_db.size() == p.angles_deg.size());
    for (int i = 1; i <= p.count; ++i)
        FUZZ_REQUIRE(std::isfinite(p.angles_deg[size_t(i)]) && std::isfinite(p.levels_db[size_t(i)]));

    // What the program writes of it must read back as the same points, and
    // writing that again must give the same lines.
    const std::vector<std::string> lines = pattern_file_lines(p);
    FUZZ_REQUIRE(lines.size() == static_cast<size_t>(p.count));
    const pattern_read back = read_pattern_text(fuzz::join_lines(lines));
    FUZZ_REQUIRE(back.pairs == p.count);
    FUZZ_REQUIRE(pattern_file_lines(back.p) == lines);

    // Shifted by any finite constant and normalised, every level stays finite and
    // none lies above 0 dB.
    if (p.count > 0) {
        pattern shifted = p;
        const float constant = p.angles_deg[1];
        FUZZ_REQUIRE(shift_and_normalise({&shifted}, {constant}).ok());
        for (int i = 1; i <= shifted.count; ++i)
            FUZZ_REQUIRE(std::isfinite(shifted.levels_db[size_t(i)]) && shifted.levels_db[size_t(i)] <= 0);
    }
    return 0;
}
