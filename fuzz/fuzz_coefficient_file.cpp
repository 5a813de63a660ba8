// Amplitude and phase coefficient files named in the array analyses.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays/synthesis.h"
#include "fuzz_util.h"
#include "numeric/format.h"
#include "files/files.h"

using namespace miran::numeric;
using namespace miran::files;
using namespace miran::arrays;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    // The first two bytes pick how many values the analysis asks for.
    if (size < 2) return 0;
    const int count = (data[0] | (data[1] << 8)) % 10001;
    fuzz::write_file("COEF.DAT", data + 2, size - 2);
    const auto text = file_read_all("coef.dat");
    FUZZ_REQUIRE(text.has_value());
    const coefficient_values c = read_coefficient_text(*text, count);
    // Counts beyond any array are refused, and nothing is read.
    FUZZ_REQUIRE(c.status.ok() == (count <= max_planar_elements));
    if (!c.status.ok()) return 0;
    const int got = c.got;
    FUZZ_REQUIRE(got >= 0 && got <= count && c.values.size() == static_cast<size_t>(count) + 1);
    for (int i = 1; i <= got; ++i)
        FUZZ_REQUIRE(std::isfinite(c.values[size_t(i)]));

    // A coefficient file the program writes from these values reads back whole.
    std::vector<std::string> lines;
    for (int i = 1; i <= got; ++i)
        lines.push_back(csv_line({c.values[size_t(i)]}));
    const coefficient_values back = read_coefficient_text(fuzz::join_lines(lines), got);
    FUZZ_REQUIRE(back.got == got);
    for (int i = 1; i <= got; ++i)
        FUZZ_REQUIRE(csv_line({back.values[size_t(i)]}) == lines[size_t(i - 1)]);
    return 0;
}
