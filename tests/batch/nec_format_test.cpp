// --format nec and snp from the command line: the deck of a swept frequency, written where
// asked, and the requests that have no one geometry or no ports refused.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

using batch_test::run;

namespace {

// Runs the command line as a user would: one test reads the deck it writes to the file named by
// --out, the other checks that unfit requests end with status 2, a telling message and nothing on
// standard output.
const std::string dipole = "dipole length_cm=15 radius_cm=0.01 modes=31 ";

TEST(BatchNecFormat, SweptFrequencyIsOneFrCard) {
    const auto r = run(dipole + "--sweep freq_ghz=0.9:1.1:0.1 --format nec --out d.nec");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string deck = batch_test::slurp(r.dir / "d.nec");
    // The deck is in metres: 15 cm centred on the origin ends at -0.075 and 0.075, and the 0.01 cm
    // radius is 0.0001.
    EXPECT_NE(deck.find("GW 1 51 0 0 -0.075 0 0 0.075 0.0001\n"), std::string::npos) << deck;
    // Three points from 0.9 to 1.1 GHz, with start and step both scaled by 299.8/300: 900 becomes
    // 899.4 and 100 becomes 99.93333.
    EXPECT_NE(deck.find("FR 0 3 0 0 899.4 99.93333\n"), std::string::npos) << deck;
    EXPECT_EQ(deck.substr(deck.size() - 3), "EN\n");
}

TEST(BatchNecFormat, RequestsWithoutOneGeometryAreRefused) {
    struct bad {
        std::string args, says;
    };
    // Each message must contain its fragment, so a request refused for some other reason still
    // fails the test.
    const bad cases[] = {
        {"dipole radius_cm=0.01 freq_ghz=1 --sweep length_cm=14:16:1 --format nec", "--sweep"},
        {"dipole-rcs freq_ghz=1 length_cm=15 radius_cm=0.01 --format nec", "--format"},
        {"lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=0.5 --format nec", "analyse"},
        {dipole + "freq_ghz=1 --format nec --plot z.png", "--plot"},
        {dipole + "freq_ghz=1 ground=perfect --format nec", "height_cm"},
        {dipole + "freq_ghz=1 --format snp", "--format: snp: dipole has no impedance matrix"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

}  // namespace
