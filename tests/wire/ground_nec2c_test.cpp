// Horizontal wire antennas over a perfect ground against nec2c (GN 1, Debian's NEC-2,
// installed by scripts/setup.sh; skipped without it). nec2c's frequency is scaled by
// 299.8 / 300 so that both see the same wavelength (the kernel's c is 3E8 m/s). Its
// gains are printed to 0.01 dB, so its take-off angle is the middle of the run of
// elevations within 0.005 dB of its largest gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "nec2c_run.h"
#include "wire/wire_solutions.h"

using namespace miran::wire;

namespace {

struct peak {
    double elevation_deg = 0, gain_dbi = -999;
};
peak takeoff_of(const std::vector<double>& el, const std::vector<double>& g) {
    peak p;
    for (double v : g)
        p.gain_dbi = std::max(p.gain_dbi, v);
    double lo = 1e9, hi = -1e9;
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i] >= p.gain_dbi - 0.005) {
            lo = std::min(lo, el[i]);
            hi = std::max(hi, el[i]);
        }
    p.elevation_deg = (lo + hi) / 2;
    return p;
}

// nec2c's gain at the elevation nearest el_deg (its cuts run from the zenith down).
double nec_gain_at(const nec_result& r, double el_deg) {
    const auto i = static_cast<size_t>(std::lround((90 - el_deg) * 10));
    return i < r.gain_dbi.size() ? r.gain_dbi[i] : -999;
}

// A 0.48 wavelength dipole of radius 1 mm at 300 MHz, h above the ground: 41 segments,
// the cut normal to the wire from elevation 0 to 90 in steps of 0.1 degree.
nec_result nec2c_dipole(double h_m, const std::string& load = "") {
    std::ostringstream d;
    d << "CM horizontal dipole over ground\nCE\nGW 1 41 -0.24 0 " << h_m << " 0.24 0 " << h_m << " 0.001\n"
      << "GE 1\nGN 1\n"
      << load << "EX 0 1 21 0 1 0\nFR 0 1 0 0 299.8 0\nRP 0 901 1 1000 0 90 0.1 0\nEN\n";
    return run_nec2c(d.str());
}

}  // namespace

// From 0.1 to 1 wavelength the resistance swings about its free-space value as the
// image's mutual impedance turns (nec2c: 23 ohm at 0.1, 101 at 0.3, 59 at 0.6). The
// tolerances are those of the free-space dipole rows of docs/validation.md at 15 modes
// (resistance 1 %, here 2.5 % since the low heights take the most from the feed model;
// reactance 8 %, here 6 ohm as it crosses zero), gain 0.05 dB.
TEST(GroundAgainstNec2c, HorizontalDipoleFromATenthToOneWavelength) {
    if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
    for (const double h : {0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 1.0}) {
        const nec_result nec = nec2c_dipole(h);
        ASSERT_FALSE(nec.gain_dbi.empty()) << "no pattern read from nec2c";
        dipole_input in;
        in.freq_ghz = 0.3f;
        in.length_cm = 48;
        in.radius_cm = 0.1f;
        in.modes = 15;
        in.generator_mode = 8;
        in.env = {true, static_cast<float>(h * 100), 0};
        const dipole_result r = solve_dipole(in);
        ASSERT_TRUE(r.status.ok()) << h;
        EXPECT_NEAR(r.input_ohm.re, nec.z.real(), 0.025 * nec.z.real()) << h;
        EXPECT_NEAR(r.input_ohm.im, nec.z.imag(), 6) << h;
        const peak p = takeoff_of(nec.elevation_deg, nec.gain_dbi);
        EXPECT_NEAR(r.elevation.peak_gain_dbi, p.gain_dbi, 0.05) << h;
        // Where the lobe is flat nec2c's 0.01 dB rounding leaves its peak a degree wide:
        // the take-off must lie on it.
        EXPECT_GE(nec_gain_at(nec, r.elevation.takeoff_deg), p.gain_dbi - 0.02) << h;
        for (int el = 5; el <= 85; el += 20)
            EXPECT_NEAR(r.elevation.gain_dbi[static_cast<size_t>(el)], nec_gain_at(nec, el), 0.1) << h << " at " << el;
    }
}

// The three-element worked Yagi (reflector 15.5, fed 14.5, director 13.5 cm, 6 cm apart,
// radius 1 mm) half a wavelength up at 1 GHz, 21 segments an element: the free-space
// rows' tolerances (resistance 6 %, reactance 25 ohm, gain 0.5 dB, front-to-back 3 dB),
// the take-off angle within a degree.
TEST(GroundAgainstNec2c, ThreeElementYagiHalfAWavelengthUp) {
    if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
    const double lengths[] = {0.155, 0.145, 0.135}, x[] = {0, 0.06, 0.12};
    std::ostringstream d;
    d << "CM Yagi over ground\nCE\n";
    for (int i = 0; i < 3; ++i)
        d << "GW " << i + 1 << " 21 " << x[i] << " " << -lengths[i] / 2 << " 0.15 " << x[i] << " " << lengths[i] / 2
          << " 0.15 0.001\n";
    d << "GE 1\nGN 1\nEX 0 2 11 0 1 0\nFR 0 1 0 0 999.3333333 0\n"
      << "RP 0 901 1 1000 0 0 0.1 0\nRP 0 901 1 1000 0 180 0.1 0\nEN\n";
    const nec_result nec = run_nec2c(d.str());
    ASSERT_EQ(nec.back_gain_dbi.size(), nec.gain_dbi.size());
    const peak p = takeoff_of(nec.elevation_deg, nec.gain_dbi);
    yagi_input y;
    y.freq_ghz = 1;
    y.directors = 1;
    y.radius_cm = 0.1f;
    y.modes = 11;
    y.lengths_cm = {0, 15.5f, 14.5f, 13.5f};
    y.spacings_cm = {0, 6, 6};
    y.env = {true, 15, 0};
    const yagi_result r = solve_yagi_array(y, {});
    ASSERT_TRUE(r.status.ok());
    EXPECT_NEAR(r.input_ohm.re, nec.z.real(), 0.06 * nec.z.real());
    EXPECT_NEAR(r.input_ohm.im, nec.z.imag(), 25);
    EXPECT_NEAR(r.forward_gain_db, p.gain_dbi, 0.5);
    EXPECT_NEAR(r.elevation.takeoff_deg, p.elevation_deg, 1.0);
    const auto at_peak = static_cast<size_t>(std::lround((90 - p.elevation_deg) * 10));
    EXPECT_NEAR(r.front_to_back_db, p.gain_dbi - nec.back_gain_dbi[at_peak], 3.0);
}

// The copper dipole's efficiency beside nec2c's wire conductivity (LD 5), which takes
// the same round-wire internal impedance: the loss within 3 %.
TEST(GroundAgainstNec2c, CopperDipoleLossMatchesWireConductivity) {
    if (!have_nec2c()) GTEST_SKIP() << "nec2c is not installed";
    std::ostringstream d;
    const double half = 0.3 / 0.0035 / 4;
    d << "CM copper dipole\nCE\nGW 1 41 " << -half << " 0 0 " << half << " 0 0 0.001\nGE 0\n"
      << "LD 5 1 0 0 5.8E7\nEX 0 1 21 0 1 0\nFR 0 1 0 0 3.49766667 0\nXQ\nEN\n";
    const nec_result nec = run_nec2c(d.str());
    ASSERT_GT(nec.efficiency_percent, 90);
    dipole_input in;
    in.freq_ghz = 0.0035f;
    in.length_cm = static_cast<float>(half * 200);
    in.radius_cm = 0.1f;
    in.modes = 15;
    in.generator_mode = 8;
    in.env.conductivity_s_per_m = 5.8e7f;
    const dipole_result r = solve_dipole(in);
    ASSERT_TRUE(r.status.ok());
    EXPECT_NEAR(100 - r.efficiency_percent, 100 - nec.efficiency_percent, 0.03 * (100 - nec.efficiency_percent));
}
