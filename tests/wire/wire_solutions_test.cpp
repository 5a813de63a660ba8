// The wire antennas against the worked examples, closed-form limits and the
// configurations that cannot be solved.
#include <gtest/gtest.h>

#include <cmath>

#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"

namespace {

yagi_input three_element_yagi(int modes) {
    yagi_input in;
    in.freq_ghz = 1;
    in.radius_cm = 0.1f;
    in.elements = 3;
    in.modes_per_element = modes;
    in.lengths_cm = {0, 15.5f, 14.5f, 13.5f};
    in.spacings_cm = {0, 6, 6};
    return in;
}

finite_array_input two_dipole_array(float y2_cm) {
    finite_array_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.01f;
    in.modes_per_dipole = 1;
    in.dipoles.resize(3);
    in.dipoles[2].y_cm = y2_cm;
    return in;
}

float db(float ratio) { return 10 * std::log10(ratio); }

}  // namespace

TEST(CentreMode, HalvesGoToTheEvenNeighbour) {
    const int expected[] = {0, 1, 2, 2, 2, 3, 4, 4};  // modes 1..7
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(centre_mode(p), expected[p]) << p;
}

TEST(FoldedDipole, WorkedExamples) {
    struct row {
        float length_cm;
        float ae_cm, zd_re, zd_im, z0, zf_re, zf_im, tol;
    };
    const row rows[] = {
        {15, 0.3162f, 73.07f, 38.59f, 275.1f, 292.3f, 154.4f, 0.06f},
        {14, 0.3162f, 60.0f, 5.5f, 275.1f, 237.4f, 32.7f, 0.06f},
    };
    for (const row& r : rows) {
        const auto f = solve_folded_dipole(1, r.length_cm, 0.1f, 0.1f, 1, 1);
        ASSERT_TRUE(f.solved) << r.length_cm;
        EXPECT_NEAR(f.equivalent_radius_cm, r.ae_cm, 0.00005);
        EXPECT_NEAR(f.isolated_ohm.re, r.zd_re, r.tol) << r.length_cm;
        EXPECT_NEAR(f.isolated_ohm.im, r.zd_im, r.tol) << r.length_cm;
        EXPECT_NEAR(f.line_impedance_ohm, r.z0, 0.05);
        EXPECT_NEAR(f.folded_ohm.re, r.zf_re, r.tol) << r.length_cm;
        EXPECT_NEAR(f.folded_ohm.im, r.zf_im, r.tol) << r.length_cm;
    }
    EXPECT_EQ(solve_folded_dipole(1, 15, 0.1f, 0.1f, 1, 1).stub_reactance_ohm, 1E8f);
    EXPECT_NEAR(solve_folded_dipole(1, 14, 0.1f, 0.1f, 1, 1).stub_reactance_ohm, 2600, 100);
}

TEST(FoldedDipole, UnequalRadiiFollowTheLineModel) {
    // Equal radii: Z0 = 120 arccosh(s / 2a). Unequal radii raise the current
    // division factor and so the step-up of the resonant folded dipole.
    const auto equal = solve_folded_dipole(1, 15, 0.1f, 0.1f, 1, 1);
    EXPECT_NEAR(equal.line_impedance_ohm, 120 * std::acosh(5.0), 0.05);
    const auto thick_second = solve_folded_dipole(1, 15, 0.1f, 0.3f, 1, 1);
    ASSERT_TRUE(thick_second.solved);
    EXPECT_GT(thick_second.folded_ohm.re / thick_second.isolated_ohm.re, 4.2f);
}

TEST(DipoleRcs, WorkedExamplesAndAxialIncidence) {
    std::vector<complex_f> none(2);
    const float broadside = 90 * 0.0174533f;
    const auto bare = solve_dipole_rcs(1, 15, 0.01f, 1, none, broadside, broadside);
    ASSERT_TRUE(bare.solved);
    EXPECT_NEAR(bare.rcs_dbsm, -12.4, 0.05);
    EXPECT_NEAR(bare.rcs_db_per_wvl, -1.9, 0.05);
    // The two figures differ by 20 log10 of the wavelength (0.3 m).
    EXPECT_NEAR(bare.rcs_dbsm - bare.rcs_db_per_wvl, 20 * std::log10(0.3), 0.01);

    std::vector<complex_f> tuned = {{}, {0, -42.4f}};
    const auto resonant = solve_dipole_rcs(1, 15, 0.01f, 1, tuned, broadside, broadside);
    ASSERT_TRUE(resonant.solved);
    EXPECT_NEAR(resonant.rcs_dbsm, -11.1, 0.05);
    EXPECT_NEAR(resonant.rcs_db_per_wvl, -0.7, 0.05);

    for (float thi : {0.0f, broadside})
        for (float ths : {0.0f, broadside}) {
            if (thi != 0 && ths != 0) continue;
            const auto axial = solve_dipole_rcs(1, 15, 0.01f, 1, none, thi, ths);
            ASSERT_TRUE(axial.solved);
            EXPECT_NEAR(axial.rcs_dbsm, -100, 0.01) << thi << " " << ths;
        }
}

TEST(DipoleRcs, ReciprocityOfIncidenceAndScattering) {
    std::vector<complex_f> loads(6);
    loads[2] = {10, 30};
    const float a = 40 * 0.0174533f, b = 115 * 0.0174533f;
    const auto ab = solve_dipole_rcs(1.3f, 20, 0.02f, 5, loads, a, b);
    const auto ba = solve_dipole_rcs(1.3f, 20, 0.02f, 5, loads, b, a);
    ASSERT_TRUE(ab.solved && ba.solved);
    EXPECT_NEAR(ab.rcs_dbsm, ba.rcs_dbsm, 0.01);
}

TEST(YagiArray, WorkedExamples) {
    struct row {
        int modes;
        float re, im, gain_db, fb_db;
    };
    // Three modes per element: the 15-mode solution depends on the float
    // order of operations by a few hundredths, hence the wider tolerance.
    const row rows[] = {{1, 19.5f, 33.3f, 9.0f, 10.1f}, {3, 20.8f, 42.5f, 9.1f, 8.9f}};
    for (const row& r : rows) {
        const auto y = solve_yagi_array(three_element_yagi(r.modes), nullptr);
        ASSERT_TRUE(y.solved) << r.modes;
        EXPECT_NEAR(y.input_ohm.re, r.re, 0.06) << r.modes;
        EXPECT_NEAR(y.input_ohm.im, r.im, 0.06) << r.modes;
        EXPECT_NEAR(db(y.forward_gain), r.gain_db, 0.06) << r.modes;
        EXPECT_NEAR(db(y.front_to_back), r.fb_db, 0.06) << r.modes;
        EXPECT_EQ(y.matrix_lines.size(), static_cast<size_t>(3 * r.modes * (3 * r.modes + 1) / 2));
    }
}

TEST(YagiArray, ProgressInTenthsAndCoincidentElements) {
    std::vector<int> steps;
    auto in = three_element_yagi(2);
    solve_yagi_array(in, [&](int s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps.front(), 2);
    EXPECT_EQ(steps.back(), 10);

    // A director of the fed element's length on top of it.
    in.lengths_cm[3] = in.lengths_cm[2];
    in.spacings_cm[2] = 0;
    EXPECT_FALSE(solve_yagi_array(in, nullptr).solved);
}

TEST(FiniteArray, OneDipoleIsTheStraightDipole) {
    for (float rg : {0.0f, 50.0f}) {
        auto in = two_dipole_array(0);
        in.dipoles.resize(2);
        in.generator_ohm = rg;
        const auto s = solve_finite_array(in, nullptr);
        ASSERT_TRUE(s.solved);
        EXPECT_NEAR(s.input_ohm[1].re, 73.1, 0.05) << rg;
        EXPECT_NEAR(s.input_ohm[1].im, 42.4, 0.05) << rg;
    }
}

TEST(FiniteArray, TwoSideBySideDipoles) {
    // At 15 cm (= L) the integrated coupling is used: about -12.5 - j 29.9 added to each.
    const auto s = solve_finite_array(two_dipole_array(15), nullptr);
    ASSERT_TRUE(s.solved);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(s.input_ohm[static_cast<size_t>(i)].re, 60.6, 0.06) << i;
        EXPECT_NEAR(s.input_ohm[static_cast<size_t>(i)].im, 12.5, 0.06) << i;
    }
    // Just inside L the closed form takes over and agrees closely.
    const auto near = solve_finite_array(two_dipole_array(14.99f), nullptr);
    EXPECT_NEAR(near.input_ohm[1].re, 60.6, 0.3);
    EXPECT_NEAR(near.input_ohm[1].im, 12.5, 0.3);
}

TEST(FiniteArray, PatternsShareOneNormalisation) {
    const auto s = solve_finite_array(two_dipole_array(15), nullptr);
    const auto p = finite_array_patterns(s, nullptr);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.angles_deg[1], -90.0f);
    EXPECT_EQ(p.angles_deg[181], 90.0f);
    EXPECT_EQ(p.e_db[1], -60.0f);  // along the dipole axis
    EXPECT_EQ(p.e_db[181], -60.0f);
    float peak = -100;
    for (int j = 1; j <= 181; ++j) {
        peak = std::max(peak, std::max(p.e_db[static_cast<size_t>(j)], p.h_db[static_cast<size_t>(j)]));
        // Mirror symmetry, to the float rounding of theta + 1.5708 near the axis.
        EXPECT_NEAR(p.e_db[static_cast<size_t>(j)], p.e_db[static_cast<size_t>(182 - j)], 0.005) << j;
    }
    EXPECT_NEAR(peak, 0, 1e-4);
    EXPECT_NEAR(p.e_db[91], p.h_db[91], 1e-5);  // the zenith is in both planes
}

TEST(FiniteArray, UnsolvableConfigurations) {
    auto coincident = two_dipole_array(0);
    EXPECT_FALSE(solve_finite_array(coincident, nullptr).solved);
    // Collinear dipoles overlapping by one segment share a mode terminal.
    auto overlap = two_dipole_array(0);
    overlap.modes_per_dipole = 3;
    overlap.dipoles[2].x_cm = 3.75f;
    EXPECT_FALSE(solve_finite_array(overlap, nullptr).solved);
    auto silent = two_dipole_array(15);
    silent.dipoles[1].feed_v = silent.dipoles[2].feed_v = {0, 0};
    const auto s = solve_finite_array(silent, nullptr);
    EXPECT_FALSE(s.solved);
    EXPECT_FALSE(finite_array_patterns(s, nullptr).valid);
}

TEST(FiniteArray, LargestProblemSolves) {
    finite_array_input in;
    in.freq_ghz = 1;
    in.length_cm = 15;
    in.radius_cm = 0.05f;
    in.modes_per_dipole = 3;
    in.dipoles.resize(13);
    for (int i = 1; i <= 12; ++i) {
        in.dipoles[static_cast<size_t>(i)].x_cm = static_cast<float>((i - 1) % 4) * 20;
        in.dipoles[static_cast<size_t>(i)].y_cm = static_cast<float>((i - 1) / 4) * 10;
    }
    const auto s = solve_finite_array(in, nullptr);
    ASSERT_TRUE(s.solved);
    EXPECT_EQ(s.matrix_lines.size(), 666u);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(std::isfinite(s.input_ohm[static_cast<size_t>(i)].re));
}
