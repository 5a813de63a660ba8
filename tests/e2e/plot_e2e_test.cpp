/*
 * Drives the program's plotting of pattern files from typed keys to the finished screen. A test
 * hands e2e::run a key script and input files; a <Snap> in the script adds an entry to snaps, so
 * the indexes follow the script's order. Checks look for text by screen row and column, counted
 * from 1. One key more or less shifts the answers after it to other prompts, so scripts and
 * expectations change together.
 */
#include <cmath>

#include "e2e_util.h"

namespace {
// Up and Enter open a submenu, and the second Enter takes the entry it starts on; the keys that
// follow answer prompts.
const std::string to_plot_data_file = "<Up><Enter><Enter>";

// A cosine pattern from -90 to 90 degrees, 181 lines, peaking at -3 dB.
std::string cosine_file() {
    std::string s;
    for (int a = -90; a <= 90; ++a) {
        const double c = std::cos(a * 3.14159265 / 180.0);
        // The cosine nears zero only at the two ends, where log10 would give a huge negative
        // level, so -60 is written there. At 89 degrees c is 0.0175 and the level still -38.2 dB.
        const double db = c > 0.001 ? 20.0 * std::log10(c) - 3.0 : -60.0;
        char line[64];
        std::snprintf(line, sizeof line, "%d,%.4g\r\n", a, db);
        s += line;
    }
    return s;
}
}  // namespace

TEST(PlotE2E, OneFilePolarPlotWithCursorOnTheMiddlePoint) {
    // Answers in order: file name, constant 0, title E, no second file, plot letter P, default
    // range. The name typed in lower case finds PAT.DAT.
    e2e::run_result r = e2e::run(to_plot_data_file + "pat.dat<Enter><Snap><Enter>E<Enter><Enter><Snap>"
                                                     "<Enter><Enter><Snap><Esc><Esc><Esc>",
                                 {{"PAT.DAT", cosine_file()}});
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 3u);
    const auto& asked = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(asked, 6, 15, "Enter first filename or ENTER: PAT.DAT"));
    EXPECT_TRUE(e2e::has_text_at(asked, 7, 15, "   ( 181 data lines read )"));
    EXPECT_TRUE(e2e::has_text_at(asked, 8, 15, "Add constant to data (dB): 0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 21, 15, "Polar or rectangular plot (P/R): P"));
    const auto& plot = r.snaps[2];
    EXPECT_TRUE(e2e::has_text_at(plot, 17, 2, "E       =   0.00 dB"));  // normalised: -3 became 0
    EXPECT_TRUE(e2e::has_text_at(plot, 18, 2, "at Theta=   0.0 deg."));
    EXPECT_TRUE(e2e::has_text_at(plot, 20, 8, " to move cursor"));
    EXPECT_TRUE(e2e::has_text_at(plot, 21, 2, "PrtSc for EGAD"));
}

TEST(PlotE2E, TwoFilesShareTheConstantAndAreNormalisedTogether) {
    // Backspace wipes the default 0 before the 3, and later the P before the R; the X typed after
    // R must not keep the plot from appearing. One file separates its columns with commas, the
    // other with a blank.
    e2e::run_result r =
        e2e::run(to_plot_data_file + "a.dat<Enter><Backspace>3<Enter>a<Enter>b.dat<Enter><Snap><Enter>B<Enter>"
                                     "<Backspace>RX<Enter><Enter><Snap><Esc><Esc><Esc>",
                 {{"A.DAT", "-10,-6\r\n0,-5\r\n10,-9\r\n"}, {"b.dat", "-10 -8\r\n10 -10\r\n"}});
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 13, 15, "Add constant to data (dB): 3"));
    const auto& plot = r.snaps[1];
    // Maxima -5 and -8, both +3: the highest (-2) becomes 0 dB. Cursor on A's point 2,
    // B read at INT(2 * 2 / 3 + .5) = 1.
    EXPECT_TRUE(e2e::has_text_at(plot, 22, 56, "A       =   0.00 dB"));
    // B's point 1 is -8 + 3 = -5, and the shared shift of +2 makes it -3.
    EXPECT_TRUE(e2e::has_text_at(plot, 23, 56, "B       =  -3.00 dB"));
    EXPECT_TRUE(e2e::has_text_at(plot, 24, 56, "at Theta=   0.0 deg."));
    EXPECT_TRUE(e2e::has_text_at(plot, 23, 26, "PrtSc for EGAD"));
}

TEST(PlotE2E, BadNamesAndRangeAreAskedAgain) {
    // lone.dat has an angle without a level, so it counts as no data. For c.dat five Enters lead
    // to the range, where 0 is refused and 40 taken.
    e2e::run_result r =
        e2e::run(to_plot_data_file + "nofile<Enter><Snap>lone.dat<Enter><Snap>c.dat<Enter><Enter><Enter><Enter>"
                                     "<Enter><Backspace><Backspace>0<Enter><Snap>40<Enter><Snap><Esc><Esc><Esc>",
                 {{"LONE.DAT", "42\r\n"}, {"C.DAT", "0,0\r\n10,-60\r\n20,-5\r\n"}});
    ASSERT_GE(r.snaps.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(e2e::has_text_at(r.snaps[i], 6, 15, "Enter first filename or ENTER:          ")) << r.screen(i);
        EXPECT_FALSE(e2e::has_text_at(r.snaps[i], 7, 0, "data lines read"));
    }
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 22, 15, "Plot range (dB):          ")) << r.screen(2);
    // -60 dB on a 40 dB scale reads as the lowest level.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[3], 17, 9, " = -40.00 dB")) << r.screen(3);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[3], 18, 2, "at Theta=  10.0 deg."));
}

TEST(PlotE2E, CountLineForLongFilesAndALoneAngle) {
    std::string big;
    // 100 lines more than the 3600 that are counted; i % 360 keeps the angles within 0 to 359.
    for (int i = 1; i <= 3700; ++i)
        big += std::to_string(i % 360) + ",-1\r\n";
    const struct {
        const char* name;
        std::string text;
        const char* count_line;
    } cases[] = {
        {"more than 3600 points", big, "   (3600 data lines read )"},
        {"lone angle at the end", "1,-1\r\n2,-2\r\n3\r\n", "   (   2 data lines read )"},
    };
    for (const auto& c : cases) {
        e2e::run_result r = e2e::run(to_plot_data_file + "f.dat<Enter><Snap><Esc><Esc><Esc>", {{"F.DAT", c.text}});
        ASSERT_GE(r.snaps.size(), 1u) << c.name;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 7, 15, c.count_line)) << c.name << "\n" << r.screen(0);
    }
}

TEST(PlotE2E, EscOrAnEmptyFirstNameLeavesForTheMenu) {
    const struct {
        const char* name;
        std::string keys;
    } cases[] = {
        {"Esc at the first name", "<Esc>"},
        {"empty first name", "<Enter>"},
        {"Esc at the constant", "c.dat<Enter><Esc>"},
        {"Esc at the title", "c.dat<Enter><Enter><Esc>"},
        {"Esc at the second name", "c.dat<Enter><Enter><Enter><Esc>"},
        {"Esc at the plot letter", "c.dat<Enter><Enter><Enter><Enter><Esc>"},
        {"Esc at the range", "c.dat<Enter><Enter><Enter><Enter><Enter><Esc>"},
    };
    for (const auto& c : cases) {
        // Two Esc follow the <Snap>, one fewer than after a plot, because the menu is already
        // back.
        e2e::run_result r = e2e::run(to_plot_data_file + c.keys + "<Snap><Esc><Esc>", {{"C.DAT", "0,0\r\n"}});
        ASSERT_GE(r.snaps.size(), 1u) << c.name;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 25, 0, "Enter to select")) << c.name << "\n" << r.screen(0);
        EXPECT_FALSE(e2e::has_text_at(r.snaps[0], 0, 0, "Plot Patterns")) << c.name;
    }
}
