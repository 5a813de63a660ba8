// Wire antennas over a perfect ground and with lossy wires, against closed forms:
// the image's mutual impedance (induced EMF, Carter's form), the ground factor's
// lobes, and the skin-effect loss of a sinusoidal current.
#include <gtest/gtest.h>

#include <cmath>

#include "wire/lpda.h"
#include "wire/lpda_moment.h"
#include "wire/wire_environment.h"
#include "wire/wire_solutions.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

// A half-wave dipole at 300 MHz (the kernel's wavelength 1 m), radius 1 mm.
dipole_input half_wave(float length_cm, int modes) {
    dipole_input in;
    in.freq_ghz = 0.3f;
    in.length_cm = length_cm;
    in.radius_cm = 0.1f;
    in.modes = modes;
    in.generator_mode = centre_mode(modes, centre_rounding::half_even);
    return in;
}

dipole_result over_ground(dipole_input in, float height_cm) {
    in.env.ground = true;
    in.env.height_cm = height_cm;
    return solve_dipole(in);
}

yagi_input worked_yagi(int modes) {
    yagi_input y;
    y.freq_ghz = 1;
    y.directors = 1;
    y.radius_cm = 0.1f;
    y.modes = modes;
    y.lengths_cm = {0, 15.5f, 14.5f, 13.5f};
    y.spacings_cm = {0, 6, 6};
    return y;
}

}  // namespace

// One mode carries one sinusoid on the dipole: the image then changes the input
// impedance by exactly minus the induced-EMF mutual impedance of two side-by-side
// half-wave dipoles 2h apart (scipy.special.sici in Carter's form): R swings about 73 ohm.
TEST(WireOverGround, OneModeDipoleLosesTheImagesInducedEmfMutualImpedance) {
    struct row {
        float height_cm;
        double r12, x12;
    };
    const row rows[] = {{10, 51.396658, -19.171822},
                        {25, -12.532077, -29.928641},
                        {50, 4.011631, 17.742029},
                        {75, -1.887311, -12.304357},
                        {100, 1.084216, 9.364456}};
    const dipole_result free = solve_dipole(half_wave(50, 1));
    ASSERT_TRUE(free.status.ok());
    for (const row& r : rows) {
        const dipole_result g = over_ground(half_wave(50, 1), r.height_cm);
        ASSERT_TRUE(g.status.ok()) << r.height_cm;
        // The kernel's 7-digit pi and Si/Ci fits against scipy's: about ten milliohms.
        EXPECT_NEAR(g.input_ohm.re, free.input_ohm.re - r.r12, 0.02) << r.height_cm;
        EXPECT_NEAR(g.input_ohm.im, free.input_ohm.im - r.x12, 0.02) << r.height_cm;
    }
}

// Normal to the wire the dipole's own pattern is flat, so the cut is the image's factor
// 2 sin(k h sin el): its lowest lobe at asin(lambda / 4h), the zenith below a quarter wave.
TEST(WireOverGround, TakeoffIsTheLowestLobeOfTheGroundFactor) {
    for (const float h : {30.0f, 50.0f, 60.0f, 100.0f}) {
        const dipole_result g = over_ground(half_wave(48, 15), h);
        ASSERT_TRUE(g.status.ok()) << h;
        const double expected = std::asin(100.0 / (4 * h)) * 180 / 3.14159265358979;
        EXPECT_NEAR(g.elevation.takeoff_deg, expected, 0.01) << h;
        EXPECT_DOUBLE_EQ(g.gain_db, g.elevation.peak_gain_dbi);
        ASSERT_EQ(g.elevation.elevation_deg.size(), static_cast<size_t>(elevation_points));
        EXPECT_EQ(g.elevation.level_db[0], -60);  // no field along a perfect ground
    }
    EXPECT_NEAR(over_ground(half_wave(48, 15), 20).elevation.takeoff_deg, 90, 1e-9);
}

// Far above the ground the impedance tends to free space's while a lobe's peak doubles
// the field: 6 dB above the free-space gain.
TEST(WireOverGround, HighAboveGroundTendsToFreeSpacePlusSixDecibels) {
    const dipole_result free = solve_dipole(half_wave(48, 15));
    const dipole_result high = over_ground(half_wave(48, 15), 2000);
    ASSERT_TRUE(free.status.ok() && high.status.ok());
    EXPECT_NEAR(high.input_ohm.re, free.input_ohm.re, 0.5);
    EXPECT_NEAR(high.gain_db, free.gain_db + 6.02, 0.05);
}

TEST(WireOverGround, HeightsAndMetalsOutsideTheDomainAreRefusedByName) {
    struct bad {
        bool ground;
        float height_cm, sigma;
        const char* input;
    };
    const bad cases[] = {{true, 0, 0, "height_cm"},
                         {true, -5, 0, "height_cm"},
                         {true, NAN, 0, "height_cm"},
                         {true, 0.1f, 0, "height_cm"},  // the radius: the wire lies in the ground
                         {false, 0, -1, "conductivity_s_per_m"},
                         {false, 0, INFINITY, "conductivity_s_per_m"}};
    for (const bad& c : cases) {
        dipole_input d = half_wave(48, 5);
        d.env = {c.ground, c.height_cm, c.sigma};
        const dipole_result r = solve_dipole(d);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.input << " " << c.height_cm;
        EXPECT_EQ(r.status.input, c.input);
        yagi_input y = worked_yagi(3);
        y.env = d.env;
        EXPECT_EQ(solve_yagi_array(y, {}).status.input, c.input);
    }
}

// Its image 2h away is a parallel wire: closer than 10 radii (h under 5) it is warned of as
// two close wires are, naming height_cm.
TEST(WireOverGround, AWireCloseToTheGroundIsWarnedOfLikeCloseWires) {
    auto ground_warnings = [](float height_cm) {
        dipole_input d = half_wave(48, 5);
        d.env = {true, height_cm, 0};
        const dipole_result r = solve_dipole(d);
        EXPECT_TRUE(r.status.ok()) << height_cm;
        int n = 0;
        for (const auto& w : r.warnings)
            if (w.code == "wire_spacing") {
                ++n;
                EXPECT_EQ(w.inputs.front(), "height_cm");
                EXPECT_NEAR(w.value, 2 * height_cm / 0.1, 1e-5);
            }
        return n;
    };
    EXPECT_EQ(ground_warnings(0.11f), 1);
    EXPECT_EQ(ground_warnings(0.45f), 1);
    EXPECT_EQ(ground_warnings(0.55f), 0);
}

// A copper half-wave dipole of radius 1 mm at 3.5 MHz: the loss resistance of a
// sinusoidal current, R' L / 2 at the feed, with R' = Rs / (2 pi a) + 1 / (4 pi a^2 sigma)
// (a round wire many skin depths thick), against the radiation resistance.
TEST(WireConductor, CopperDipoleEfficiencyFollowsItsSinusoidalLossResistance) {
    const double f = 3.5e6, sigma = 5.8e7, a = 1e-3, pi = 3.14159265358979;
    const double length = 0.3 / 0.0035 / 2;
    dipole_input in;
    in.freq_ghz = 0.0035f;
    in.length_cm = static_cast<float>(length * 100);
    in.radius_cm = 0.1f;
    in.modes = 15;
    in.generator_mode = 8;
    const dipole_result perfect = solve_dipole(in);
    ASSERT_TRUE(perfect.status.ok());
    EXPECT_EQ(perfect.efficiency_percent, 100);
    in.env.conductivity_s_per_m = static_cast<float>(sigma);
    const dipole_result copper = solve_dipole(in);
    ASSERT_TRUE(copper.status.ok());
    const double rs = std::sqrt(pi * f * 4e-7 * pi / sigma);
    const double r_loss = (rs / (2 * pi * a) + 1 / (4 * pi * a * a * sigma)) * length / 2;
    const double closed = 100 * perfect.input_ohm.re / (perfect.input_ohm.re + r_loss);
    EXPECT_NEAR(copper.efficiency_percent, closed, 0.02 * closed);
    // The loss itself: the thin wire's current is not quite a sinusoid, some 5 % more.
    const double loss = (1 - copper.efficiency_percent / 100) * copper.input_ohm.re;
    EXPECT_NEAR(loss, r_loss, 0.07 * r_loss);
    EXPECT_NEAR(copper.input_ohm.re - perfect.input_ohm.re, loss, 0.1 * loss);
    EXPECT_LT(copper.gain_db, perfect.gain_db);
}

// Far below a skin depth thick the internal impedance is the DC resistance; far above,
// the surface resistance over the circumference.
TEST(WireConductor, RoundWireImpedanceRunsFromDcToTheSkinEffect) {
    const double sigma = 5.8e7, pi = 3.14159265358979;
    const complex_d dc = round_wire_impedance_ohm_per_m(1e-5, 1e-6, sigma);
    EXPECT_NEAR(dc.re, 1 / (pi * 1e-10 * sigma), 1e-6 / (pi * 1e-10 * sigma));
    const double f_hz = 1e9;
    const complex_d skin = round_wire_impedance_ohm_per_m(1e-3, 1, sigma);
    const double rs = std::sqrt(pi * f_hz * 4e-7 * pi / sigma);
    EXPECT_NEAR(skin.re, rs / (2 * pi * 1e-3), 0.01 * rs / (2 * pi * 1e-3));
    EXPECT_NEAR(skin.im, skin.re, 0.01 * skin.re);
    // Either side of the series' reach (|k_c a| = 30) the two forms meet.
    const double delta = 1e-3 / (30 / std::sqrt(2.0));
    const double f_edge = 1 / (pi * 4e-7 * pi * sigma * delta * delta) / 1e9;
    const complex_d below = round_wire_impedance_ohm_per_m(1e-3, f_edge * (1 - 1e-9), sigma);
    const complex_d above = round_wire_impedance_ohm_per_m(1e-3, f_edge * (1 + 1e-9), sigma);
    EXPECT_NEAR(below.re, above.re, 1e-4 * above.re);
    EXPECT_NEAR(below.im, above.im, 1e-4 * above.im);
}

// Every analysis over ground and with lossy wires: a take-off angle and a gain there,
// an efficiency below 100 %, and none of it in free space with perfect wires.
TEST(WireOverGround, EveryArrayTakesTheGroundAndTheMetal) {
    const wire_environment env{true, 15, 5.8e7f};
    yagi_input y = worked_yagi(5);
    y.env = env;
    const yagi_result yr = solve_yagi_array(y, {});
    ASSERT_TRUE(yr.status.ok());
    EXPECT_GT(yr.elevation.takeoff_deg, 20);
    EXPECT_LT(yr.elevation.takeoff_deg, 30);
    EXPECT_DOUBLE_EQ(yr.forward_gain_db, yr.elevation.peak_gain_dbi);
    EXPECT_LT(yr.efficiency_percent, 100);
    EXPECT_GT(yr.efficiency_percent, 90);

    finite_array_input a;
    a.freq_ghz = 1;
    a.dipoles = 2;
    a.length_cm = 14.5f;
    a.radius_cm = 0.05f;
    a.modes = 5;
    a.table = {{}, {0, 0, {1, 0}}, {0, 15, {1, 0}}};
    a.env = {true, 7.5f, 5.8e7f};
    const finite_array_solution s = solve_finite_array(a, {});
    ASSERT_TRUE(s.status.ok());
    EXPECT_LT(s.efficiency_percent, 100);
    const elevation_result e = finite_array_elevation(s);
    ASSERT_TRUE(e.status.ok());
    // Two in-phase dipoles side by side a quarter wavelength up: straight up.
    EXPECT_NEAR(e.takeoff_deg, 90, 0.5);

    lpda_analysis_input l;
    l.freq_ghz = 1.5f;
    l.dipoles = design_lpda({1, 2, 8, 0.5f}).dipoles;
    l.env = {true, 10, 0};
    const lpda_analysis_result lr = solve_lpda(l, {});
    ASSERT_TRUE(lr.status.ok());
    EXPECT_GT(lr.elevation.takeoff_deg, 0);
    EXPECT_EQ(lr.efficiency_percent, 100);

    folded_dipole_input fd;
    fd.freq_ghz = 1;
    fd.length_cm = 15;
    fd.radius1_cm = fd.radius2_cm = 0.05f;
    fd.separation_cm = 0.5f;
    fd.modes = 5;
    fd.env = {true, 15, 0};
    const folded_dipole_result fr = solve_folded_dipole(fd);
    ASSERT_TRUE(fr.status.ok());
    EXPECT_NEAR(fr.elevation.takeoff_deg, 30, 0.1);
    fd.env.conductivity_s_per_m = 5.8e7f;
    EXPECT_EQ(solve_folded_dipole(fd).status.input, "conductor");
}
