// The designed LPDA solved with its feeder, against nec2c (Debian's NEC-2, installed by
// scripts/setup.sh) on the same dipoles joined by the same crossed 100-ohm line (TL
// cards with a negative impedance), driven at the shortest dipole. Each dipole is one
// wire of 2p + 1 segments in nec2c against p PWS modes here: a delta gap at a PWS
// terminal acts over about half a PWS segment, and the feed gap's capacitance is what
// the two differ most in on these thick dipoles (the extended kernel, EK, for nec2c's
// segments of under two radii).
#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>

#include "nec2c_run.h"
#include "wire/lpda.h"
#include "wire/lpda_moment.h"

using namespace miran::wire;

namespace {

struct nec_point {
    std::complex<double> z;
    double gain_forward_dbi = 0;
    double gain_backward_dbi = 0;
};

// nec2c on the design at freq_mhz: the source's impedance and the total gain along the
// array axis, forwards (phi 0, towards the shortest dipole) and backwards.
nec_point nec2c_lpda(const std::vector<lpda_dipole>& dipoles, int segments, double freq_mhz) {
    std::ostringstream d;
    d << "CM designed LPDA, crossed 100-ohm feeder\nCE\n";
    double x_m = 0;
    for (size_t i = 0; i < dipoles.size(); ++i) {
        x_m += dipoles[i].spacing_cm / 100.0;
        const double half = dipoles[i].length_cm / 200.0;
        d << "GW " << i + 1 << " " << segments << " " << x_m << " 0 " << -half << " " << x_m << " 0 " << half << " "
          << dipoles[i].radius_cm / 100.0 << "\n";
    }
    d << "GE 0\nEK\n";
    const int centre = (segments + 1) / 2;
    for (size_t i = 1; i < dipoles.size(); ++i)
        d << "TL " << i << " " << centre << " " << i + 1 << " " << centre << " -100 0 0 0 0 0\n";
    d << "EX 0 " << dipoles.size() << " " << centre << " 0 1 0\n"
      << "FR 0 1 0 0 " << freq_mhz << " 0\n"
      << "RP 0 1 2 1000 90 0 0 180\nEN\n";
    const nec_result r = run_nec2c(d.str());
    nec_point p;
    p.z = r.z;
    if (r.gain_dbi.size() == 2) {
        p.gain_forward_dbi = r.gain_dbi[0];
        p.gain_backward_dbi = r.gain_dbi[1];
    }
    return p;
}

std::vector<lpda_dipole> designed(float gain_db) {
    const lpda_design d = design_lpda({1, 2, gain_db, 0.5f});
    EXPECT_TRUE(d.status.ok());
    return d.dipoles;
}

}  // namespace

TEST(LpdaAgainstNec2c, ImpedanceAndGainAcrossTheBandOfBothDesigns) {
    // The worked example (8 dB: four dipoles) and the 12 dB design of the same band
    // (nineteen), 1 to 2 GHz, the largest radius 0.5 cm, 7 modes against 15 segments.
    // Stated tolerances: S11 on the 100-ohm feeder within 0.15 (the largest gap seen
    // at 0.02 GHz steps is 0.10), the band's mean resistance within 5 %, the forward
    // gain within 1 dB (0.5 dB seen) at every frequency.
    for (float gain_db : {8.0f, 12.0f}) {
        const std::vector<lpda_dipole> dipoles = designed(gain_db);
        ASSERT_EQ(dipoles.size(), gain_db == 8 ? 4u : 19u);
        double sum_r_miran = 0, sum_r_nec = 0;
        for (int step = 0; step <= 10; ++step) {
            const double f_ghz = 1 + 0.1 * step;
            lpda_analysis_input in;
            in.freq_ghz = static_cast<float>(f_ghz);
            in.feeder_ohm = 100;
            in.modes = 7;
            in.dipoles = dipoles;
            const lpda_analysis_result m = solve_lpda(in, {});
            ASSERT_TRUE(m.status.ok()) << m.status.reason;
            const nec_point n = nec2c_lpda(dipoles, 15, f_ghz * 1000);
            ASSERT_GT(n.z.real(), 1) << "no impedance read from nec2c";
            const std::complex<double> zm(m.input_ohm.re, m.input_ohm.im);
            const auto s11 = [](std::complex<double> z) { return (z - 100.0) / (z + 100.0); };
            const std::string at = std::to_string(gain_db) + " dB design at " + std::to_string(f_ghz) + " GHz";
            EXPECT_LT(std::abs(s11(zm) - s11(n.z)), 0.15) << at << ": " << zm << " against nec2c " << n.z;
            EXPECT_NEAR(m.forward_gain_db, n.gain_forward_dbi, 1.0) << at;
            sum_r_miran += zm.real();
            sum_r_nec += n.z.real();
        }
        EXPECT_NEAR(sum_r_miran, sum_r_nec, 0.05 * sum_r_nec) << gain_db << " dB design";
    }
}
