// Pattern data files: any text a user points the plot utility at.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "plot/pattern_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pattern p;
    const int pairs = read_pattern_text(text, p);
    FUZZ_REQUIRE(pairs >= 0 && p.count == (pairs < max_pattern_points ? pairs : max_pattern_points));
    FUZZ_REQUIRE(p.angles_deg.size() == static_cast<size_t>(p.count) + 1 && p.levels_db.size() == p.angles_deg.size());
    for (int i = 1; i <= p.count; ++i)
        FUZZ_REQUIRE(std::isfinite(p.angles_deg[size_t(i)]) && std::isfinite(p.levels_db[size_t(i)]));

    // What the program writes of it must read back as the same points, and
    // writing that again must give the same lines.
    const std::vector<std::string> lines = pattern_file_lines(p);
    FUZZ_REQUIRE(lines.size() == static_cast<size_t>(p.count));
    pattern back;
    FUZZ_REQUIRE(read_pattern_text(fuzz::join_lines(lines), back) == p.count);
    FUZZ_REQUIRE(pattern_file_lines(back) == lines);
    return 0;
}
