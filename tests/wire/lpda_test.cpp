// LPDA design: the table look-up with its correction and the dipole list.
#include <gtest/gtest.h>

#include <cmath>

#include "wire/lpda.h"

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

TEST(LpdaDipoles, WorkedExampleOneToTwoGigahertz) {
    const lpda_factors f = lpda_lookup(read_lpda_design_table(), 8.0f);
    const auto d = lpda_dipoles(1, 2, 0.5f, f);
    ASSERT_EQ(d.size(), 4u);
    const float expect[4][3] = {
        {0.000f, 13.50f, 0.50f}, {3.753f, 10.56f, 0.35f}, {2.935f, 8.26f, 0.28f}, {2.295f, 6.46f, 0.22f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(d[i].spacing_m * 100, expect[i][0], 0.0005f) << "dipole " << i + 1;
        EXPECT_NEAR(d[i].length_m * 100, expect[i][1], 0.005f) << "dipole " << i + 1;
        EXPECT_NEAR(d[i].radius_m * 100, expect[i][2], 0.005f) << "dipole " << i + 1;
    }
    // Only the first dipole has the entered radius; the rest keep the ratio 2 x = lambda / (2 a).
    for (size_t i = 1; i < d.size(); ++i)
        EXPECT_NEAR(d[i].length_m / d[i].radius_m, 30.0f, 0.001f);
    EXPECT_LT(d.back().length_m, 0.48f * 0.3f / 2);
    EXPECT_GE(d[2].length_m, 0.48f * 0.3f / 2);
}

TEST(LpdaDipoles, BandEdgesAndUncomputableInputs) {
    const lpda_factors f = lpda_lookup(read_lpda_design_table(), 12.0f);
    EXPECT_EQ(lpda_dipoles(2, 1, 0.5f, f).size(), 1u);  // upper below lower: one row
    EXPECT_EQ(lpda_dipoles(1, 1, 0.5f, f).size(), 1u);
    EXPECT_GT(lpda_dipoles(1, 2, 0.5f, f).size(), 12u);  // more than the table panel holds
    // A lower frequency so small that the first length overflows gives no design.
    EXPECT_TRUE(lpda_dipoles(1e-38f, 2, 0.5f, f).empty());
    // A band far too wide for any screen still ends.
    EXPECT_EQ(lpda_dipoles(1e-20f, 1e20f, 0.5f, f).size(), size_t(lpda_max_dipoles));
}

}  // namespace
