/*
 * Plays scripted keystrokes into the horn, cone, reflector and plot-data-file screens and checks
 * what they show, how often they beep and which pattern files they write. run_screen parses the
 * script, installs a capture_backend, runs one analysis until it returns and hands back a
 * screen_run with the snapshots. The backend supplies the keys and, at a snapshot mark, copies the
 * text and pixels at the moment the screen asks for its next key. The backend, the beep counter
 * and the current directory are shared by the whole process, so runs go one after another, and the
 * tests that read or write files use a fixture that moves to a folder of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aperture/aperture_analyses.h"
#include "aperture/aperture_steps.h"
#include "aperture/rectangular_horn.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "plot/plot_analyses.h"
#include "screen/screen.h"
#include "screen/screen_fixture.h"

using namespace miran::numeric;
using namespace miran::files;
using namespace miran::platform;
using namespace miran::plot;
using namespace miran::aperture;

namespace {

// Keys from a script; at each <Snap> the screen (text and framebuffer) is kept.
// After the script: Esc, and a failure if a loop goes on asking.
struct capture_backend : backend {
    std::vector<script_item> items;
    size_t next = 0;
    int extra_esc = 0;
    double clock = 0;
    // Both point into run_screen's result, which owns the snapshots; they must be set before the
    // first key is asked for.
    std::vector<std::vector<std::string>>* texts = nullptr;
    std::vector<std::vector<uint8_t>>* frames = nullptr;

    void present() override {}
    // A snapshot is taken when the next key is requested, so it shows everything drawn in answer
    // to the key before it. If the analysis returns without asking again, a trailing <Snap> is
    // never taken, which is why tests check the number of snapshots before they index them.
    std::string poll_key() override {
        while (next < items.size() && items[next].snap) {
            texts->push_back(screen_text_dump());
            // Copied whole, one byte per pixel, because the screen goes on drawing into the same
            // buffer.
            const uint8_t* fb = display_framebuffer();
            frames->emplace_back(fb, fb + screen_width * screen_height);
            ++next;
        }
        if (next < items.size()) return items[next++].key;
        // Up to 50 Esc keys let nested prompts and menus unwind. The 51st request aborts the
        // process, since recording a failure alone would not get control out of a loop that keeps
        // asking.
        if (++extra_esc > 50) {
            ADD_FAILURE() << "the screen kept asking for keys after the script";
            std::abort();
        }
        return std::string(1, key::esc);
    }
    // Never blocks: a waiting read takes the next script key just as a poll does.
    std::string wait_key() override { return poll_key(); }
    void beep() override {}
    // Time moves half a second per query, so a loop that waits for the clock ends without real
    // waiting.
    double seconds() override { return clock += 0.5; }
};

struct screen_run {
    std::vector<std::vector<std::string>> snaps;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> final_text;
    int beeps = 0;
    // Snapshots count from 0 but screen rows from 1, as in the screen code. The checked at()
    // throws on a missing snapshot or row instead of reading past the end.
    std::string row(size_t snap, int r) const { return snaps.at(snap).at(static_cast<size_t>(r - 1)); }
    std::string final_row(int r) const { return final_text.at(static_cast<size_t>(r - 1)); }
};

// Plays the script into one analysis. The analysis must return by itself, helped by the Esc keys
// that follow the script; the final text is read only after that.
template <class F>
screen_run run_screen(const std::string& script, F analysis) {
    screen_run r;
    auto b = std::make_unique<capture_backend>();
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(parse_key_script(script, b->items, error)) << error;
    b->texts = &r.snaps;
    b->frames = &r.frames;
    // Ownership passes to the platform here, so the script and the snapshot pointers have to be in
    // place before this call.
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    // The counter runs on from one analysis to the next, so only the difference belongs to this
    // run.
    const int beeps = beep_count();
    analysis();
    r.beeps = beep_count() - beeps;
    r.final_text = screen_text_dump();
    return r;
}

// type must be 1 to 3; the empty title at index 0 lets it index the table directly.
screen_run run_horn(int type, const std::string& script) {
    static const char* titles[] = {"", "E-plane Sectoral Horn", "H-plane Sectoral Horn", "Pyramidal Horn"};
    return run_screen(script, [&] {
        int t = type;
        std::string title = titles[type];
        run_rectangular_horn(t, title);
    });
}

screen_run run_cone(int kind, const std::string& script) {
    return run_screen(script, [&] {
        int k = kind;
        run_conical_horn(k);
    });
}

bool has(const std::string& row, const std::string& text) { return row.find(text) != std::string::npos; }

// True when `text` stands on the row from character column `col` (1..80); rows are UTF-8.
bool at_col(const std::string& row, int col, const std::string& text) {
    size_t byte = 0;
    // Steps one character per column, passing over UTF-8 continuation bytes (10xxxxxx). The degree
    // sign takes two bytes but one column, so text after it is still found at its screen column.
    for (int c = 1; c < col && byte < row.size(); ++c) {
        ++byte;
        while (byte < row.size() && (static_cast<unsigned char>(row[byte]) & 0xC0) == 0x80)
            ++byte;
    }
    // byte stops at row.size() at the latest, where compare is still allowed: a row that is too
    // short gives false, not an exception.
    return row.compare(byte, text.size(), text) == 0;
}

// Each test writes its files in a fresh folder.
struct AperturePatternFiles : ::testing::Test {
    std::filesystem::path old_dir, dir;
    void SetUp() override {
        old_dir = std::filesystem::current_path();
        // The process number keeps test processes that run at the same time apart; the folder is
        // emptied first in case an earlier process with the same number left files behind.
        dir = std::filesystem::temp_directory_path() / ("miran-aperture-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        // Done here as well as in the test, because a failed ASSERT leaves the test body early and
        // a write failure still set would reach the next test.
        files_clear_failures();
        // Leave the folder before deleting it, so the process is not left in a directory that no
        // longer exists.
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
};

// Answers the first four prompts only; the fifth, the pattern increment, is left to each test,
// where a bare <Enter> takes the offered 2 degrees.
const std::string x_band = "10<Enter>10<Enter>14<Enter>30<Enter>";  // 10 GHz, b 10, a 14, L 30 cm

}  // namespace

TEST(RectangularHornScreen, ResultsOfEachHornType) {
    // Directivities from the closed forms with exact Fresnel integrals, computed independently.
    const struct {
        int type;
        std::vector<std::pair<int, std::string>> rows;
    } cases[] = {
        {1,
         {{19, "Maximum phase error is  50.0\u00b0"},
          {20, "Optimum E-plane dimension is  13.4 cm"},
          {21, "The directivity is 21.7 dB"},
          {22, "   "}}},
        {2,
         {{19, "Maximum phase error is  98.0\u00b0"},
          {20, "Optimum H-plane dimension is  16.4 cm"},
          {21, "The directivity is 21.5 dB"}}},
        {3,
         {{19, "Maximum E-plane phase error is  50.0\u00b0"},
          {20, "Maximum H-plane phase error is  98.0\u00b0"},
          {21, "Optimum E-plane dimension is  13.4 cm"},
          {22, "Optimum H-plane dimension is  16.4 cm"},
          {23, "The directivity is 21.2 dB"}}},
    };
    for (const auto& c : cases) {
        const screen_run r = run_horn(c.type, x_band + "<Enter><Snap>");
        ASSERT_EQ(r.snaps.size(), 1u);
        for (const auto& [row, text] : c.rows)
            EXPECT_TRUE(at_col(r.row(0, row), 33, text)) << c.type << "\n" << r.row(0, row);
        // The prompts and their answers must still stand above the results.
        EXPECT_TRUE(at_col(r.row(0, 5), 33, "Enter the frequency (GHz): 10 ")) << r.row(0, 5);
        EXPECT_TRUE(at_col(r.row(0, 9), 33, "Enter pattern increment (deg): 2 ")) << r.row(0, 9);
        EXPECT_EQ(r.beeps, 0);
    }
}

TEST(RectangularHornScreen, RefusedInputsAreAskedAgain) {
    // Each bad entry (typed over the defaults) brings one input-error box and fresh prompts
    // showing the rejected values; then Esc leaves for the menu with nothing computed.
    const struct {
        const char* name;
        // Five answers with one bad value among them. <Backspace> removes the offered 2 before a
        // new increment is typed. A rejected zero comes back as a blank field, other values as
        // typed. An increment of .02 degrees would need 180 / .02 + 1 = 9001 points.
        std::string keys;
        const char* row_shown;
        int row;
    } cases[] = {
        {"zero frequency", "0<Enter>10<Enter>14<Enter>30<Enter><Enter>", "Enter the frequency (GHz):  ", 5},
        {"negative length", "10<Enter>10<Enter>14<Enter>-30<Enter><Enter>",
         "Enter axial horn length (to apex)(cm): -30 ", 8},
        {"increment zero", x_band + "<Backspace>0<Enter>", "Enter pattern increment (deg):  ", 9},
        {"increment above 90", x_band + "<Backspace>91<Enter>", "Enter pattern increment (deg): 91 ", 9},
        {"more points than a plot holds", x_band + "<Backspace>.02<Enter>", "Enter pattern increment (deg): .02 ", 9},
    };
    for (const auto& c : cases) {
        // The first snapshot is at the refused prompt, asked again after the four before it.
        std::string enters;
        // The prompts start at row 5, so the one on row 8 is reached after three <Enter> keys,
        // which accept the values kept from the refused try.
        for (int i = 5; i < c.row; ++i)
            enters += "<Enter>";
        const screen_run r = run_horn(3, c.keys + enters + "<Snap><Esc><Snap>");
        ASSERT_EQ(r.snaps.size(), 2u) << c.name;
        // Exactly one beep: the values accepted again on the way back to the bad one must not be
        // refused a second time.
        EXPECT_EQ(r.beeps, 1) << c.name;
        EXPECT_TRUE(at_col(r.row(0, c.row), 33, c.row_shown)) << c.name << "\n" << r.row(0, c.row);
        EXPECT_TRUE(at_col(r.row(1, 19), 33, std::string(43, ' '))) << c.name << " computed nothing";
    }
}

TEST_F(AperturePatternFiles, PyramidalEPatPlotsBackThroughPlotDataFileIdentically) {
    // Plot the E-plane (polar, 40 dB), write it, then plot the file: the same trace and
    // the same read-outs at the cursor's points; only the title differs.
    const std::string cursor_walk = "<Snap><Right><Right><Right><Snap><Left><Left><Left><Left><Left><Snap><Esc>";
    // The cursor starts at 0 degrees and moves one 2-degree point per key: three steps right reach
    // 6 degrees, then five left reach -4. Those are the three positions snapped and checked at the
    // end.
    const screen_run horn = run_horn(3, x_band + "<Enter><Enter><Enter><Backspace>E<Enter><Enter>" + cursor_walk +
                                            "<Down><Enter><Enter><Enter>");
    const auto text = file_read_all("EPAT.DAT");
    ASSERT_TRUE(text);
    const auto lines = file_read_lines("EPAT.DAT");
    // From -90 to 90 degrees in steps of 2 gives 180 / 2 + 1 = 91 lines. Index 45 is -90 + 45 * 2
    // = 0 degrees, the peak, written as 0 dB.
    ASSERT_EQ(lines->size(), 91u);
    EXPECT_EQ(lines->front().substr(0, 4), "-90,");
    EXPECT_EQ((*lines)[45], "0,0");
    EXPECT_NE(text->find("\r\n"), std::string::npos);

    // The name is typed in lower case on purpose: it has to find the EPAT.DAT written above.
    const screen_run file =
        run_screen("epat.dat<Enter><Enter><Enter><Enter><Enter><Enter>" + cursor_walk, run_plot_data_file);
    ASSERT_EQ(horn.frames.size(), 3u);
    ASSERT_EQ(file.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Everything but the seven title cells of the read-out (row 17, columns 2..8).
        size_t differing = 0;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                const bool title_cells =
                    y >= 16 * cell_height && y < 17 * cell_height && x >= cell_width && x < 8 * cell_width;
                const size_t at = static_cast<size_t>(y * screen_width + x);
                // Counted rather than asserted per pixel, so a mismatch gives one message and not
                // thousands.
                if (!title_cells && horn.frames[i][at] != file.frames[i][at]) ++differing;
            }
        EXPECT_EQ(differing, 0u) << "cursor position " << i;
        // substr(8) drops columns 1 to 8, and with them the title that may differ.
        EXPECT_EQ(horn.row(i, 17).substr(8), file.row(i, 17).substr(8));
        EXPECT_EQ(horn.row(i, 18), file.row(i, 18));
    }
    EXPECT_TRUE(has(horn.row(0, 17), "E-plane =   0.00 dB")) << horn.row(0, 17);
    EXPECT_TRUE(has(horn.row(1, 18), "at Theta=   6.0 deg.")) << horn.row(1, 18);
    EXPECT_TRUE(has(horn.row(2, 18), "at Theta=  -4.0 deg.")) << horn.row(2, 18);
}

TEST_F(AperturePatternFiles, WrittenPlaneFollowsTheLetter) {
    // The E-plane sectoral horn's H-plane is the cosine-aperture pattern; its E-plane the Fresnel one.
    run_horn(1, x_band + "<Enter><Down><Enter><Backspace>H<Enter><Enter><Enter><Enter><Enter>");
    // One run writes both files; comparing them shows that the letter chooses the data as well as
    // the name.
    const auto h = file_read_lines("HPAT.DAT");
    const auto e = file_read_lines("EPAT.DAT");
    ASSERT_TRUE(h && e);
    ASSERT_EQ(h->size(), 91u);
    ASSERT_EQ(e->size(), 91u);
    // The 14 cm aperture in wavelengths of 3 cm, about 4.67.
    const float a_w = 0.14f / 0.03f;
    // i counts points from 1, with point 46 at 0 degrees: 50, 55, 60 and 80 are 8, 18, 28 and 68
    // degrees. The line must begin with that angle before its level is read.
    for (int i : {50, 55, 60, 80}) {
        const float angle = static_cast<float>(2 * (i - 46));
        const std::string expected_prefix = std::to_string(static_cast<int>(angle)) + ",";
        ASSERT_EQ((*h)[static_cast<size_t>(i - 1)].rfind(expected_prefix, 0), 0u) << (*h)[static_cast<size_t>(i - 1)];
        const float level = std::stof((*h)[static_cast<size_t>(i - 1)].substr(expected_prefix.size()));
        const float field = cosine_field(a_w, angle * 0.0174533f);
        // 20 * 0.4343 * ln(field) is 20 log10(field) with a rounded constant, and fields of 0.001
        // or less are written as -60 dB. The rounding matters: near -60 dB an exact log10 would
        // differ by about 0.0008 dB, more than the tolerance of 0.0001.
        EXPECT_NEAR(level, field > 0.001f ? 20 * 0.4343f * std::log(field) : -60.0f, 1e-4f) << angle;
    }
    EXPECT_NE(*h, *e);
    // The H-plane sectoral horn offers "H" first.
    std::filesystem::remove("HPAT.DAT");
    // No letter is typed here. The earlier HPAT.DAT was removed first, so finding one shows that
    // this horn offered H by itself.
    run_horn(2, x_band + "<Enter><Down><Enter><Enter><Enter>");
    EXPECT_TRUE(file_exists("HPAT.DAT"));
}

TEST_F(AperturePatternFiles, WriteFailureAndOtherLetters) {
    // Makes writes to this one name fail, so the run must beep once, leave no file and still carry
    // on to its snapshot.
    files_fail_writes_for("EPAT.DAT");
    const screen_run failed = run_horn(3, x_band + "<Enter><Down><Enter><Enter><Enter><Snap>");
    EXPECT_EQ(failed.beeps, 1);  // the write-error box
    EXPECT_FALSE(file_exists("EPAT.DAT"));
    // Cleared before the next run, which has to write the same name successfully.
    files_clear_failures();
    // A letter other than E or H keeps the last name and writes no lines.
    const screen_run other = run_horn(3, x_band + "<Enter><Down><Enter><Enter><Enter><Snap>"
                                                  "<Enter><Backspace>X<Enter><Snap><Enter>");
    ASSERT_EQ(other.snaps.size(), 2u);
    EXPECT_TRUE(has(other.row(1, 20), "Filename? EPAT.DAT")) << other.row(1, 20);
    const auto none = file_read_all("EPAT.DAT");
    // The same run first wrote EPAT.DAT with the letter E, so an empty file shows that the X write
    // opened it again and put nothing in.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // Removed so that the run without a computation has to create the empty file itself.
    std::filesystem::remove("EPAT.DAT");
    // Esc before any computation: plotting and writing use zero points, and nothing breaks.
    const screen_run empty =
        run_horn(3, "<Esc><Down><Enter><Enter><Enter><Enter><Snap><Esc><Down><Enter><Enter><Enter>");
    EXPECT_EQ(empty.beeps, 0);
    const auto zero = file_read_all("EPAT.DAT");
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->empty());
}

// With a 3 cm wavelength, s = 3^2 / (2 * 3 * 4) = 0.375, and 360 * 0.375 gives the 135 degrees of
// phase error. The optimum radius, sqrt(3 * 3 * 4) / 2 = 3.0 cm, equals the radius typed. For kind
// 1, 20 log10(2 pi * 3 / 3) = 16.0 dB less 2.91 dB gives 13.1 dB.
TEST(ConicalHornScreen, ResultsAtTheOptimumRadius) {
    // a = 3 cm, L = 4 cm at 10 GHz: s = 0.375, where the smooth horn loses 2.91 dB.
    const struct {
        int kind;
        const char* directivity;
    } cases[] = {
        {1, "The directivity is 13.1 dB"},
        {2, "The directivity is 12.5 dB"},
    };
    for (const auto& c : cases) {
        const screen_run r = run_cone(c.kind, "10<Enter>3<Enter>4<Enter><Enter><Snap>");
        ASSERT_EQ(r.snaps.size(), 1u);
        EXPECT_TRUE(at_col(r.row(0, 19), 33, "Maximum phase error is 135.0\u00b0")) << r.row(0, 19);
        EXPECT_TRUE(at_col(r.row(0, 20), 33, "Optimum aperture radius is   3.0 cm")) << r.row(0, 20);
        EXPECT_TRUE(at_col(r.row(0, 21), 33, c.directivity)) << r.row(0, 21);
        EXPECT_TRUE(at_col(r.row(0, 8), 33, "Enter pattern increment (deg): 2 "));
    }
    // A zero radius is refused only after the last prompt has been answered. The snapshot then
    // finds the frequency prompt back with its 10, and row 6 still blank because the radius has
    // not been asked for again.
    const screen_run bad = run_cone(1, "10<Enter>0<Enter>4<Enter><Enter><Snap><Esc>");
    ASSERT_EQ(bad.snaps.size(), 1u);
    EXPECT_EQ(bad.beeps, 1);
    EXPECT_TRUE(at_col(bad.row(0, 5), 33, "Enter the frequency (GHz): 10 ")) << bad.row(0, 5);
    EXPECT_TRUE(at_col(bad.row(0, 6), 33, std::string(45, ' '))) << "asked again from the top";
}

TEST_F(AperturePatternFiles, ConicalPatternTypeIsKeptAndChoosesTheFile) {
    // Plot with "H", then the file panel offers "H"; the corrugated planes are identical.
    const screen_run r = run_cone(2, "10<Enter>6<Enter>20<Enter><Enter>"
                                     "<Enter><Enter><Backspace>H<Enter><Enter><Esc>"
                                     "<Enter><Enter><Snap><Esc>"
                                     "<Down><Enter><Enter><Enter>"
                                     "<Enter><Backspace>E<Enter><Enter>");
    ASSERT_EQ(r.snaps.size(), 1u);
    // The file panel was opened without typing a letter, so the H shown here was carried over from
    // the plot panel.
    EXPECT_TRUE(has(r.row(0, 20), "Pattern type (E/H/B):H")) << r.row(0, 20);
    // The first write accepts the offered H and the second replaces it with E, so one run leaves
    // both files.
    const auto h = file_read_lines("HPAT.DAT");
    const auto e = file_read_lines("EPAT.DAT");
    ASSERT_TRUE(h && e);
    EXPECT_EQ(h->size(), 91u);
    EXPECT_EQ(*h, *e);
}

namespace {
screen_run run_dish(const std::string& script) { return run_screen(script, run_parabolic_reflector); }
}  // namespace

// Checks hand-workable dishes. At f/D = .25 the rim lies 2 atan(1 / (4 * .25)) = 90 degrees off
// the feed axis, so a feed that radiates only forwards spills nothing; at .2 the rim is beyond 90.
// A 100 cm dish at 3 cm wavelength has (100 pi / 3)^2, or 40.4 dB, and a taper of 0.565 takes off
// 2.5 dB to leave 37.9.
TEST(ReflectorScreen, WorkedCases) {
    const struct {
        const char* name;
        // An empty roughness counts as zero, hence the efficiency of 1.000. At the feed choice
        // <Enter> alone takes N, <Down> the 3 dB beamwidth and <Up> the 10 dB one. A beamwidth
        // gives N from cos^N(half angle): 54.46 degrees at half power gives 5.9, used as 4, and 90
        // degrees at a tenth gives 6.6, used as 6.
        std::string keys;
        std::vector<std::pair<int, std::string>> rows;
    } cases[] = {
        {"focus in the aperture plane, N = 2",
         "10<Enter>.25<Enter>100<Enter><Enter><Enter>2<Enter>",
         {{17, "Spillover efficiency = 1.000"},
          {18, "Taper efficiency = 0.565"},
          {19, "Roughness efficiency = 1.000"},
          {20, "Aperture efficiency = 0.565"},
          {21, "Directivity = 37.9 dB"},
          {22, "3 dB beamwidth =  2.33 deg"}}},
        {"focus in the aperture plane, N = 8",
         "10<Enter>.25<Enter>100<Enter><Enter><Enter>8<Enter>",
         {{17, "Spillover efficiency = 1.000"}, {18, "Taper efficiency = 0.217"}}},
        {"3 dB beamwidth for N = 5.9 uses 4",
         "10<Enter>.25<Enter>156<Enter><Enter><Down><Enter>54.46<Enter>",
         {{10, "...will use N = 4"},
          {20, "Aperture efficiency = 0.373"},
          {21, "Directivity = 40.0 dB"},
          {22, "3 dB beamwidth =  1.84 deg"}}},
        {"10 dB beamwidth",
         "10<Enter>.4<Enter>100<Enter>.05<Enter><Up><Enter>90<Enter>",
         {{10, "...will use N = 6"}, {19, "Roughness efficiency = 0.957"}}},
        {"deep dish",
         "10<Enter>.2<Enter>100<Enter><Enter><Enter>4<Enter>",
         {{17, "Spillover efficiency = 1.000"}, {20, "Aperture efficiency = 0.239"}, {21, "Directivity = 34.2 dB"}}},
    };
    for (const auto& c : cases) {
        const screen_run r = run_dish(c.keys + "<Snap>");
        ASSERT_EQ(r.snaps.size(), 1u) << c.name;
        for (const auto& [row, text] : c.rows)
            EXPECT_TRUE(at_col(r.row(0, row), 33, text)) << c.name << "\n" << r.row(0, row);
        EXPECT_TRUE(at_col(r.row(0, 8), 33, "Enter rms surface roughness (cm): ")) << r.row(0, 8);
        EXPECT_EQ(r.beeps, 0) << c.name;
    }
}

// Shows where each refusal returns to: a bad feed value to its own prompt, a bad dish value to the
// first prompt.
TEST(ReflectorScreen, RefusalsAndTheNextPass) {
    // A bad N, a beamwidth of 180 and a surface too rough to leave anything are refused.
    const screen_run n = run_dish("10<Enter>.4<Enter>100<Enter><Enter><Enter>5<Enter><Snap>");
    EXPECT_EQ(n.beeps, 1);
    EXPECT_TRUE(at_col(n.row(0, 9), 33, "Enter N (2, 4, 6, or 8):  ")) << n.row(0, 9);
    // At 180 degrees the half angle is 90, where the cosine is zero and no N fits. The rejected
    // value stays in the prompt, unlike the refused N above, which comes back blank.
    const screen_run bw = run_dish("10<Enter>.4<Enter>100<Enter><Enter><Down><Enter>180<Enter><Snap>");
    EXPECT_EQ(bw.beeps, 1);
    EXPECT_TRUE(has(bw.row(0, 9), "Enter the 3 dB beamwidth (deg): 180 ")) << bw.row(0, 9);
    // The zero f/D is refused after the roughness prompt. The last <Enter> then accepts the
    // frequency again, so the snapshot is at the f/D prompt.
    const screen_run geometry = run_dish("10<Enter>0<Enter>100<Enter><Enter><Enter><Snap>");
    EXPECT_EQ(geometry.beeps, 1);
    EXPECT_TRUE(at_col(geometry.row(0, 6), 33, "Enter the f/D ratio:  ")) << geometry.row(0, 6);
    // Every value is acceptable alone, but 3 cm of roughness at 3 cm wavelength gives exp(-(4
    // pi)^2), about exp(-158), which leaves no usable efficiency.
    const screen_run rough = run_dish("10<Enter>.4<Enter>100<Enter>3<Enter><Enter>4<Enter><Snap>");
    EXPECT_EQ(rough.beeps, 1);
    EXPECT_TRUE(has(rough.row(0, 5), "Enter the frequency (GHz): 10 ")) << "a new pass keeps the values";
    // Esc at the results starts a new pass with every value as its default.
    const screen_run again = run_dish("10<Enter>.4<Enter>100<Enter><Enter><Enter>4<Enter>x<Esc><Snap>");
    ASSERT_EQ(again.snaps.size(), 1u);
    EXPECT_TRUE(at_col(again.row(0, 5), 33, "Enter the frequency (GHz): 10 ")) << again.row(0, 5);
    EXPECT_TRUE(at_col(again.row(0, 6), 33, std::string(40, ' '))) << again.row(0, 6);
    EXPECT_TRUE(at_col(again.row(0, 17), 33, "   ")) << "results erased";
}

TEST(ReflectorScreen, RoughDishesAt24GHzAreAskedAgain) {
    // 24 GHz, f/D 0.4, 10 cm, cos^4 feed: 1 cm rms roughness printed an infinite beamwidth and
    // 0.3 cm one of about 790 degrees. Each brings the input-error box and the dish prompts
    // again with the values typed; 0.05 cm still keeps a pencil beam.
    for (const char* rough : {"1", ".3"}) {
        // After the refusal three <Enter> keys accept the frequency, f/D and diameter again, which
        // puts the second snapshot at the roughness prompt.
        const screen_run r = run_dish(std::string("24<Enter>.4<Enter>10<Enter>") + rough +
                                      "<Enter><Enter>4<Enter><Snap><Enter><Enter><Enter><Snap>");
        ASSERT_EQ(r.snaps.size(), 2u) << rough;
        EXPECT_EQ(r.beeps, 1) << rough;
        EXPECT_TRUE(at_col(r.row(0, 5), 33, "Enter the frequency (GHz): 24 ")) << r.row(0, 5);
        // Row 22 is where the beamwidth is printed, so a blank row shows that the refusal came
        // before any output.
        EXPECT_TRUE(at_col(r.row(0, 22), 33, std::string(26, ' '))) << "nothing printed: " << r.row(0, 22);
        EXPECT_TRUE(at_col(r.row(1, 8), 33, std::string("Enter rms surface roughness (cm): ") + rough + " "))
            << r.row(1, 8);
    }
    // The wavelength is 1.25 cm, so .05 cm gives exp(-(4 pi * .05 / 1.25)^2) = exp(-0.253) =
    // 0.777. The same sum for .3 cm gives about 0.0001, which is why that dish is refused.
    const screen_run ok = run_dish("24<Enter>.4<Enter>10<Enter>.05<Enter><Enter>4<Enter><Snap>");
    ASSERT_EQ(ok.snaps.size(), 1u);
    EXPECT_EQ(ok.beeps, 0);
    EXPECT_TRUE(at_col(ok.row(0, 19), 33, "Roughness efficiency = 0.777")) << ok.row(0, 19);
    EXPECT_TRUE(at_col(ok.row(0, 22), 33, "3 dB beamwidth = ")) << ok.row(0, 22);
}
