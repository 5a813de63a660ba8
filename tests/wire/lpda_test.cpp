// LPDA design: the table look-up with its correction and the dipole list.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "wire/lpda.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

TEST(LpdaLookup, TableRowsAndCorrection) {
    const lpda_design_table t = read_lpda_design_table();
    struct row {
        float gain_db, sigma, tau, tol;
    };
    // Expected values: the table itself at whole rows, and the correction by hand.
    const row cases[] = {
        {8.0f, 0.139f, 0.782f, 1e-6f},   {12.0f, 0.178f, 0.964f, 1e-6f},
        {11.8f, 0.178f, 0.964f, 1e-6f},   // nearest row 9, no row after it
        {8.2f, 0.1422f, 0.798f, 1e-5f},   // row 1 corrected upwards
        {8.3f, 0.143f, 0.8048f, 1e-5f},   // row 2 corrected backwards along the slope to row 3
        {8.25f, 0.142f, 0.8005f, 1e-5f},  // 1.5 rounds to the even row 2
        {8.75f, 0.152f, 0.8435f, 1e-5f},  // 2.5 rounds to the even row 2 as well
        {10.0f, 0.168f, 0.916f, 1e-6f},
    };
    for (const row& c : cases) {
        const lpda_factors f = lpda_lookup(t, c.gain_db);
        EXPECT_NEAR(f.sigma, c.sigma, c.tol) << "gain " << c.gain_db;
        EXPECT_NEAR(f.tau, c.tau, c.tol) << "gain " << c.gain_db;
    }
}

lpda_design design(float lower_ghz, float upper_ghz, float gain_db, float radius_cm) {
    return design_lpda({lower_ghz, upper_ghz, gain_db, radius_cm});
}

TEST(LpdaDipoles, WorkedExampleOneToTwoGigahertz) {
    const lpda_design r = design(1, 2, 8, 0.5f);
    ASSERT_TRUE(r.status.ok());
    const auto& d = r.dipoles;
    ASSERT_EQ(d.size(), 4u);
    const float expect[4][3] = {
        {0.000f, 13.50f, 0.50f}, {3.753f, 10.56f, 0.35f}, {2.935f, 8.26f, 0.28f}, {2.295f, 6.46f, 0.22f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(d[i].spacing_cm, expect[i][0], 0.0005f) << "dipole " << i + 1;
        EXPECT_NEAR(d[i].length_cm, expect[i][1], 0.005f) << "dipole " << i + 1;
        EXPECT_NEAR(d[i].radius_cm, expect[i][2], 0.005f) << "dipole " << i + 1;
    }
    // Only the first dipole has the entered radius; the rest keep the ratio 2 x = lambda / (2 a).
    for (size_t i = 1; i < d.size(); ++i)
        EXPECT_NEAR(d[i].length_cm / d[i].radius_cm, 30.0f, 0.001f);
    EXPECT_LT(d.back().length_cm, 0.48f * 30 / 2);
    EXPECT_GE(d[2].length_cm, 0.48f * 30 / 2);
}

TEST(LpdaDipoles, BandEdges) {
    EXPECT_EQ(design(2, 1, 12, 0.5f).dipoles.size(), 1u);  // upper below lower: one row
    EXPECT_EQ(design(1, 1, 12, 0.5f).dipoles.size(), 1u);
    EXPECT_GT(design(1, 2, 12, 0.5f).dipoles.size(), 12u);  // more than the table panel holds
}

TEST(LpdaDipoles, RefusesWhatItCannotDesign) {
    const float inf = HUGE_VALF, nan = NAN;
    struct row {
        float lower, upper, gain, radius;
        const char* input;
    };
    // Each refusal names the input as the screen asks it.
    const row cases[] = {
        {0, 2, 8, 0.5f, "lower_freq_ghz"},
        {-1, 2, 8, 0.5f, "lower_freq_ghz"},
        {nan, 2, 8, 0.5f, "lower_freq_ghz"},
        {1, 0, 8, 0.5f, "upper_freq_ghz"},
        {1, inf, 8, 0.5f, "upper_freq_ghz"},
        {1, 2, 7.99f, 0.5f, "gain_db"},
        {1, 2, 12.01f, 0.5f, "gain_db"},
        {1, 2, nan, 0.5f, "gain_db"},
        {1, 2, 8, 0, "radius_cm"},
        {1, 2, 8, inf, "radius_cm"},             // typed 1E39
        {1, 2, 8, FLT_MAX, "radius_cm"},         // in metres and back it overflows
        {1e-45f, 2, 8, 0.5f, "lower_freq_ghz"},  // the wavelength overflows
        {1e-38f, 2, 8, 0.5f, "radius_cm"},       // the length-to-radius ratio overflows
        {4e-38f, 2, 8, 1e-20f, "radius_cm"},
        {4e-38f, 2, 8, 1e30f, "lower_freq_ghz"},      // 3.6E+38 cm: the length in centimetres overflows
        {1e-20f, 1e20f, 12, 0.5f, "upper_freq_ghz"},  // about 2500 dipoles
    };
    for (const row& c : cases) {
        const lpda_design r = design(c.lower, c.upper, c.gain, c.radius);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.lower << " " << c.upper << " " << c.gain << " " << c.radius;
        EXPECT_EQ(r.status.input, c.input) << c.lower << " " << c.upper << " " << c.gain << " " << c.radius;
        EXPECT_TRUE(r.dipoles.empty());
    }
}

}  // namespace
