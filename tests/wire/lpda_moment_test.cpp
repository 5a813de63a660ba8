// The LPDA analysis's domain: what it refuses, by name, before any matrix is filled.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "wire/lpda.h"
#include "wire/lpda_moment.h"
#include "wire/wire_status.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// The baseline that each refusal case alters: the 8 dB design for 1 to 2 GHz, four dipoles, solved
// at mid-band. Feeder and mode count keep the struct's defaults.
lpda_analysis_input worked_example() {
    lpda_analysis_input in;
    in.freq_ghz = 1.5f;
    in.dipoles = design_lpda({1, 2, 8, 0.5f}).dipoles;
    return in;
}

}  // namespace

TEST(LpdaAnalysis, RefusesWhatItCannotSolveByName) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct refusal {
        const char* what;
        // A plain function pointer, so the lambdas below may capture nothing; inf is constexpr and
        // needs no capture.
        void (*change)(lpda_analysis_input&);
        const char* input;
    };
    const refusal cases[] = {
        {"no frequency", [](lpda_analysis_input& a) { a.freq_ghz = 0; }, "freq_ghz"},
        {"the feeder removed", [](lpda_analysis_input& a) { a.feeder_ohm = 0; }, "feeder_ohm"},
        {"a negative feeder", [](lpda_analysis_input& a) { a.feeder_ohm = -100; }, "feeder_ohm"},
        {"an infinite feeder", [](lpda_analysis_input& a) { a.feeder_ohm = inf; }, "feeder_ohm"},
        {"an even mode count: no centre mode", [](lpda_analysis_input& a) { a.modes = 4; }, "modes"},
        {"a fraction of a mode, as typed", [](lpda_analysis_input& a) { a.modes = whole_count(2.5); }, "modes"},
        {"more modes than a wire holds", [](lpda_analysis_input& a) { a.modes = 33; }, "modes"},
        {"the longest dipole's one mode half a wavelength long",
         [](lpda_analysis_input& a) {
             // At 30 / 13.5 = 2.22 GHz the wavelength equals the longest dipole, so each half of
             // its single mode is half a wavelength, where the piecewise sine's denominator
             // sin(kh) vanishes.
             a.modes = 1;
             a.freq_ghz = 30 / a.dipoles[0].length_cm;
         },
         "modes"},
        {"one dipole: no feeder", [](lpda_analysis_input& a) { a.dipoles.resize(1); }, "upper_freq_ghz"},
        {"more modes than the system holds",
         [](lpda_analysis_input& a) {
             // A 20:1 band at 12 dB takes some 80 dipoles. 31 is odd and below the 33 refused
             // above, so the total is what exceeds the limit.
             a.dipoles = design_lpda({1, 20, 12, 0.05f}).dipoles;
             a.modes = 31;
         },
         "modes"},
        {"wires that touch", [](lpda_analysis_input& a) { a.dipoles[1].radius_cm = 3.5f; }, "radius_cm"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that changes do not add up.
        lpda_analysis_input in = worked_example();
        c.change(in);
        const lpda_analysis_result r = solve_lpda(in, {});
        EXPECT_EQ(r.status.kind, outcome::refused) << c.what;
        EXPECT_EQ(r.status.input, c.input) << c.what << ": " << r.status.reason;
    }
    // The unaltered example must solve, or the refusals above could come from the baseline.
    EXPECT_TRUE(solve_lpda(worked_example(), {}).status.ok());
}
