#include <gtest/gtest.h>

#include <cmath>

#include "lines/line_calculators.h"

using namespace miran::numeric;
using namespace miran::lines;

namespace {

// Surface resistance sqrt(pi f mu0 / sigma), in double.
double surface_resistance(double f_ghz, double sigma) { return std::sqrt(M_PI * f_ghz * 1e9 * 4e-7 * M_PI / sigma); }

TEST(Microstrip, DesignOf50OhmOnFr4IsAbout0306Cm) {
    // Textbook case: 50 ohm on eps_r 4.4, h = 1.6 mm gives w close to 3.06 mm.
    const microstrip_line d = microstrip_design(4.4f, 0.0016f, 50);
    EXPECT_NEAR(d.width_m * 100, 0.306, 0.0005);
}

TEST(Microstrip, DesignThenAnalysisGivesTheImpedanceBack) {
    // Design and analysis are separate curve fits; they agree to about 1 %.
    struct c {
        float eps_r, z0;
    };
    for (c k : {c{1, 50}, c{2.2f, 25}, c{2.2f, 100}, c{4.4f, 50}, c{4.4f, 120}, c{10, 20}, c{10, 75}}) {
        const microstrip_line d = microstrip_design(k.eps_r, 0.001f, k.z0);
        const microstrip_line a = microstrip_analysis(k.eps_r, 0.001f, d.width_m);
        EXPECT_NEAR(a.z0_ohm, k.z0, 0.01 * k.z0) << "eps_r " << k.eps_r << " Z0 " << k.z0;
        EXPECT_NEAR(a.eps_eff, d.eps_eff, 1e-6) << "eps_r " << k.eps_r << " Z0 " << k.z0;
    }
}

TEST(Microstrip, AirLineHasEpsEffOneAndSwitchesFormulaAtUnitRatio) {
    const float h = 0.001f;
    const microstrip_line at_one = microstrip_analysis(1, h, h);
    EXPECT_EQ(at_one.eps_eff, 1.0f);
    EXPECT_NEAR(at_one.z0_ohm, 60 * std::log(8.25), 1e-3);  // the ln form includes w/h = 1
    const microstrip_line past_one = microstrip_analysis(1, h, std::nextafter(h, 1.0f));
    EXPECT_NEAR(past_one.z0_ohm, 376.9911198 / (1 + 1.393 + 0.667 * std::log(2.444)), 1e-3);
}

TEST(Microstrip, DesignPastTheWideStripDomainUsesNarrowForm) {
    // Z0 sqrt(eps_r) >= 592.19 leaves the wide-strip logarithms undefined.
    for (float z0 : {300.0f, 592.19f, 800.0f}) {
        const microstrip_line d = microstrip_design(1, 0.001f, z0);
        ASSERT_TRUE(std::isfinite(d.width_m)) << z0;
        EXPECT_GT(d.u, 0) << z0;
        EXPECT_NEAR(microstrip_analysis(1, 0.001f, d.width_m).z0_ohm, z0, 0.02 * z0) << z0;
    }
}

TEST(Microstrip, LossesScaleAndVanishWithoutDielectric) {
    const microstrip_line l = microstrip_design(4.4f, 0.0016f, 50);
    const attenuation_db_per_m a1 = microstrip_attenuation(l, 4.4f, {10, 0.01f, 5.8e7f});
    const attenuation_db_per_m a2 = microstrip_attenuation(l, 4.4f, {10, 0.02f, 5.8e7f});
    ASSERT_TRUE(a1.status.ok() && a2.status.ok());
    EXPECT_NEAR(a2.dielectric, 2 * a1.dielectric, 1e-5);
    EXPECT_EQ(a2.conductor, a1.conductor);
    EXPECT_GT(a1.conductor, 0);
    const microstrip_line air = microstrip_analysis(1, 0.0016f, 0.005f);
    const attenuation_db_per_m a = microstrip_attenuation(air, 1, {10, 0.01f, 5.8e7f});
    EXPECT_EQ(a.dielectric, 0.0f);
    EXPECT_TRUE(std::isfinite(a.conductor));
}

// Wheeler's incremental-inductance rule, in double: alpha_c = Rs / (2 Z0 eta0) dZ0a/dn, every
// wall receding by dn (h + 2 dn, w - 2 dn, t - 2 dn), with Hammerstad and Jensen's Z0 in air
// (thickness folded into the width) and effective permittivity. dB per metre.
double incremental_inductance_loss(double eps_r, double h, double w, double t, double f_ghz, double sigma) {
    const double eta0 = 376.730313668;
    auto z0_air = [&](double w_m, double h_m, double t_m) {
        const double coth = 1 / std::tanh(std::sqrt(6.517 * w_m / h_m));
        const double u = (w_m + (t_m / M_PI) * std::log(1 + 4 * M_E / (t_m / h_m * coth * coth))) / h_m;
        const double f = 6 + (2 * M_PI - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
        return eta0 / (2 * M_PI) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
    };
    const double u = w / h;
    const double a = 1 + std::log((std::pow(u, 4) + std::pow(u / 52, 2)) / (std::pow(u, 4) + 0.432)) / 49 +
                     std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double b = 0.564 * std::pow((eps_r - 0.9) / (eps_r + 3), 0.053);
    const double eps_eff = (eps_r + 1) / 2 + (eps_r - 1) / 2 * std::pow(1 + 10 / u, -a * b);
    const double dn = 1e-9 * h;
    const double dz_dn = (z0_air(w - 2 * dn, h + 2 * dn, t - 2 * dn) - z0_air(w, h, t)) / dn;
    const double z0 = z0_air(w, h, t) / std::sqrt(eps_eff);
    return 8.686 * surface_resistance(f_ghz, sigma) * dz_dn / (2 * z0 * eta0);
}

TEST(Microstrip, ConductorLossStaysPositiveAndLevelsOffPastTheFitsRange) {
    // eps_r 2.2, h 1 mm, 10 GHz, copper. Up to w/h = 10 the loss is what it always was (the
    // values before the fit was held, to the float); beyond, the fit used to fall and turn
    // negative near w/h = 27 (-1.69 dB/m at 40). Wheeler's rule (35 um copper) gives about
    // 0.87 dB/m from w/h = 10 on; the formula reads 1.50 times that at w/h = 10 itself.
    const struct {
        float u;
        float before;  // dB/m, 0 where the old fit no longer held
    } cases[] = {{0.1f, 3.27805829f},
                 {0.3f, 1.8343513f},
                 {0.5f, 1.4581331f},
                 {0.7f, 1.31297219f},
                 {1, 1.20255232f},
                 {2, 1.11122608f},
                 {5, 1.19406986f},
                 {8, 1.27716672f},
                 {10, 1.30214417f},
                 {12, 0},
                 {20, 0},
                 {30, 0},
                 {40, 0},
                 {60, 0},
                 {100, 0}};
    const float h = 0.001f;
    float at_ten = 0;
    for (const auto& c : cases) {
        const microstrip_line l = microstrip_analysis(2.2f, h, c.u * h);
        const attenuation_db_per_m a = microstrip_attenuation(l, 2.2f, {10, 0.001f, 5.8e7f});
        ASSERT_TRUE(a.status.ok()) << c.u;
        EXPECT_GT(a.conductor, 0) << c.u;
        if (c.u <= 10) {
            EXPECT_EQ(a.conductor, c.before) << c.u;
        }
        if (c.u == 10) at_ten = a.conductor;
        if (c.u < 10) continue;
        const double wheeler = incremental_inductance_loss(2.2, h, c.u * h, 35e-6, 10, 5.8e7);
        EXPECT_NEAR(wheeler, 0.87, 0.02) << c.u;
        EXPECT_GE(a.conductor / wheeler, 1.45) << c.u;
        EXPECT_LE(a.conductor / wheeler, 1.65) << c.u;
        // Levelled off: within 10 % of its w/h = 10 value even at 100.
        EXPECT_NEAR(a.conductor, at_ten, 0.1 * at_ten) << c.u;
    }
}

TEST(Stripline, DesignThenAnalysisGivesTheImpedanceBack) {
    struct c {
        float eps_r, b_m, t_m, z0;
    };
    for (c k : {c{2.2f, 0.0032f, 0, 50}, c{2.2f, 0.0032f, 0.0001f, 50}, c{4, 0.002f, 0.0002f, 30},
                c{1, 0.01f, 0.0005f, 100}, c{10, 0.003f, 0, 70}}) {
        const stripline d = stripline_design(k.eps_r, k.b_m, k.t_m, k.z0);
        ASSERT_TRUE(d.status.ok());
        const stripline a = stripline_analysis(k.eps_r, k.b_m, d.width_m, d.thickness_m);
        EXPECT_NEAR(a.z0_ohm, k.z0, 0.02 * k.z0) << "eps_r " << k.eps_r << " Z0 " << k.z0;
    }
}

TEST(Stripline, ZeroThicknessStandsForAThousandthAndMatchesTheThinStripCase) {
    // Thin-strip textbook value: 50 ohm, b = 0.32 cm, eps_r 2.2 gives w about 0.266 cm.
    const stripline d = stripline_design(2.2f, 0.0032f, 0, 50);
    EXPECT_FLOAT_EQ(d.thickness_m, 0.0032f / 1000);
    EXPECT_NEAR(d.width_m * 100, 0.266, 0.005);
    const stripline a = stripline_analysis(2.2f, 0.0032f, 0.00266f, 0);
    EXPECT_FLOAT_EQ(a.thickness_m, 0.00266f / 1000);
    EXPECT_NEAR(a.z0_ohm, 50, 1);
    // TEM cut-off of the first higher mode: 15 / (b_cm sqrt(eps_r) (w/b + pi/4)).
    EXPECT_NEAR(a.cutoff_ghz, 15 / (0.32 * std::sqrt(2.2) * (0.266 / 0.32 + 0.785398)), 0.05);
}

TEST(Stripline, DesignRefusesAStripThatCannotBeFormed) {
    // A thick strip at high impedance: the width correction has no real value.
    EXPECT_EQ(stripline_design(1, 0.002f, 0.001f, 200).status.kind, outcome::unsolvable);
}

TEST(TemLines, LossesAgreeWithTheTextbookForms) {
    const loss_inputs lb{3, 0.001f, 5.8e7f};
    const double k = 2 * M_PI * 3e9 * std::sqrt(2.25) / 2.998e8;
    // Coaxial conductor loss Rs (1/a + 1/b) / (2 eta ln(b/a)).
    const float a = 0.0005f, b = 0.00175f;
    const two_conductor_line coax = coaxial_line(2.25f, a, b);
    EXPECT_NEAR(coax.z0_ohm, 60 * std::log(3.5) / 1.5, 1e-3);
    const double eta = 376.73 / 1.5;
    const double expect = 8.686 * surface_resistance(3, 5.8e7) * (1 / a + 1 / b) / (2 * eta * std::log(b / a));
    const attenuation_db_per_m ca = coaxial_attenuation(2.25f, a, b, coax.z0_ohm, lb);
    EXPECT_NEAR(ca.conductor, expect, 0.003 * expect);
    // Dielectric loss k tan_delta / 2 nepers per metre.
    EXPECT_NEAR(ca.dielectric, 8.686 * k * 0.001 / 2, 0.003 * 8.686 * k * 0.001 / 2);
    // Two-wire line: close to 276 log10(2D/d) for widely spaced wires.
    const two_conductor_line tw = two_wire_line(1, 0.001f, 0.05f);
    EXPECT_NEAR(tw.z0_ohm, 276 * std::log10(100.0), 0.002 * 552);
    const attenuation_db_per_m twa = two_wire_attenuation(1, 0.001f, 0.05f, tw.z0_ohm, lb);
    EXPECT_GT(twa.conductor, 0);
    const double k_air = 2 * M_PI * 3e9 / 2.998e8;
    EXPECT_NEAR(twa.dielectric, 8.686 * k_air * 0.001 / 2, 0.003 * 8.686 * k_air * 0.001 / 2);
}

TEST(Waveguide, StandardGuideModeTable) {
    const std::vector<waveguide_mode> m = waveguide_modes(0.02286f, 0.01016f, 1, 10).modes;
    ASSERT_EQ(m.size(), 5u);
    const int expected[5][2] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m[i].m, expected[i][0]);
        EXPECT_EQ(m[i].n, expected[i][1]);
    }
    EXPECT_NEAR(m[0].cutoff_ghz, 6.562, 0.0005);
    EXPECT_NEAR(m[1].cutoff_ghz, 13.123, 0.0005);
    EXPECT_NEAR(m[2].cutoff_ghz, 14.764, 0.0005);
    EXPECT_TRUE(m[0].propagates);
    EXPECT_NEAR(m[0].beta_rad_per_m, 158.05, 0.05);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(m[i].propagates) << i;
}

TEST(Waveguide, Te10LossMatchesTheFieldFormAndIsRefusedBelowCutoff) {
    const float a = 0.02286f, b = 0.01016f;
    const attenuation_db_per_m w = waveguide_te10_attenuation(a, b, 1, {10, 0, 5.8e7f});
    ASSERT_TRUE(w.status.ok());
    // alpha_c = Rs (2 b pi^2 + a^3 k^2) / (a^3 b beta k eta), nepers per metre.
    const double k = 2 * M_PI * 10 / 0.3, beta = std::sqrt(k * k - (M_PI / a) * (M_PI / a));
    const double expect = 8.68 * surface_resistance(10, 5.8e7) * (2 * b * M_PI * M_PI + a * a * a * k * k) /
                          (a * a * a * b * beta * k * 377);
    EXPECT_NEAR(w.conductor, expect, 1e-4 * expect);
    for (float f : {6.0f, 6.5f})
        EXPECT_EQ(waveguide_te10_attenuation(a, b, 1, {f, 0.001f, 5.8e7f}).status.kind, outcome::unsolvable) << f;
}

TEST(Conductors, MenuTable) {
    const std::vector<conductor>& t = conductor_table();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[1].name, " Copper");
    EXPECT_EQ(t[1].conductivity_s_per_m, 5.8e7f);
    EXPECT_EQ(t[5].name, " Aluminum");
    EXPECT_EQ(t[6].name, " Other  (user entry)");
}

}  // namespace
