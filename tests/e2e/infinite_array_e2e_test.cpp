// Infinite Dipole Array end to end: the worked scan, row counts, the whole
// list scrolling, and the refusals.
#include "e2e_util.h"

namespace {

// Selects by cursor offset, one Down in the first menu and four in the second, so a reordered menu
// breaks every test here.
const std::string open_array = "<Down><Enter><Down><Down><Down><Down><Enter>";

// Nine answers in prompt order, the E-plane spacing first; only the sixth and ninth vary. Values
// are typed as given, so refused ones can be passed too.
std::string inputs(const std::string& er, const std::string& step) {
    return "15<Enter>15<Enter>12<Enter>.1<Enter>2<Enter>" + er + "<Enter>1<Enter>0<Enter>" + step + "<Enter>";
}

// Counts rows by their "+j", anywhere in the line (column 0). Only seven rows are looked at, so a
// longer list still gives at most 7.
int result_rows(const std::vector<std::string>& s) {
    int n = 0;
    for (int row = 18; row <= 24; ++row)
        n += e2e::has_text_at(s, row, 0, "+j") ? 1 : 0;
    return n;
}

TEST(InfiniteArrayE2e, WorkedScanExample) {
    const auto r = e2e::run(open_array + inputs("2.55", "30") + "<Snap>", {}, "inf");
    // Stops the test before snaps[0] is read if the program wrote no snapshot.
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    // The leading blanks are compared too, so this also pins the number's alignment.
    EXPECT_TRUE(e2e::has_text_at(s, 18, 33, "     0.0           (   20.8) +j (  101.9)")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "    30.0           (   17.3) +j (  101.1)"));
    EXPECT_TRUE(e2e::has_text_at(s, 20, 33, "    60.0           (   12.8) +j (  110.6)"));
    EXPECT_TRUE(e2e::has_text_at(s, 21, 33, "    90.0"));
    // 0, 30, 60 and 90 make four rows; the count also proves that the 90 row carries an impedance
    // and no fifth row follows.
    EXPECT_EQ(result_rows(s), 4);
}

TEST(InfiniteArrayE2e, StepsGiveTheirRowCountsAndTheListScrolls) {
    // Step 10: ten rows, the last seven (30 .. 90) shown; Up scrolls back to 0.
    std::string keys = open_array + inputs("2.55", "10") + "<Snap><Up><Up><Up><Up><Snap><Down><Snap>";
    auto r = e2e::run(keys, {}, "inf-10");
    ASSERT_GE(r.snaps.size(), 3u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "    30.0")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 33, "    90.0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 25, 0, "to scroll the results"));
    // Ten rows less seven visible leave three steps of scrolling, so the fourth Up must do
    // nothing. Had it been counted, the single Down after it would not bring 10 to the top.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 18, 33, "     0.0")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 24, 33, "    60.0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 18, 33, "    10.0")) << r.screen(2);

    r = e2e::run(open_array + inputs("2.55", "7") + "<Snap>", {}, "inf-7");
    ASSERT_GE(r.snaps.size(), 1u);
    // Step 7 does not divide 90: the last angle is 12 x 7 = 84, as 91 is past the end, and the top
    // row is six steps earlier, 84 - 42 = 42.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 33, "    84.0")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "    42.0"));

    r = e2e::run(open_array + inputs("2.55", "95") + "<Snap>", {}, "inf-95");
    ASSERT_GE(r.snaps.size(), 1u);
    // A step beyond 90 leaves just the row at 0, with the same impedance as in the worked scan.
    EXPECT_EQ(result_rows(r.snaps[0]), 1) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "     0.0           (   20.8) +j (  101.9)"));
}

TEST(InfiniteArrayE2e, DielectricBelowOneAndZeroStepAreRefused) {
    // Each pair spoils one input and keeps the other valid, so either refusal is tested alone.
    for (const auto& [er, step] : {std::pair<std::string, std::string>{".5", "30"}, {"2.55", "0"}}) {
        const auto r = e2e::run(open_array + inputs(er, step) + "<Snap>", {}, "inf-bad");
        ASSERT_GE(r.snaps.size(), 1u);
        const auto& s = r.snaps[0];
        // Asked again from the E-plane spacing, no result panel.
        EXPECT_TRUE(e2e::has_text_at(s, 5, 30, "Enter the E-plane spacing (cm): 15")) << r.screen(0);
        // An empty row 6 shows that the later prompts were blanked and the first is waiting.
        EXPECT_FALSE(e2e::has_text_at(s, 6, 30, "Enter")) << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(s, 16, 0, "Scan Angle"));
    }
}

TEST(InfiniteArrayE2e, HarmonicOnAPoleMarksItsRowBlind) {
    // Air (er = 1) and a spacing of one wavelength: at broadside the first
    // harmonic grazes the slab, Te = 0. The other angles are computed.
    const auto r =
        e2e::run(open_array + "30<Enter>15<Enter>12<Enter>.1<Enter>2<Enter>1<Enter>1<Enter>0<Enter>45<Enter><Snap>", {},
                 "inf-blind");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "     0.0           blind")) << r.screen(0);
    // The opening bracket is enough: a number stands here, not the blind mark.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "    45.0           (")) << r.screen(0);
}

}  // namespace
