// Patch cavity models, impedance tables, aperture coupling and patterns.
#include <gtest/gtest.h>

#include <cmath>

#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"
#include "microstrip/patch_steps.h"

using namespace miran::numeric;
using namespace miran::microstrip;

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
    EXPECT_TRUE(edge.status.ok());
    const patch_cavity quarter = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.0075f);
    const patch_cavity centre = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.015f);
    EXPECT_NEAR(quarter.r_ohm / edge.r_ohm, 0.5f, 1e-4f);  // cos^2 of 45 degrees
    EXPECT_LT(centre.r_ohm, 1e-6f);
    EXPECT_EQ(centre.q, edge.q);  // Q is the patch's, not the probe's
    EXPECT_TRUE(centre.status.ok());
}

TEST(ProbeTable, ResonanceSitsInTheFourthRow) {
    const patch_cavity p = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    const probe_table t = probe_impedance_table(p, p.fr_hz / 1e9f);
    ASSERT_TRUE(t.status.ok());
    const impedance_row* rows = t.rows;
    EXPECT_NEAR(rows[4].re_ohm, p.r_ohm, 1e-3f * p.r_ohm);
    for (int k = 1; k <= 7; ++k)
        EXPECT_LE(rows[k].re_ohm, rows[4].re_ohm) << "row " << k;
    // Rows are fr / (3 Q) apart.
    EXPECT_NEAR(rows[5].freq_ghz - rows[4].freq_ghz, p.fr_hz / (3 * p.q) / 1e9f, 1e-4f);
    // The reactance falls through resonance (parallel circuit above its resonance is capacitive).
    EXPECT_GT(rows[3].im_ohm, rows[5].im_ohm);
    EXPECT_NEAR(p.bandwidth_percent, 70.7f / p.q, 1e-6f);
}

TEST(ProbeTable, CentreFrequencyMustKeepEveryRowPositive) {
    const patch_cavity p = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    const float three_steps_ghz = 3 * probe_table_step_hz(p) / 1e9f;
    EXPECT_TRUE(probe_table_check(p, p.fr_hz / 1e9f).ok());
    EXPECT_TRUE(probe_table_check(p, three_steps_ghz * 1.01f).ok());
    for (float bad : {three_steps_ghz * 0.99f, 0.0f, -1.0f, std::nanf(""), INFINITY}) {
        EXPECT_EQ(probe_table_check(p, bad).input, "centre_freq_ghz") << bad;
        EXPECT_FALSE(probe_impedance_table(p, bad).status.ok()) << bad;
    }
}

TEST(CircPatch, CentreProbeLeavesOnlyTheProbeReactance) {
    const patch_cavity edge = circ_patch_cavity(0.02f, 2.55f, 0.0016f, 0.02f);
    const patch_cavity centre = circ_patch_cavity(0.02f, 2.55f, 0.0016f, 0);
    // fr = 1.841 c / (2 pi ae sqrt(er)) with ae a little above a: just under 2.75 GHz for 2 cm on 2.55.
    EXPECT_LT(edge.fr_hz, 2.75e9f);
    EXPECT_GT(edge.fr_hz, 2.5e9f);
    EXPECT_GT(edge.r_ohm, 50.0f);
    EXPECT_EQ(centre.r_ohm, 0.0f);
    const probe_table t = probe_impedance_table(centre, centre.fr_hz / 1e9f);
    ASSERT_TRUE(t.status.ok());
    const impedance_row* rows = t.rows;
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(rows[k].re_ohm, 0.0f);
        EXPECT_GT(rows[k].im_ohm, 0.0f);  // the probe is inductive
    }
}

TEST(CavityModels, RefusalsNameTheEntry) {
    const struct {
        const char* name;
        patch_cavity model;
        const char* input;
    } cases[] = {
        {"zero length", rect_patch_cavity(0, 0.04f, 2.2f, 0.00158f, 0), "length_cm"},
        {"NaN width", rect_patch_cavity(0.03f, std::nanf(""), 2.2f, 0.00158f, 0), "width_cm"},
        {"permittivity below 1", rect_patch_cavity(0.03f, 0.04f, 0.5f, 0.00158f, 0), "eps_r"},
        {"infinite thickness", rect_patch_cavity(0.03f, 0.04f, 2.2f, INFINITY, 0), "height_cm"},
        {"probe beyond the patch", rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.031f), "probe_cm"},
        {"probe before the edge", rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, -0.001f), "probe_cm"},
        {"zero radius", circ_patch_cavity(0, 2.2f, 0.00158f, 0), "radius_cm"},
        // The listed case: a dielectric of 0.1 under a radius of 1E39 cm (the entry field's 3.4E38).
        {"dielectric of 0.1", circ_patch_cavity(3.4e36f, 0.1f, 0.00158f, 3.4e36f), "eps_r"},
        {"circular probe beyond the rim", circ_patch_cavity(0.02f, 2.2f, 0.00158f, 0.021f), "probe_cm"},
        // A substrate much thicker than the patch leaves the effective radius undefined.
        {"thick substrate", circ_patch_cavity(0.001f, 1.0f, 0.5f, 0), "height_cm"},
        // A radius of 1E30 m resonates at 6E-23 Hz, where the copper skin depth is 9E9 m:
        // Qcu = h / skin depth is far below 1 and the bandwidth came out near 4E14 %.
        {"thinner than the skin depth", circ_patch_cavity(1e30f, 2.2f, 0.00158f, 0), "height_cm"},
        // At 3.4E36 m the radiation Q overflows.
        {"radius of 3.4E36 m", circ_patch_cavity(3.4e36f, 2.2f, 0.00158f, 0), "radius_cm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.model.status.kind, outcome::refused) << c.name;
        EXPECT_EQ(c.model.status.input, c.input) << c.name << ": " << c.model.status.reason;
        EXPECT_FALSE(probe_table_check(c.model, 3).ok()) << c.name << ": the table refuses a refused model";
    }
    // The edges of the patch are on it.
    EXPECT_TRUE(rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.03f).status.ok());
    EXPECT_TRUE(circ_patch_cavity(0.02f, 2.2f, 0.00158f, 0.02f).status.ok());
    EXPECT_TRUE(circ_patch_cavity(0.02f, 1.0f, 0.00158f, 0.01f).status.ok());
}

TEST(PatchPatterns, BoresightAndSymmetry) {
    for (patch_geometry g : {patch_geometry{patch_shape::rectangular, 0.03f, 0.04f, 0},
                             patch_geometry{patch_shape::circular, 0, 0, 0.02f}}) {
        patch_pattern_store s;
        int calls = 0, last = 0;
        ASSERT_TRUE(patch_pattern_cuts(g, 3.2f, s, [&](int step) {
                        ++calls;
                        last = step;
                    }).ok());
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
    const patch_directivity small = patch_directivity_db({patch_shape::rectangular, 0.03f, 0.04f, 0}, 3.2f);
    ASSERT_TRUE(small.status.ok());
    const float small_db = small.db;
    // A single half-wave patch: 6 to 8 dB.
    EXPECT_GT(small_db, 6.0f);
    EXPECT_LT(small_db, 8.0f);
    // A patch three wavelengths wide narrows the H-plane beam to past 10 dB.
    EXPECT_GT(patch_directivity_db({patch_shape::rectangular, 0.03f, 0.28f, 0}, 3.2f).db, 10.0f);
}

aperture_patch_inputs aperture_example() {
    // 2 x 1.5 cm patch on er 2.55, resonating near 4.7 GHz.
    return {2.55f, 0.0016f, 0.02f, 0.015f, 2.55f, 0.0016f, 0.011f, 0.001f, 0.0044f, 0.004f};
}

TEST(ApertureCoupled, PatchAboveThreeGigahertzKeepsItsResistance) {
    const aperture_patch_inputs in = aperture_example();
    const aperture_patch_static s = aperture_patch_statics(in);
    ASSERT_TRUE(s.status.ok());
    EXPECT_NEAR(s.fr_hz, 3e8f / (2 * 0.02f * std::sqrt(2.55f)), 1e3f);
    EXPECT_NEAR(s.preset_centre_ghz, (1 - 5 / s.q) * s.fr_hz / 1e9f, 1e-5f);
    const aperture_table t = aperture_impedance_table(in, s, s.preset_centre_ghz);
    ASSERT_TRUE(t.status.ok());
    const aperture_row* rows = t.rows;
    EXPECT_NEAR(rows[3].freq_ghz, s.preset_centre_ghz, 1e-5f);
    for (int k = 1; k <= 5; ++k) {
        ASSERT_TRUE(rows[k].in_range) << "row " << k;
        // Squaring w wr in single precision would zero these.
        EXPECT_GT(rows[k].re_ohm, 1.0f) << "row " << k;
        EXPECT_GT(rows[k].g_dominant, 0.0f) << "row " << k;
    }
    ASSERT_TRUE(t.has_front_to_back);
    EXPECT_GT(t.front_to_back_db, 0.0f);
}

TEST(ApertureCoupled, APatchTooNarrowForItsFieldIsRefusedNotIntegratedAsIsotropic) {
    // 1E-6 cm wide: k W = 5E-7 at resonance, below what the patch field resolves. The field's
    // refusal left both components at 1 and the radiation integral became an isotropic one.
    aperture_patch_inputs in = aperture_example();
    in.width_m = 1e-8f;
    const aperture_patch_static s = aperture_patch_statics(in);
    EXPECT_EQ(s.status.kind, outcome::refused);
    EXPECT_EQ(s.status.input, "width_cm") << s.status.reason;
    in.width_m = 1e-6f;  // k W = 5E-5: resolved
    EXPECT_TRUE(aperture_patch_statics(in).status.ok());
}

TEST(PatchPatterns, TheElementFieldsRefusalIsPassedOn) {
    patch_geometry g;
    g.length_m = 0.03f;
    g.width_m = 0.04f;
    float et = 0, ep = 0;
    EXPECT_TRUE(patch_field(g, 66.8f, 0, 1, 0, 1, et, ep).ok());
    EXPECT_EQ(patch_field(g, NAN, 0, 1, 0, 1, et, ep).input, "freq_ghz");
    EXPECT_EQ(et, 1.0f);
    EXPECT_EQ(patch_field(g, 66.8f, 2, 1, 0, 1, et, ep).input, "direction");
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
    const aperture_table t = aperture_impedance_table(in, s, 20);
    ASSERT_TRUE(t.status.ok()) << "out of range is a row state, not a refusal";
    EXPECT_FALSE(t.rows[3].in_range);
    EXPECT_FALSE(t.has_front_to_back);
    EXPECT_EQ(aperture_table_check(s, 2 * s.step_hz / 1e9f * 0.99f).input, "centre_freq_ghz");
    EXPECT_TRUE(aperture_table_check(s, s.preset_centre_ghz).ok());
}

}  // namespace

namespace {

TEST(PatchPatterns, FrequencyMustKeepThePatchWithinTenWavelengths) {
    // 3 x 4 cm: 10 wavelengths across its width at 75 GHz. The listed cases: 1E4 GHz gave a
    // negative directivity, 1E15 GHz "%NaN".
    const patch_geometry rect{patch_shape::rectangular, 0.03f, 0.04f, 0};
    const patch_geometry circ{patch_shape::circular, 0, 0, 0.02f};
    const struct {
        patch_geometry g;
        float freq_ghz;
        const char* input;  // nullptr: computed
    } cases[] = {
        {rect, 3.2f, nullptr},
        {rect, 74, nullptr},
        {rect, 76, "centre_freq_ghz"},
        {rect, 1e4f, "centre_freq_ghz"},
        {rect, 1e15f, "centre_freq_ghz"},
        {rect, 0, "centre_freq_ghz"},
        {rect, std::nanf(""), "centre_freq_ghz"},
        {rect, 1e-6f, "centre_freq_ghz"},  // 1E-7 wavelengths: (pi / k L)^2 would overflow
        {circ, 74, nullptr},
        {circ, 76, "centre_freq_ghz"},
        {circ, 1e15f, "centre_freq_ghz"},
        {{patch_shape::rectangular, 0, 0.04f, 0}, 3, "length_cm"},
        {{patch_shape::rectangular, 0.03f, INFINITY, 0}, 3, "width_cm"},
        {{patch_shape::circular, 0, 0, -1}, 3, "radius_cm"},
    };
    for (const auto& c : cases) {
        const engine_status s = patch_pattern_check(c.g, c.freq_ghz);
        const patch_directivity d = patch_directivity_db(c.g, c.freq_ghz);
        patch_pattern_store store;
        store.e_plane_db[91] = 5;
        const engine_status cuts = patch_pattern_cuts(c.g, c.freq_ghz, store);
        if (!c.input) {
            EXPECT_TRUE(s.ok() && d.status.ok() && cuts.ok()) << c.freq_ghz << ": " << s.reason;
            EXPECT_TRUE(std::isfinite(d.db) && d.db > 0) << c.freq_ghz;
            continue;
        }
        EXPECT_EQ(s.input, c.input) << c.freq_ghz;
        EXPECT_EQ(d.status.input, c.input) << c.freq_ghz;
        EXPECT_EQ(cuts.input, c.input) << c.freq_ghz;
        EXPECT_EQ(store.e_plane_db[91], 5) << "a refused cut leaves the store as it was";
    }
}

TEST(PatchPatterns, DirectivityHoldsAtTheWidestAcceptedPatch) {
    // At 9.9 wavelengths the 24-interval rule is still within 0.25 dB of a fine integration
    // (independent double-precision Simpson with 240 intervals, rectangular, and 160 with
    // exact Bessel functions, circular: 20.641 and 18.396 dB).
    const float freq_ghz = 3;  // lambda = 10 cm
    const patch_directivity rect = patch_directivity_db({patch_shape::rectangular, 0.05f, 0.99f, 0}, freq_ghz);
    const patch_directivity circ = patch_directivity_db({patch_shape::circular, 0, 0, 0.495f}, freq_ghz);
    ASSERT_TRUE(rect.status.ok() && circ.status.ok());
    EXPECT_NEAR(rect.db, 20.641f, 0.25f);
    EXPECT_NEAR(circ.db, 18.396f, 0.25f);
}

}  // namespace

namespace {

TEST(CircPatch, EveryLossObeysTheParallelResonatorRatio) {
    // In a parallel RLC each loss has R / Q = 1 / (w C): conductor and dielectric must match
    // radiation. On substrates thin enough that the effective radius is the radius (within
    // 0.1 %), the ratios agree within the 0.3 % of the rounded coefficients; a conductor
    // constant for 1E7 S/m against Qcu's copper was off by sqrt(5.8) = 2.41.
    const struct {
        float radius_m, er, h_m;
    } cases[] = {{0.0165f, 4.4f, 1e-5f}, {0.02f, 2.2f, 1e-5f}, {0.005f, 10.2f, 2e-6f}};
    for (const auto& c : cases) {
        const patch_cavity p = circ_patch_cavity(c.radius_m, c.er, c.h_m, c.radius_m);
        ASSERT_TRUE(p.status.ok()) << c.radius_m << ": " << p.status.reason;
        const double radiation = p.r_radiation_ohm / p.q_radiation;
        EXPECT_NEAR(p.r_conductor_ohm / p.q_conductor / radiation, 1.0, 0.005) << c.radius_m;
        EXPECT_NEAR(p.r_dielectric_ohm / p.q_dielectric / radiation, 1.0, 0.005) << c.radius_m;
    }
}

}  // namespace

namespace {

// The impedance at any frequency against the rows of the table it leaves as it is.
TEST(PatchImpedance, AtEveryTableRowsFrequencyItIsThatRow) {
    const patch_cavity probe_fed[] = {rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0.005f),
                                      circ_patch_cavity(0.02f, 2.2f, 0.00158f, 0.01f)};
    for (const patch_cavity& p : probe_fed) {
        const probe_table t = probe_impedance_table(p, p.fr_hz / 1e9f * 1.01f);
        ASSERT_TRUE(t.status.ok());
        for (int k = 1; k <= 7; ++k) {
            const patch_impedance z = probe_impedance(p, t.rows[k].freq_ghz);
            ASSERT_TRUE(z.status.ok()) << z.status.reason;
            // A float's own rounding of the row frequency apart: far within the printed 0.1 ohm.
            EXPECT_NEAR(z.re_ohm, t.rows[k].re_ohm, 2e-3f) << k;
            EXPECT_NEAR(z.im_ohm, t.rows[k].im_ohm, 2e-3f) << k;
        }
    }
    const aperture_patch_inputs in = aperture_example();
    const aperture_patch_static s = aperture_patch_statics(in);
    const aperture_table t = aperture_impedance_table(in, s, s.preset_centre_ghz);
    ASSERT_TRUE(t.status.ok());
    for (int k = 1; k <= 5; ++k) {
        ASSERT_TRUE(t.rows[k].in_range) << k;
        const patch_impedance z = aperture_impedance(in, s, t.rows[k].freq_ghz);
        ASSERT_TRUE(z.status.ok()) << z.status.reason;
        EXPECT_NEAR(z.re_ohm, t.rows[k].re_ohm, 2e-3f + 1e-5f * std::fabs(t.rows[k].re_ohm)) << k;
        EXPECT_NEAR(z.im_ohm, t.rows[k].im_ohm, 2e-3f + 1e-5f * std::fabs(t.rows[k].im_ohm)) << k;
    }
}

TEST(PatchImpedance, TheResistanceOfTheParallelResonanceHalvesAtItsBandEdges) {
    // G = 1/R (1 + Q^2 v^2), v = f/fr - fr/f: R at fr, R/2 where Q v = +-1, that is at
    // f = fr (sqrt(1 + 1/(4 Q^2)) +- 1/(2 Q)).
    for (const patch_cavity& p :
         {rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0), circ_patch_cavity(0.02f, 2.55f, 0.0016f, 0.02f)}) {
        const double fr_ghz = p.fr_hz / 1e9, q = p.q;
        const double root = std::sqrt(1 + 1 / (4 * q * q)), half = 1 / (2 * q);
        EXPECT_NEAR(probe_impedance(p, static_cast<float>(fr_ghz)).re_ohm, p.r_ohm, 1e-4 * p.r_ohm);
        for (double edge : {root - half, root + half})
            EXPECT_NEAR(probe_impedance(p, static_cast<float>(fr_ghz * edge)).re_ohm, p.r_ohm / 2, 1e-3 * p.r_ohm)
                << edge;
    }
}

TEST(PatchImpedance, FrequenciesItCannotTakeAreRefusedAsFreqGhz) {
    const patch_cavity p = rect_patch_cavity(0.03f, 0.04f, 2.2f, 0.00158f, 0);
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY, 1e30f})
        EXPECT_EQ(probe_impedance(p, bad).status.input, "freq_ghz") << bad;
    const aperture_patch_inputs in = aperture_example();
    const aperture_patch_static s = aperture_patch_statics(in);
    // 20 GHz: the higher-mode sum has no real value (a table row out of range).
    for (float bad : {0.0f, -2.0f, std::nanf(""), 20.0f, 1e30f})
        EXPECT_EQ(aperture_impedance(in, s, bad).status.input, "freq_ghz") << bad;
}

}  // namespace
