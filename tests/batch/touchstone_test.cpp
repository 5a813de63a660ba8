/*
 * Checks the text touchstone_s1p writes, first against the exact expected file and then by parsing
 * it back with read_touchstone_s1p. The second test holds that reader to hand-written input, so
 * the round trip rests on a parser tested by itself.
 */
#include "batch/touchstone.h"

#include <gtest/gtest.h>

#include "touchstone_reader.h"

using namespace miran::batch;

namespace {

TEST(Touchstone, WritesAOnePortFileInIncreasingFrequency) {
    // The points go in unsorted, and a newline inside a comment must become a space, or its second
    // half would be read as data.
    const std::string text = touchstone_s1p({"dipole length_cm=15", "two\nlines"}, 75,
                                            {{1.2, {0.1, -0.2}}, {0.8, {-0.5, 0.25}}, {1.0, {1.0 / 3, 0}}});
    EXPECT_EQ(text, "! dipole length_cm=15\n"
                    "! two lines\n"
                    "# GHZ S RI R 75\n"
                    "0.8 -0.5 0.25\n"
                    "1 0.3333333333333333 0\n"
                    "1.2 0.1 -0.2\n");
    const touchstone_data d = read_touchstone_s1p(text);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.z0_ohm, 75);
    ASSERT_EQ(d.freq_hz.size(), 3u);
    EXPECT_EQ(d.freq_hz[1], 1e9);
    EXPECT_EQ(d.s11[1], std::complex<double>(1.0 / 3, 0));
}

TEST(Touchstone, TheTestReaderFollowsTheFormatsDefaultsAndForms) {
    // No option line: GHz, magnitude and angle, 50 ohm. MHz and dB forms converted.
    const touchstone_data plain = read_touchstone_s1p("! c\n1.5 0.5 90 ! trailing\n");
    ASSERT_EQ(plain.s11.size(), 1u);
    EXPECT_EQ(plain.z0_ohm, 50);
    EXPECT_EQ(plain.freq_hz[0], 1.5e9);
    EXPECT_NEAR(plain.s11[0].imag(), 0.5, 1e-12);
    const touchstone_data db = read_touchstone_s1p("# mhz db s r 25\n100 -20 180\n");
    EXPECT_EQ(db.error, "");
    EXPECT_EQ(db.freq_hz[0], 1e8);
    // -20 dB is a magnitude of 10^(-20 / 20) = 0.1, and 180 degrees makes it negative.
    EXPECT_NEAR(db.s11[0].real(), -0.1, 1e-12);
    EXPECT_NE(read_touchstone_s1p("# GHZ Y RI R 50\n1 0 0\n").error, "");
}

}  // namespace
