/*
 * Plays key scripts to the horn and reflector screens and checks the text they show at fixed rows
 * and columns. Each script is a menu path from aperture_item, the answers to the prompts in order,
 * and a <Snap> wherever a screen is to be kept; e2e::run returns those screens in that order, with
 * the exit status and the work folder. Keys are not tied to prompts, so a prompt added or removed
 * in the program shifts the meaning of all the keys after it. Two tests also read the EPAT.DAT the
 * program leaves in the work folder.
 */
#include "e2e_util.h"

namespace {
// Main menu > Aperture Antennas > item (1..6).
std::string aperture_item(int item) {
    // Counts on the cursor starting at the top entry of both menus. Item 3, for example, takes two
    // more <Down> keys in the second menu, and item 1 takes none.
    std::string keys = "<Down><Down><Enter>";
    for (int i = 1; i < item; ++i)
        keys += "<Down>";
    return keys + "<Enter>";
}

std::string repeat(const std::string& key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += key;
    return s;
}

// Answers the four prompts shared by items 1 to 3. The conical horns, items 4 and 5, take three
// values instead.
const std::string x_band = "10<Enter>10<Enter>14<Enter>30<Enter>";  // 10 GHz, b 10, a 14, L 30 cm
}  // namespace

TEST(ApertureE2E, PyramidalHornWorkedExample) {
    // The <Enter> after the four sizes accepts the proposed pattern increment, and the results are
    // then on the screen.
    e2e::run_result r = e2e::run(aperture_item(3) + x_band + "<Enter><Snap><Esc><Esc><Esc>");
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 1u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 3, 51, "Input Data")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 17, 46, "Horn Characteristics"));
    // With a wavelength of about 3 cm these agree with 360 b^2 / (8 lambda L): 100 / 720 of a turn
    // is 50.0 degrees, and 196 / 720 for the 14 cm side is 98.0. The optimum sizes below agree
    // with sqrt(2 lambda L) = 13.4 and sqrt(3 lambda L) = 16.4.
    EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "Maximum E-plane phase error is  50.0\u00b0"));
    EXPECT_TRUE(e2e::has_text_at(s, 20, 33, "Maximum H-plane phase error is  98.0\u00b0"));
    EXPECT_TRUE(e2e::has_text_at(s, 21, 33, "Optimum E-plane dimension is  13.4 cm"));
    EXPECT_TRUE(e2e::has_text_at(s, 22, 33, "Optimum H-plane dimension is  16.4 cm"));
    EXPECT_TRUE(e2e::has_text_at(s, 23, 33, "The directivity is 21.2 dB"));
    EXPECT_TRUE(
        e2e::has_text_at(s, 25, 1, "           Use \u2191\u2193 and Enter for menus;          Esc to backup or quit"));
}

TEST(ApertureE2E, EveryHornReadsZeroDbAtBoresightAndSpansItsIncrement) {
    // The polar plot of both planes starts its cursor at boresight; n + 1 steps right
    // reach the last point, one more wraps to the first.
    const struct {
        int item;
        std::string inputs;
        const char* increment;
        // Steps from boresight to the last point: 90 / increment rounded to a whole number, a half
        // going to the even one. 90 / 7 = 12.86 gives 13 steps and ends at 91; 22.5 gives 22 and
        // ends at 88; 37.5 gives 38 and ends at 91.2.
        int n;
        // The angle fills six characters on the screen, so the leading spaces matter.
        const char* last;
        const char* first;
    } cases[] = {
        {1, x_band, "2", 45, "  90.0", " -90.0"},
        {2, x_band, "7", 13, "  91.0", " -91.0"},
        {3, x_band, "4", 22, "  88.0", " -88.0"},
        {4, "10<Enter>3<Enter>4<Enter>", "7", 13, "  91.0", " -91.0"},
        {5, "10<Enter>6<Enter>20<Enter>", "4", 22, "  88.0", " -88.0"},
        {1, x_band, "2.4", 38, "  91.2", " -91.2"},  // 90 / 2.4 is 37.5 in single precision
    };
    for (const auto& c : cases) {
        // <Backspace> removes the proposed 2 before the case's own increment is typed. The three
        // snapshots are at boresight, n steps to the right, and one step beyond that.
        const std::string keys = aperture_item(c.item) + c.inputs + "<Backspace>" + c.increment +
                                 "<Enter><Enter><Enter><Enter><Enter><Snap>" + repeat("<Right>", c.n) +
                                 "<Snap><Right><Snap>"
                                 "<Esc><Esc><Esc><Esc>";
        e2e::run_result r = e2e::run(keys, {}, "span");
        ASSERT_GE(r.snaps.size(), 3u) << c.item;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 16, 2, "E-plane =   0.00 dB")) << c.item << "\n" << r.screen(0);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 2, "H-plane =   0.00 dB")) << c.item;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 2, "at Theta=   0.0 deg.")) << c.item;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 18, 2, std::string("at Theta=") + c.last + " deg.")) << c.item << "\n"
                                                                                                      << r.screen(1);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 18, 2, std::string("at Theta=") + c.first + " deg.")) << c.item;
    }
}

TEST(ApertureE2E, ConicalHornsAtTheOptimumRadius) {
    // a = 3 cm, L = 4 cm at 10 GHz: s = 0.375, the smooth horn's 2.91 dB loss.
    const struct {
        int item;
        const char* directivity;
    } cases[] = {
        {4, "The directivity is 13.1 dB"},
        {5, "The directivity is 12.5 dB"},
    };
    for (const auto& c : cases) {
        e2e::run_result r = e2e::run(aperture_item(c.item) +
                                     "10<Enter>3<Enter>4<Enter><Enter><Snap>"
                                     "<Enter><Enter><Enter><Enter>" +
                                     repeat("<Right>", 8) + "<Snap><Esc><Esc><Esc><Esc>");
        ASSERT_GE(r.snaps.size(), 2u);
        const auto& s = r.snaps[0];
        // a^2 / (2 lambda L) = 9 / 24 = 0.375 of a turn is 135 degrees. The optimum radius, sqrt(3
        // lambda L) / 2 = sqrt(36) / 2, is the 3 cm entered.
        EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "Maximum phase error is 135.0\u00b0")) << r.screen(0);
        EXPECT_TRUE(e2e::has_text_at(s, 20, 33, "Optimum aperture radius is   3.0 cm"));
        EXPECT_TRUE(e2e::has_text_at(s, 21, 33, c.directivity));
        EXPECT_TRUE(e2e::has_text_at(s, 8, 33, "Enter pattern increment (deg): 2"));
        const auto& plot = r.snaps[1];
        // Eight steps of the accepted 2 degree increment.
        EXPECT_TRUE(e2e::has_text_at(plot, 18, 2, "at Theta=  16.0 deg.")) << r.screen(1);
        // Indexes count from 0, so these are screen rows 16 and 17. The cut starts at the equals
        // sign, leaving out the plane names, which would make the two differ in any case.
        const std::string e = plot[15].substr(9, 12), h = plot[16].substr(9, 12);
        if (c.item == 5) {
            EXPECT_EQ(e, h) << "corrugated planes are identical";
        } else {
            EXPECT_NE(e, h);
        }
    }
}

TEST(ApertureE2E, ParabolicReflectorWorkedCases) {
    // f/D = 0.25: no spillover; a 3 dB feed beamwidth of 54.46 deg (N = 5.9) uses N = 4, and the
    // 156 cm dish then has 40 dB and 1.84 deg. Esc at the results starts the next pass.
    e2e::run_result r = e2e::run(
        aperture_item(6) + "10<Enter>.25<Enter>156<Enter><Enter><Down><Enter>54.46<Enter><Snap>"
                           "<Esc><Enter><Enter><Enter><Enter><Up><Enter><Backspace>8<Enter><Snap><Esc><Esc><Esc><Esc>");
    ASSERT_GE(r.snaps.size(), 2u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 15, 44, "Reflector Characteristics")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 9, 33, "Enter the 3 dB beamwidth (deg): 54.46"));
    EXPECT_TRUE(e2e::has_text_at(s, 10, 33, "...will use N = 4"));
    EXPECT_TRUE(e2e::has_text_at(s, 17, 33, "Spillover efficiency = 1.000"));
    EXPECT_TRUE(e2e::has_text_at(s, 18, 33, "Taper efficiency = 0.373"));
    EXPECT_TRUE(e2e::has_text_at(s, 19, 33, "Roughness efficiency = 1.000"));
    // The product of the three efficiencies above. The directivity follows from it: (pi 156 / 3)^2
    // times 0.373 is about 9950, or 40.0 dB.
    EXPECT_TRUE(e2e::has_text_at(s, 20, 33, "Aperture efficiency = 0.373"));
    EXPECT_TRUE(e2e::has_text_at(s, 21, 33, "Directivity = 40.0 dB"));
    EXPECT_TRUE(e2e::has_text_at(s, 22, 33, "3 dB beamwidth =  1.84 deg"));
    EXPECT_TRUE(e2e::has_text_at(s, 25, 1, std::string(29, ' ') + "Esc to backup or quit"));
    // The second pass keeps the dish and changes only the feed. A narrower feed beam lights the
    // dish less evenly, so the taper efficiency drops from 0.373 to 0.217.
    const auto& n8 = r.snaps[1];
    EXPECT_TRUE(e2e::has_text_at(n8, 17, 33, "Spillover efficiency = 1.000")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(n8, 18, 33, "Taper efficiency = 0.217"));
}

TEST(ApertureE2E, PyramidalEPatPlotsBackThroughPlotDataFile) {
    // Plot the E-plane alone, write EPAT.DAT, then plot the file: the same read-outs.
    const std::string walk = "<Snap>" + repeat("<Right>", 7) + "<Snap>" + repeat("<Left>", 20) + "<Snap><Esc>";
    e2e::run_result r = e2e::run(aperture_item(3) + x_band + "<Enter><Enter><Enter><Backspace>E<Enter><Enter>" + walk +
                                 "<Down><Enter><Enter><Enter><Esc><Esc>"
                                 "<Down><Down><Down><Enter><Enter>"
                                 "epat.dat<Enter><Enter><Enter><Enter><Enter><Enter>" +
                                 walk + "<Esc><Esc>");
    ASSERT_GE(r.snaps.size(), 6u);
    const std::string lines = e2e::read_file(r.work_dir / "EPAT.DAT");
    EXPECT_EQ(lines.substr(0, 4), "-90,");
    // The line end in front makes this a whole line; a bare "0,0" could also match the tail of
    // another angle's line.
    EXPECT_NE(lines.find("\r\n0,0\r\n"), std::string::npos);
    // Both plots get the same walk, so snapshots 0 to 2 are the horn's and 3 to 5 the file's, at
    // the same angles: 0, then 7 x 2 = 14, then 14 - 20 x 2 = -26 degrees.
    for (size_t i = 0; i < 3; ++i) {
        const auto& horn = r.snaps[i];
        const auto& file = r.snaps[i + 3];
        EXPECT_EQ(horn[16].substr(0, 8), " E-plane");
        // The label in the first eight characters may differ between the two plots; the read-out
        // after it may not.
        EXPECT_EQ(horn[16].substr(8), file[16].substr(8)) << r.screen(i) << r.screen(i + 3);
        EXPECT_EQ(horn[17], file[17]);
    }
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 18, 2, "at Theta=  14.0 deg."));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[4], 18, 2, "at Theta=  14.0 deg."));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 18, 2, "at Theta= -26.0 deg."));
}

TEST(ApertureE2E, ConicalRingCountAtAnExactHalf) {
    // A 2 cm radius at 15 GHz: 1.5 a / lambda + 2 = 3.5 rounds to 4 rings, whose pattern the file holds.
    e2e::run_result r = e2e::run(aperture_item(4) + "15<Enter>2<Enter>10<Enter><Backspace>10<Enter>"
                                                    "<Down><Enter><Enter><Enter><Esc><Esc><Esc>");
    EXPECT_EQ(r.exit_status, 0);
    const std::string lines = e2e::read_file(r.work_dir / "EPAT.DAT");
    // The typed increment of 10 puts points at exactly 10 and 30 degrees. The lines are matched to
    // the last digit because the ring count shows only through the pattern values.
    EXPECT_NE(lines.find("\r\n10,-1.287703\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\r\n30,-13.59621\r\n"), std::string::npos) << lines;
}
