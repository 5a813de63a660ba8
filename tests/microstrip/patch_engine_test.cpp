// Patch cavity models, impedance tables, aperture coupling and patterns.
#include <gtest/gtest.h>

#include <cmath>

#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"

namespace {

TEST(MicrostripZ0, FiftyOhmLineOnCommonBoard) {
    // w/h = 3.07 on er 2.2 is the usual 50-ohm line (closed-form tables give 50 +- 1).
    EXPECT_NEAR(microstrip_z0(3.07f, 1, 2.2f), 50.0f, 1.5f);
    // Wider strips have lower impedance, and the ratio of the air and substrate values is about sqrt(ee).
    EXPECT_GT(microstrip_z0(1, 1, 4), microstrip_z0(2, 1, 4));
    EXPECT_NEAR(microstrip_z0(1, 1, 1) / microstrip_z0(1, 1, 2.2f),
                std::sqrt((3.2f / 2) + 1.2f / (2 * std::sqrt(11.0f))), 1e-4f);
}

TEST(RectPatch, TextbookResonanceAndProbePosition) {
    // 3.0 x 4.0 cm on er 2.2, h 0.158 cm: the transmission-line estimate is 3.26 GHz.
    const patch_cavity edge = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    EXPECT_GT(edge.fr_hz, 3.1e9f);
    EXPECT_LT(edge.fr_hz, 3.35e9f);
    EXPECT_TRUE(patch_cavity_usable(edge));
    const patch_cavity quarter = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.0075f);
    const patch_cavity centre = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.015f);
    EXPECT_NEAR(quarter.r_ohm / edge.r_ohm, 0.5f, 1e-4f);  // cos^2 of 45 degrees
    EXPECT_LT(centre.r_ohm, 1e-6f);
    EXPECT_EQ(centre.q, edge.q);  // Q is the patch's, not the probe's
    EXPECT_TRUE(patch_cavity_usable(centre));
}

TEST(ProbeTable, ResonanceSitsInTheFourthRow) {
    const patch_cavity p = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    impedance_row rows[8];
    probe_impedance_table(p, p.fr_hz / 1e9f, rows);
    EXPECT_NEAR(rows[4].re_ohm, p.r_ohm, 1e-3f * p.r_ohm);
    for (int k = 1; k <= 7; ++k)
        EXPECT_LE(rows[k].re_ohm, rows[4].re_ohm) << "row " << k;
    // Rows are fr / (3 Q) apart.
    EXPECT_NEAR(rows[5].freq_ghz - rows[4].freq_ghz, p.fr_hz / (3 * p.q) / 1e9f, 1e-4f);
    // The reactance falls through resonance (parallel circuit above its resonance is capacitive).
    EXPECT_GT(rows[3].im_ohm, rows[5].im_ohm);
    EXPECT_NEAR(patch_bandwidth_percent(p.q), 70.7f / p.q, 1e-6f);
}

TEST(ProbeTable, CentreFrequencyMustKeepEveryRowPositive) {
    const patch_cavity p = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    const float three_steps_ghz = 3 * probe_table_step_hz(p) / 1e9f;
    EXPECT_TRUE(probe_table_centre_valid(p, p.fr_hz / 1e9f));
    EXPECT_TRUE(probe_table_centre_valid(p, three_steps_ghz * 1.01f));
    EXPECT_FALSE(probe_table_centre_valid(p, three_steps_ghz * 0.99f));
    EXPECT_FALSE(probe_table_centre_valid(p, 0));
    EXPECT_FALSE(probe_table_centre_valid(p, -1));
}

TEST(CircPatch, CentreProbeLeavesOnlyTheProbeReactance) {
    const patch_cavity edge = circ_patch_cavity(0.02f, 2.55f, 0.0016f, 0.02f);
    const patch_cavity centre = circ_patch_cavity(0.02f, 2.55f, 0.0016f, 0);
    // fr = 1.841 c / (2 pi ae sqrt(er)) with ae a little above a: just under 2.75 GHz for 2 cm on 2.55.
    EXPECT_LT(edge.fr_hz, 2.75e9f);
    EXPECT_GT(edge.fr_hz, 2.5e9f);
    EXPECT_GT(edge.r_ohm, 50.0f);
    EXPECT_EQ(centre.r_ohm, 0.0f);
    impedance_row rows[8];
    probe_impedance_table(centre, centre.fr_hz / 1e9f, rows);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(rows[k].re_ohm, 0.0f);
        EXPECT_GT(rows[k].im_ohm, 0.0f);  // the probe is inductive
    }
}

TEST(CavityModels, UncomputableSubstratesAreNotUsable) {
    // A substrate much thicker than the patch leaves the effective radius undefined.
    EXPECT_FALSE(patch_cavity_usable(circ_patch_cavity(0.001f, 1.0f, 0.5f, 0)));
}

TEST(PatchPatterns, BoresightAndSymmetry) {
    for (patch_geometry g : {patch_geometry{patch_shape::rectangular, 0.03f, 0.04f, 0},
                             patch_geometry{patch_shape::circular, 0, 0, 0.02f}}) {
        patch_pattern_store s;
        int calls = 0, last = 0;
        patch_pattern_cuts(g, 6.28318533f * 3.2e9f / 3e8f, s, [&](int step) {
            ++calls;
            last = step;
        });
        EXPECT_EQ(calls, 93);
        EXPECT_EQ(last, 11);
        EXPECT_EQ(s.angle_deg[91], 0.0f);
        EXPECT_EQ(s.angle_deg[1], -90.0f);
        EXPECT_EQ(s.angle_deg[181], 90.0f);
        EXPECT_NEAR(s.e_plane_db[91], 0.0f, 1e-4f);
        EXPECT_NEAR(s.h_plane_db[91], 0.0f, 1e-4f);
        for (int i = 1; i <= 90; ++i) {
            EXPECT_EQ(s.e_plane_db[91 + i], s.e_plane_db[91 - i]);
            EXPECT_LE(s.h_plane_db[91 + i], 1e-4f);
            EXPECT_GE(s.e_plane_db[91 + i], -60.0f);
        }
    }
}

TEST(PatchPatterns, DirectivityOfSmallAndLargePatches) {
    const float k = 6.28318533f * 3.2e9f / 3e8f;
    const float small_db = patch_directivity_db({patch_shape::rectangular, 0.03f, 0.04f, 0}, k);
    // A single half-wave patch: 6 to 8 dB.
    EXPECT_GT(small_db, 6.0f);
    EXPECT_LT(small_db, 8.0f);
    // A patch three wavelengths wide narrows the H-plane beam to past 10 dB.
    EXPECT_GT(patch_directivity_db({patch_shape::rectangular, 0.03f, 0.28f, 0}, k), 10.0f);
}

aperture_patch_inputs aperture_example() {
    // 2 x 1.5 cm patch on er 2.55, resonating near 4.7 GHz.
    return {2.55f, 0.0016f, 0.02f, 0.015f, 2.55f, 0.0016f, 0.011f, 0.001f, 0.0044f, 0.004f};
}

TEST(ApertureCoupled, PatchAboveThreeGigahertzKeepsItsResistance) {
    const aperture_patch_inputs in = aperture_example();
    const aperture_patch_static s = aperture_patch_statics(in);
    ASSERT_TRUE(aperture_patch_statics_usable(s));
    EXPECT_NEAR(s.fr_hz, 3e8f / (2 * 0.02f * std::sqrt(2.55f)), 1e3f);
    EXPECT_NEAR(s.preset_centre_ghz, (1 - 5 / s.q) * s.fr_hz / 1e9f, 1e-5f);
    aperture_row rows[6];
    aperture_impedance_table(in, s, s.preset_centre_ghz, rows);
    EXPECT_NEAR(rows[3].freq_ghz, s.preset_centre_ghz, 1e-5f);
    for (int k = 1; k <= 5; ++k) {
        ASSERT_TRUE(rows[k].in_range) << "row " << k;
        // Squaring w wr in single precision would zero these.
        EXPECT_GT(rows[k].re_ohm, 1.0f) << "row " << k;
        EXPECT_GT(rows[k].g_dominant, 0.0f) << "row " << k;
    }
    float fb_db = 0;
    ASSERT_TRUE(aperture_front_to_back_db(s, rows[3], fb_db));
    EXPECT_GT(fb_db, 0.0f);
}

TEST(ApertureCoupled, QuarterWaveStubHasNoReactance) {
    aperture_patch_inputs in = aperture_example();
    aperture_patch_static s = aperture_patch_statics(in);
    const float f_hz = 4e9f;
    const float k0 = 6.28318533f * 4.0f / 0.3f;
    in.stub_length_m = 1.5707963f / (std::sqrt(s.eef) * k0);
    float xst = 1;
    ASSERT_TRUE(aperture_stub_reactance(in, s, f_hz, xst));
    EXPECT_NEAR(xst, 0.0f, 1e-3f);
    in.stub_length_m *= 0.5f;  // an eighth wave: -Z0f
    ASSERT_TRUE(aperture_stub_reactance(in, s, f_hz, xst));
    EXPECT_NEAR(xst, -s.z0f, 1e-3f * s.z0f);
}

TEST(ApertureCoupled, FarAboveResonanceIsOutOfRange) {
    const aperture_patch_inputs in = aperture_example();
    const aperture_patch_static s = aperture_patch_statics(in);
    // (3 pi / Le)^2 < k0^2 eea well above the third mode: the higher-mode root has no real value.
    const aperture_row far = aperture_patch_impedance(in, s, 20e9f);
    EXPECT_FALSE(far.in_range);
    float fb_db;
    EXPECT_FALSE(aperture_front_to_back_db(s, far, fb_db));
    EXPECT_FALSE(aperture_table_centre_valid(s, 2 * s.step_hz / 1e9f * 0.99f));
    EXPECT_TRUE(aperture_table_centre_valid(s, s.preset_centre_ghz));
}

}  // namespace
