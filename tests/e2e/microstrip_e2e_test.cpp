// Patch antennas end to end: cavity tables, probe positions, the centre
// frequency check, patterns, directivity and the aperture-coupled table.
#include "e2e_util.h"

namespace {

const std::string open_rect = "<Down><Down><Down><Enter><Enter>";
const std::string open_circ = "<Down><Down><Down><Enter><Down><Enter>";
const std::string open_aperture = "<Down><Down><Down><Enter><Down><Down><Enter>";

// Enough Backspaces to clear a preset centre frequency of seven digits.
const std::string clear_field =
    "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>";

std::string rect(const std::string& probe_cm, const std::string& width_cm = "4") {
    // The probe prompt shows its 0 default: Backspace clears it first.
    return "3<Enter>" + width_cm + "<Enter>2.2<Enter>.158<Enter><Backspace>" + probe_cm + "<Enter>";
}

TEST(MicrostripE2e, RectangularTableFromEdgeToCentre) {
    // Accepting the preset centre puts the resonance in the fourth row, at the edge resistance.
    auto r = e2e::run(open_rect + rect("0") + "<Enter><Snap>", {}, "rect");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "     3.187           ( 155.1) +j (   19.7)")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 16, 33, "     3.069           (  30.1)"));
    EXPECT_TRUE(e2e::has_text_at(s, 23, 33, " Approx. bandwidth (VSWR=2) =  2.6%"));

    r = e2e::run(open_rect + rect("1.5") + "<Enter><Snap>", {}, "rect-mid");
    ASSERT_GE(r.snaps.size(), 1u);
    for (int row = 16; row <= 22; ++row)
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], row, 54, "(   0.0)")) << r.screen(0);
}

TEST(MicrostripE2e, CircularProbeAtCentreShowsOnlyTheProbeReactance) {
    const auto r = e2e::run(open_circ + "2<Enter>2.55<Enter>.16<Enter><Backspace>0<Enter><Enter><Snap>", {}, "circ");
    ASSERT_GE(r.snaps.size(), 1u);
    for (int row = 16; row <= 22; ++row) {
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], row, 54, "(   0.0) +j (")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(r.snaps[0], row, 68, "-")) << r.screen(0);
    }
    // The probe distance is preset to the radius when not positive.
    const auto preset = e2e::run(open_circ + "2<Enter>2.55<Enter>.16<Enter><Snap>", {}, "circ-preset");
    ASSERT_GE(preset.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(preset.snaps[0], 8, 33, "Enter probe distance from center (cm): 2"))
        << preset.screen(0);
}

TEST(MicrostripE2e, CentreFrequencyThatMakesARowNonPositiveIsAskedAgain) {
    // Three steps of fr / (3 Q) are about 0.12 GHz: 0.1 leaves a negative row.
    const auto r = e2e::run(open_rect + rect("0") + clear_field + ".1<Enter><Snap>", {}, "rect-fc");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 16, 33, "Enter center frequency (GHz): ")) << r.screen(0);
    EXPECT_FALSE(e2e::has_text_at(s, 17, 0, "+j")) << r.screen(0);
}

TEST(MicrostripE2e, PatternsReadZeroAtBoresightAndTheMenuMovesOn) {
    // Table, then the preset choice 2 (Plot Patterns), Esc, then the preset choice 3 (Directivity).
    const auto r = e2e::run(open_rect + rect("0") + "<Enter><Enter><Snap><Esc><Enter><Snap>", {}, "rect-plot");
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 16, 2, "E-plane =   0.00 dB")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 2, "H-plane =   0.00 dB"));
    // Back on the analysis screen with its table, and the directivity printed.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 19, 33, "     3.187")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 24, 33, " Directivity = 7.")) << r.screen(1);
}

TEST(MicrostripE2e, DirectivityOfTenDecibelsOrMorePrintsInFull) {
    const auto r = e2e::run(open_rect + rect("0", "28") + "<Enter><Down><Enter><Snap>", {}, "rect-wide");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 33, " Directivity = %1")) << r.screen(0);
}

std::string aperture_entries() {
    return "2.55<Enter>.16<Enter>2<Enter>1.5<Enter>2.55<Enter>.16<Enter>1.1<Enter>.1<Enter>.44<Enter>.4<Enter>";
}

TEST(MicrostripE2e, ApertureCoupledPatchAboveThreeGigahertz) {
    // 2 x 1.5 cm resonating near 4.7 GHz: a single-precision dominant-mode
    // term would zero every real part here.
    const auto r = e2e::run(open_aperture + aperture_entries() + "<Enter><Snap>", {}, "aperture");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "     4.096           ( 119.7)")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 17, 33, "     3.896           (  14.6)"));
    // The preset centre kept exactly, not re-read from its seven digits: 9.2 as miran run gives it.
    EXPECT_TRUE(e2e::has_text_at(s, 21, 33, "     4.296           (   9.2)"));
    EXPECT_TRUE(e2e::has_text_at(s, 22, 33, " Approx. bandwidth (VSWR=2) =  1.8%"));
    EXPECT_TRUE(e2e::has_text_at(s, 23, 33, " Front-to-back ratio = 15 dB"));
}

TEST(MicrostripE2e, ApertureRowsFarAboveResonanceAreOutOfRange) {
    const auto r = e2e::run(open_aperture + aperture_entries() + clear_field + "20<Enter><Snap>", {}, "aperture-far");
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    for (int row = 17; row <= 21; ++row)
        EXPECT_TRUE(e2e::has_text_at(s, row, 54, "out of range")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 23, 33, " Front-to-back ratio = out of range"));
}

TEST(MicrostripE2e, NonPositiveEntriesAreRefused) {
    const auto r = e2e::run(
        open_aperture +
            "2.55<Enter>0<Enter>2<Enter>1.5<Enter>2.55<Enter>.16<Enter>1.1<Enter>.1<Enter>.44<Enter>.4<Enter><Snap>",
        {}, "aperture-bad");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 5, 33, "Antenna subs. dielectric constant: 2.55")) << r.screen(0);
    EXPECT_FALSE(e2e::has_text_at(r.snaps[0], 6, 33, "Antenna")) << r.screen(0);
    EXPECT_FALSE(e2e::has_text_at(r.snaps[0], 15, 0, "Frequency (GHz)"));
}

}  // namespace
