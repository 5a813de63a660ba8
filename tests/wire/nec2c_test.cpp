// The moment method against nec2c (Debian's NEC-2 in C, installed by
// scripts/setup.sh for the test build): the same thin dipoles, 31 segments,
// centre-fed by 1 V. The two methods differ in basis and feed model, so the
// resistance is compared closely and the reactance loosely.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "wire/wire_solutions.h"

using namespace miran::wire;

namespace {

struct impedance {
    double re = 0, im = 0;
};

// Runs nec2c on a 15 cm dipole of radius 0.1 mm at freq_mhz; the impedance of
// the "ANTENNA INPUT PARAMETERS" line.
impedance nec2c_dipole(double freq_mhz) {
    const auto dir = std::filesystem::temp_directory_path() / ("miran-nec2c-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto deck = dir / "dipole.nec", out = dir / "dipole.out";
    std::ofstream(deck) << "CM 15 cm dipole, radius 0.1 mm, 31 segments, centre feed\n"
                        << "CE\n"
                        << "GW 1 31 0 0 -0.075 0 0 0.075 0.0001\n"
                        << "GE 0\n"
                        << "EX 0 1 16 0 1 0\n"
                        << "FR 0 1 0 0 " << freq_mhz << " 0\n"
                        << "XQ\n"
                        << "EN\n";
    const std::string cmd = "nec2c -i " + deck.string() + " -o " + out.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "nec2c is missing: scripts/setup.sh installs it for the test build";
    std::ifstream in(out);
    std::string line;
    impedance z;
    while (std::getline(in, line))
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            // Two header lines, then the source.
            for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {}
            // TAG SEG V_re V_im I_re I_im Z_re Z_im ...
            std::istringstream fields(line);
            double tag = 0, seg = 0, v_re = 0, v_im = 0, i_re = 0, i_im = 0;
            fields >> tag >> seg >> v_re >> v_im >> i_re >> i_im >> z.re >> z.im;
            break;
        }
    std::filesystem::remove_all(dir);
    return z;
}

dipole_result miran_dipole(float freq_ghz) {
    dipole_input in;
    in.freq_ghz = freq_ghz;
    in.length_cm = 15;
    in.radius_cm = 0.01f;
    in.modes = 31;
    in.generator_mode = 16;
    return solve_dipole(in);
}

}  // namespace

TEST(AgainstNec2c, ThirtyOneModeHalfWaveDipoleIsCloserThanSinglePrecision) {
    const impedance nec = nec2c_dipole(1000);
    ASSERT_GT(nec.re, 70) << "no impedance read from nec2c";
    const dipole_result r = miran_dipole(1);
    ASSERT_TRUE(r.status.ok());
    // The single-precision kernel gave 81.64 + j 45.97 here.
    const double single_re = 81.64;
    EXPECT_LT(std::fabs(r.input_ohm.re - nec.re), std::fabs(single_re - nec.re))
        << r.input_ohm.re << " against nec2c " << nec.re;
    EXPECT_NEAR(r.input_ohm.re, nec.re, 0.005 * nec.re);
    EXPECT_NEAR(r.input_ohm.im, nec.im, 0.06 * nec.im);
}

TEST(AgainstNec2c, ShortDipoleAgreesWithinTheMethodsDifference) {
    // 0.15 wavelength: nec2c gives about 4.49 - j 1328 ohms.
    const impedance nec = nec2c_dipole(300);
    ASSERT_LT(nec.im, -1000) << "no impedance read from nec2c";
    const dipole_result r = miran_dipole(0.3f);
    ASSERT_TRUE(r.status.ok());
    EXPECT_NEAR(r.input_ohm.re, nec.re, 0.08 * nec.re);
    EXPECT_NEAR(r.input_ohm.im, nec.im, 0.04 * std::fabs(nec.im));
}
