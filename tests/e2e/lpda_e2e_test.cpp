// LPDA Design end to end: the worked band, the look-up corrections, refusals
// and the scrolling table of a long design.
#include "e2e_util.h"

namespace {

const std::string open_lpda = "<Enter><Down><Down><Down><Down><Enter>";

std::string design(const std::string& fl, const std::string& fu, const std::string& g, const std::string& r) {
    return fl + "<Enter>" + fu + "<Enter>" + g + "<Enter>" + r + "<Enter>";
}

TEST(LpdaE2e, WorkedBandGivesFourDipoles) {
    const auto r = e2e::run(open_lpda + design("1", "2", "8", ".5") + "<Snap>", {}, "lpda");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 13, 36, " 1         0.000       13.50       0.50")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 14, 36, " 2         3.753       10.56       0.35"));
    EXPECT_TRUE(e2e::has_text_at(s, 15, 36, " 3         2.935        8.26       0.28"));
    EXPECT_TRUE(e2e::has_text_at(s, 16, 36, " 4         2.295        6.46       0.22"));
    EXPECT_FALSE(e2e::has_text_at(s, 17, 36, " 5"));
    EXPECT_TRUE(e2e::has_text_at(s, 18, 10, "σ = 0.139"));
    EXPECT_TRUE(e2e::has_text_at(s, 19, 10, "τ = 0.782"));
    EXPECT_TRUE(e2e::has_text_at(s, 25, 30, "Esc to backup or quit"));
}

TEST(LpdaE2e, LookUpCorrectionsAndOneRowBand) {
    struct row {
        std::string gain, sigma, tau;
    };
    const row cases[] = {{"8.2", "σ = 0.142", ""}, {"8.3", "σ = 0.143", ""}, {"11.8", "σ = 0.178", "τ = 0.964"}};
    for (const row& c : cases) {
        const auto r = e2e::run(open_lpda + design("2", "1", c.gain, ".5") + "<Snap>", {}, "lpda-g");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 10, c.sigma)) << r.screen(0);
        if (!c.tau.empty()) {
            EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 10, c.tau));
        }
        // fu below fl: only the first dipole.
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 13, 36, " 1         0.000")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(r.snaps[0], 14, 36, " 2"));
    }
}

TEST(LpdaE2e, GainsOutsideTheTableAreRefused) {
    for (const std::string g : {"7.99", "12.01"}) {
        // After the refusal the four prompts are asked again, empty of the old text.
        const auto r = e2e::run(open_lpda + design("1", "2", g, ".5") + "<Snap>", {}, "lpda-bad");
        ASSERT_GE(r.snaps.size(), 1u);
        const auto& s = r.snaps[0];
        EXPECT_TRUE(e2e::has_text_at(s, 5, 33, "Enter the lower frequency (GHz): 1")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(s, 6, 33, "Enter")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(s, 13, 36, " 1"));
    }
}

TEST(LpdaE2e, RadiusOrLowerFrequencyBeyondTheNumberRangeIsRefused) {
    // 1E39 reads as infinity; 4E-38 GHz makes the longest dipole 3.6E+38 cm, past single precision.
    // Both once showed "%Inf" in the table.
    for (const auto& [fl, radius] : {std::pair<std::string, std::string>{"1", "1E39"}, {"4E-38", ".5"}}) {
        const auto r = e2e::run(open_lpda + design(fl, "2", "8", radius) + "<Snap>", {}, "lpda-range");
        ASSERT_GE(r.snaps.size(), 1u);
        const auto& s = r.snaps[0];
        EXPECT_TRUE(e2e::has_text_at(s, 5, 33, "Enter the lower frequency (GHz): ")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(s, 6, 33, "Enter")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(s, 13, 36, " 1")) << r.screen(0);
    }
}

TEST(LpdaE2e, RowsOfOverflowingFieldsStayInsideTheTablePanel) {
    // 1E-30 GHz: lengths near 1E+31 cm print in the "%" form, wider than their fields. Such rows
    // ran past the panel and wrapped onto the next row from column 1, over the sigma and tau box.
    const auto r = e2e::run(open_lpda + design("1E-30", "2", "8", ".5") + "<Snap>", {}, "lpda-wide");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 13, 36, " 1         0.000      %1.44E+31       0.50")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 14, 36, " 2       %4.0032E+30      %1.12608E+31")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 18, 10, "σ = 0.139")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 19, 10, "τ = 0.782")) << r.screen(0);
    for (int row = 13; row <= 24; ++row) {
        EXPECT_TRUE(e2e::has_text_at(s, row, 1, "     ")) << row << "\n" << r.screen(0);
        EXPECT_TRUE(e2e::has_text_at(s, row, 79, "  ")) << row << "\n" << r.screen(0);
    }
}

TEST(LpdaE2e, LongDesignScrollsEveryDipoleIntoView) {
    std::string keys = open_lpda + design("1", "2", "12", ".5") + "<Snap>";
    for (int i = 0; i < 20; ++i)
        keys += "<Down>";  // more than needed: stops at the last
    keys += "<Snap><Up><Snap><Esc><Snap>";
    const auto r = e2e::run(keys, {}, "lpda-long");
    ASSERT_GE(r.snaps.size(), 4u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 36, "12")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 25, 0, "to scroll the dipoles"));
    // The last dipole is the first shorter than 7.2 cm.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 24, 36, "19         2.577        6.98       0.23")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 13, 36, " 8")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 13, 36, " 7")) << r.screen(2);
    // Esc starts again with the inputs as defaults and an empty table.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[3], 5, 33, "Enter the lower frequency (GHz): 1 ")) << r.screen(3);
    EXPECT_FALSE(e2e::has_text_at(r.snaps[3], 13, 36, " 1"));
}

}  // namespace
