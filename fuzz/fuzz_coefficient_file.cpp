// Amplitude and phase coefficient files named in the array analyses.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arrays/array_screens.h"
#include "arrays/synthesis.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    // The first two bytes pick how many values the analysis asks for.
    if (size < 2) return 0;
    const int count = (data[0] | (data[1] << 8)) % 10001;
    fuzz::write_file("COEF.DAT", data + 2, size - 2);
    std::vector<float> values;
    const int got = read_coefficient_file("coef.dat", count, values);
    FUZZ_REQUIRE(got >= 0 && got <= count && values.size() == static_cast<size_t>(count) + 1);
    for (int i = 1; i <= got; ++i)
        FUZZ_REQUIRE(std::isfinite(values[size_t(i)]));

    // A coefficient file the program writes from these values reads back whole.
    const std::vector<std::string> lines = number_lines(values, got);
    std::vector<float> back;
    FUZZ_REQUIRE(parse_coefficients(fuzz::join_lines(lines), got, back) == got);
    FUZZ_REQUIRE(number_lines(back, got) == lines);
    return 0;
}
