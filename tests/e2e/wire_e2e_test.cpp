// The wire antenna screens driven through the real program: worked examples
// to the printed digit, refusals, the matrix dump and the pattern file.
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// Each string walks the menus from program start to one screen, so it has to come first in a run's
// keys. The number of Downs follows the menu order: a new entry above one of these shifts it, and
// the key path has to change with it.
const std::string to_dipole = "<Enter><Enter>";
const std::string to_rcs = "<Enter><Down><Enter>";
const std::string to_folded = "<Enter><Down><Down><Enter>";
const std::string to_yagi = "<Enter><Down><Down><Down><Enter>";
const std::string to_array = "<Down><Enter><Down><Down><Down><Enter>";

// Each value typed and ended with Enter; "" accepts the shown default.
std::string type(const std::vector<std::string>& values) {
    // Nothing in a value is escaped, so key names inside it act as keys, which retype relies on:
    // type({"1", retype("3")}) gives "1<Enter><Backspace>3<Enter>".
    std::string s;
    for (const auto& v : values)
        s += v + "<Enter>";
    return s;
}
// Replaces a default of one character (the mode count shows "1").
std::string retype(const std::string& v) { return "<Backspace>" + v; }

// Takes the row number as has_text_at does, counted from 1, so row 17 is index 16 of the snapshot.
// Both at() calls throw when the snapshot or the row is absent, which fails the test instead of
// reading past the end.
std::string row(const e2e::run_result& r, size_t snap, int row_number) {
    return r.snaps.at(snap).at(static_cast<size_t>(row_number - 1));
}

}  // namespace

// The six values are frequency, length, radius, mode count, generator mode and the loads question,
// with the last three left at their defaults. At 1 GHz a wavelength is about 30 cm, so 15 cm is
// the half wave.
TEST(WireE2E, HalfWaveDipoleAndItsMatrixDump) {
    const auto r = e2e::run(to_dipole + type({"1", "15", ".01", "", "", ""}) + "<Snap>");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 33, "Dipole input impedance=  73.1    42.4 \u03a9"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "Dipole gain= 2.2 dB"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "Efficiency=100 %"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 25, 30, "Esc to backup or quit"));
    EXPECT_EQ(row(r, 0, 16).find("CAUTION"), std::string::npos);
    // One mode gives a 1 x 1 matrix, hence a single line. rfind with position 0 tests the start of
    // the text, and a first line end that sits two bytes before the end proves that no second line
    // follows.
    const std::string dump = e2e::read_file(r.work_dir / "zmatrix.dat");
    EXPECT_EQ(dump.rfind("1,1,73.1", 0), 0u) << dump;
    EXPECT_EQ(dump.find("\r\n"), dump.size() - 2) << dump;  // exactly one line
    EXPECT_EQ(dump.find(' '), std::string::npos);
}

// Builds its own folder and command line instead of calling e2e::run, because the folder must be
// locked after its files are in place and the program may have to start as another user. The
// process id in the name keeps test processes running at once apart.
TEST(WireE2E, AMatrixDumpThatCannotBeWrittenIsShownUntilEscAndKeepsTheOldFile) {
    // A folder the user may not write in: as root, the run drops to nobody (root writes anywhere).
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("miran-e2e-readonly-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "snaps");
    std::ofstream(dir / "zmatrix.dat", std::ios::binary) << "old\r\n";
    // The first snapshot is taken while the box is up, the next Esc closes it, and the second
    // snapshot shows the results behind it.
    std::ofstream(dir / "keys.txt", std::ios::binary)
        << to_dipole + type({"1", "15", ".01", "", "", ""}) + "<Snap><Esc><Snap><Esc><Esc><Esc>";
    // The snapshot folder is opened to everybody, as the program may run under another user id and
    // still has to write there. Its parent then loses write permission, so no entry can be
    // created, renamed or removed in it, while read and execute still allow the cd and the opening
    // of keys.txt.
    fs::permissions(dir / "snaps", fs::perms::all);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    std::string as_user;
    if (::geteuid() == 0) {
        if (std::system("setpriv --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv to leave root";
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // The shell changes folder before any switch of user, and the single quotes hold paths with
    // blanks together. An exit status of 0 is part of the test: a failed dump must not end the
    // program with an error.
    const std::string cmd = "cd '" + dir.string() + "' && " + as_user + "'" + MIRAN_BINARY +
                            "' --headless --keys keys.txt --snap-dir snaps > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The box (drawn in the graphics font, so only the picture shows it) is light green
    // at its top left inside the outline.
    std::vector<bool> box;
    std::vector<std::vector<std::string>> snaps;
    for (const char* name : {"snap-001", "snap-002"}) {
        const std::string png = e2e::read_file(dir / "snaps" / (std::string(name) + ".png"));
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << name;
        // The format has to be set between the two read calls: PNG_IMAGE_SIZE works out the buffer
        // from it, and the finishing call converts the pixels to it, whatever the file holds.
        img.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
        // Offset of the pixel at x 200, y 160, with three bytes a pixel and no padding between
        // rows. In a picture 640 wide that would be (160 * 640 + 200) * 3 = 307800.
        const size_t at = (160u * img.width + 200u) * 3;
        box.push_back(rgb[at] == 85 && rgb[at + 1] == 255 && rgb[at + 2] == 85);
        std::istringstream in(e2e::read_file(dir / "snaps" / (std::string(name) + ".txt")));
        snaps.emplace_back();
        for (std::string line; std::getline(in, line);)
            snaps.back().push_back(line);
    }
    EXPECT_EQ(e2e::read_file(dir / "zmatrix.dat"), "old\r\n");
    // Write permission must come back before remove_all, which cannot delete entries from a locked
    // folder. The checks below work on copies in memory, so a failure there leaves no folder
    // behind.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
    // The box stands until Esc; then the results as ever.
    EXPECT_EQ(box, (std::vector<bool>{true, false}));
    ASSERT_GE(snaps[1].size(), 19u);
    EXPECT_TRUE(e2e::has_text_at(snaps[1], 17, 33, "Dipole input impedance=  73.1    42.4 \u03a9"));
}

// After the Y come six load values, a real and an imaginary part for each of the three modes. The
// first is -20 and the other five keep their defaults.
TEST(WireE2E, DipoleLoadsGeneratorAndCaution) {
    // Three modes (generator default 2), a negative-resistance load on mode 1.
    const auto r = e2e::run(to_dipole + type({"1", "15", ".01", retype("3"), "", retype("Y")}) + "<Snap>" +
                            type({retype("-20"), "", "", "", "", ""}) + "<Snap>");
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 9, 33, "Enter mode number of generator: 2"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 10, 33, "Enter load # 1: Re: 0"));
    const std::string eff = row(r, 1, 19).substr(32);
    ASSERT_EQ(eff.rfind("Efficiency=", 0), 0u) << eff;
    // "Efficiency=" is 11 characters long, and stoi skips leading blanks and stops at the blank
    // before the percent sign. The negative resistance feeds power in, so the figure has to pass
    // 100; a plain "Efficiency=100 %" fails here.
    EXPECT_GT(std::stoi(eff.substr(11)), 100) << eff;

    // 31 modes on 15 cm at 0.1 GHz: segments far below 0.01 wavelength.
    const auto c = e2e::run(to_dipole + type({".1", "15", ".01", retype("31"), "", ""}) + "<Snap>");
    // The wavelength at 0.1 GHz is about 300 cm, and 15 cm shared among 31 modes is roughly 0.5 cm
    // each, or 0.0016 wavelength. The caution does not stop the solution: the impedance is still
    // printed.
    ASSERT_GE(c.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(c.snaps[0], 16, 1, "CAUTION - SEGMENT LENGTH < 0.01 WVL."));
    EXPECT_TRUE(e2e::has_text_at(c.snaps[0], 17, 33, "Dipole input impedance="));
}

TEST(WireE2E, ElectricallyShortDipoleThroughTheScreen) {
    // 0.15 wavelength on 31 modes: about 4.2 - j 1290 ohms and 1.8 dB (single
    // precision showed 0.1 %11880.0 and -10.9 dB); the reactance overflows its field.
    const auto r = e2e::run(to_dipole + type({".3", "15", ".01", retype("31"), "", ""}) + "<Snap>");
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 16, 1, "CAUTION - SEGMENT LENGTH < 0.01 WVL."));
    // The % stands in front of a number too wide for its field, and the number itself is still
    // printed in full after it.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 33, "Dipole input impedance=   4.2  %-1290.6 \u03a9"))
        << row(r, 0, 17);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "Dipole gain= 1.8 dB")) << row(r, 0, 18);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "Efficiency=100 %")) << row(r, 0, 19);
}

TEST(WireE2E, DipoleEntryRefusals) {
    // Each row: frequency, length, radius, modes; refused ones come back to an
    // empty form with the frequency asked again, accepted ones ask the generator.
    struct row_case {
        std::string f, l, a, n;
        bool accepted;
    };
    // The mode count is tried on both sides of its upper limit, 31 and 32, then at zero and at a
    // fraction. The other rows make one of radius, frequency or length zero or negative and keep
    // the rest valid, so each refusal has one cause.
    const row_case cases[] = {
        {"1", "15", ".01", "31", true},   {"1", "15", ".01", "32", false}, {"1", "15", ".01", "0", false},
        {"1", "15", ".01", "2.5", false}, {"1", "15", "0", "1", false},    {"0", "15", ".01", "1", false},
        {"1", "-15", ".01", "1", false},
    };
    for (const auto& c : cases) {
        const auto r = e2e::run(to_dipole + type({c.f, c.l, c.a, retype(c.n)}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        const bool asks_generator = e2e::has_text_at(r.snaps[0], 9, 33, "Enter mode number of generator:");
        EXPECT_EQ(asks_generator, c.accepted) << c.f << " " << c.l << " " << c.a << " " << c.n;
        // A refusal clears the form, so row 6, below the frequency prompt, must be 80 blanks.
        // Without this check a form that merely stopped at the bad value would pass as well.
        if (!c.accepted) {
            EXPECT_EQ(row(r, 0, 6), std::string(80, ' ')) << c.n;
        }
    }
    // A generator outside 1..N is asked again.
    const auto g = e2e::run(to_dipole + type({"1", "15", ".01", retype("3"), retype("4")}) + "<Snap>");
    // The refused 4 stays visible in row 9. Row 10, where load entry shows up in the test above,
    // is still blank, so the form has not moved on.
    EXPECT_TRUE(e2e::has_text_at(g.snaps.at(0), 9, 33, "Enter mode number of generator: 4"));
    EXPECT_EQ(row(g, 0, 10), std::string(80, ' '));
}

TEST(WireE2E, FoldedDipoleWorkedExamples) {
    struct row_case {
        std::string length;
        std::string isolated, folded;
    };
    const row_case cases[] = {
        {"15", "Isolated dipole impedance=  73.07    38.59 \u03a9",
         "Folded dipole input impedance= 292.3   154.4 \u03a9"},
        {"14", "Isolated dipole impedance=  59.98     5.50 \u03a9",
         "Folded dipole input impedance= 237.4    32.7 \u03a9"},
    };
    // The equivalent radius is the root of radius times spacing, sqrt(0.1 * 1) = 0.3162 cm, and
    // the line impedance is 120 * acosh(1 / 0.2) = 275.1 ohms. At 15 cm, a half wave, the folded
    // impedance is four times the isolated one: 4 * 73.07 = 292.3. At 14 cm the line mode shunts
    // it a little, so 4 * 59.98 = 239.9 drops to 237.4.
    for (const auto& c : cases) {
        const auto r = e2e::run(to_folded + type({"1", c.length, ".1", ".1", "1", ""}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 33, "Equivalent radius=0.3162 cm")) << row(r, 0, 17);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, c.isolated)) << row(r, 0, 18);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "T-line characteristic impedance= 275.1 \u03a9"))
            << row(r, 0, 19);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 20, 33, c.folded)) << row(r, 0, 20);
    }
    // Touching conductors are refused.
    const auto t = e2e::run(to_folded + type({"1", "15", ".5", ".5", "1", ""}) + "<Snap>");
    // The two radii of .5 add up to the spacing of 1, which already counts as touching. The form
    // goes back to the frequency, and the result rows stay blank.
    EXPECT_TRUE(e2e::has_text_at(t.snaps.at(0), 5, 33, "Enter the frequency (GHz): 1"));
    EXPECT_EQ(row(t, 0, 17), std::string(80, ' '));
}

TEST(WireE2E, DipoleRcsWorkedExamples) {
    struct row_case {
        std::string loads;
        std::string thi, ths, dbsm, dbwvl;
    };
    // The load of -42.4 ohms cancels the reactance of the half-wave dipole, which raises the cross
    // section from -12.4 to -11.1 dBsm. The second unit differs by 20 * log10(0.3), about -10.5
    // dB, so -12.4 dBsm reads -1.9 dB/wvl. Incidence at 0, along the wire, gives the -100.0 dBsm
    // row.
    const row_case cases[] = {
        {type({"N"}), "90", "90", " -12.4 dBsm", "  -1.9 dB/wvl"},
        {type({retype("Y"), "", retype("-42.4")}), "90", "90", " -11.1 dBsm", "  -0.7 dB/wvl"},
        {type({"N"}), "0", "90", "-100.0 dBsm", " -89.5 dB/wvl"},
    };
    for (const auto& c : cases) {
        const auto r = e2e::run(to_rcs + type({"1", "15", ".01", ""}) + c.loads + type({c.thi, c.ths}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "Dipole RCS = " + c.dbsm)) << row(r, 0, 19);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 20, 33, "Dipole RCS = " + c.dbwvl)) << row(r, 0, 20);
    }
}

TEST(WireE2E, YagiWorkedExamplesAndLimits) {
    struct row_case {
        std::string modes;
        std::string z, gain, fb;
    };
    const row_case cases[] = {
        {"1", "Input impedance=  19.5    33.3 \u03a9", "Forward gain=  9.0 dB", "Front-to-back ratio= 10.1 dB"},
        {"3", "Input impedance=  20.8    42.5 \u03a9", "Forward gain=  9.1 dB", "Front-to-back ratio=  8.9 dB"},
    };
    // The values after the mode count are reflector length, fed element length and spacing, then
    // the length and spacing of the one director.
    for (const auto& c : cases) {
        const auto r =
            e2e::run(to_yagi + type({"1", "1", ".1", retype(c.modes), "15.5", "14.5", "6", "13.5", "6"}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 30, c.z)) << row(r, 0, 18);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 30, c.gain)) << row(r, 0, 19);
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 20, 30, c.fb)) << row(r, 0, 20);
    }
    // Directors x modes: 10 x 2 (24 modes) goes on to the director prompts;
    // 10 x 3, 11 directors, -1 and 1.5 directors are refused.
    struct limit_case {
        std::string directors, modes;
        bool accepted;
    };
    const limit_case limits[] = {
        {"10", "2", true}, {"10", "3", false}, {"11", "1", false}, {"-1", "1", false}, {"1.5", "1", false}};
    for (const auto& c : limits) {
        const auto r =
            e2e::run(to_yagi + type({"1", c.directors, ".1", retype(c.modes), "15.5", "14.5", "6"}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        // The keys stop after the fed element's spacing, so an accepted form stands at the first
        // director prompt in row 11. That prompt is the sign that the limits were passed.
        EXPECT_EQ(e2e::has_text_at(r.snaps[0], 11, 30, "Enter director #1 length (cm): "), c.accepted)
            << c.directors << " x " << c.modes;
    }
    // Ten directors: the spacing of director 10 stands below its length, clear of it.
    std::string ten = type({"1", "10", ".1", "", "15.5", "14.5", "6"});
    for (int m = 1; m <= 9; ++m)
        ten += type({"13.5", "6"});
    // The last spacing is typed without Enter, so the form is still on screen with director 10 in
    // view when the snapshot is taken.
    const auto t = e2e::run(to_yagi + ten + "13.5<Enter>6<Snap>");
    ASSERT_GE(t.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(t.snaps[0], 11, 30, "Enter director #10 length (cm): 13.5 ")) << row(t, 0, 11);
    EXPECT_EQ(row(t, 0, 11).find("Spacing"), std::string::npos) << row(t, 0, 11);
    EXPECT_TRUE(e2e::has_text_at(t.snaps[0], 12, 66, "Spacing: 6")) << row(t, 0, 12);

    // A director length of 0 is asked again.
    const auto z = e2e::run(to_yagi + type({"1", "1", ".1", "", "15.5", "14.5", "6", "0", "6"}) + "<Snap>");
    EXPECT_TRUE(e2e::has_text_at(z.snaps.at(0), 11, 30, "Enter director #1 length (cm): "));
    EXPECT_EQ(row(z, 0, 18).find("Input impedance"), std::string::npos);
}

TEST(WireE2E, TwoDipoleArrayImpedancesAndPatternFile) {
    // The first group is frequency, dipole count, length, radius and two defaults. Each dipole
    // then takes four values, its x and y and the real and imaginary feed voltage, so the second
    // dipole stands 15 cm from the first along y.
    const std::string data = type({"1", "2", "15", ".01", "", ""}) + type({"", "", "", ""}) + type({"", "15", "", ""});
    // Once solved, the menu stands on Plot Patterns. Down and Enter therefore pick the entry
    // beneath it, which writes EPAT.DAT after two accepted defaults.
    const auto r = e2e::run(to_array + data + "<Snap><Down><Enter>" + type({"", ""}) + "<Snap>");
    ASSERT_GE(r.snaps.size(), 2u);
    // Equal dipoles with equal feeds carry equal currents, so both show the self impedance plus
    // the mutual one: 73.1 + j42.4 with about -12.5 - j29.9 gives 60.6 + j12.5.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 33, "Zin(1)=  60.6    12.5")) << row(r, 0, 18);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 33, "Zin(2)=  60.6    12.5")) << row(r, 0, 19);
    const std::string file = e2e::read_file(r.work_dir / "EPAT.DAT");
    EXPECT_EQ(file.substr(0, 9), "-90,-60\r\n");
    int lines = 0;
    for (size_t p = file.find("\r\n"); p != std::string::npos; p = file.find("\r\n", p + 2))
        ++lines;
    // One line for each degree from -90 to 90 makes 181. The line end in front of "90" in the next
    // check makes sure that the last angle is 90 and not the tail of a longer number.
    EXPECT_EQ(lines, 181);
    EXPECT_EQ(file.substr(file.size() - 10), "\r\n90,-60\r\n");
    // With one mode on each dipole, entry 2,2 is the second dipole's own impedance, the same 73.1
    // as for a single dipole.
    EXPECT_NE(e2e::read_file(r.work_dir / "zmatrix.dat").find("2,2,73.1"), std::string::npos);

    // Enter Data asks again over the screen as it stands: the last impedances
    // stay until the new solution.
    const auto again = e2e::run(to_array + data + "<Up><Enter><Snap>");
    ASSERT_GE(again.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(again.snaps[0], 5, 33, "Enter the frequency (GHz): 1")) << row(again, 0, 5);
    EXPECT_TRUE(e2e::has_text_at(again.snaps[0], 18, 33, "Zin(1)=  60.6    12.5")) << row(again, 0, 18);

    // Esc at a plot option returns to the menu still on Plot Patterns.
    const auto back = e2e::run(to_array + data + "<Enter><Esc><Enter><Snap>");
    // The second Enter comes without an arrow key before it, so the plot prompt can appear again
    // only if Esc left the menu on the same entry.
    ASSERT_GE(back.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(back.snaps[0], 21, 4, "Plot type (P/R): ")) << row(back, 0, 21);
}

TEST(WireE2E, ArrayRefusalsAndUnsolvableConfiguration) {
    // 13 dipoles, 0 dipoles, 12 x 5 modes refused; 12 x 3 accepted (asks dipole 1).
    struct limit_case {
        std::string dipoles, modes;
        bool accepted;
    };
    // The product of dipoles and modes is limited as well as the dipole count: 12 x 5 = 60 is
    // refused and 12 x 3 = 36 is accepted, both with an allowed 12 dipoles.
    const limit_case limits[] = {{"13", "1", false}, {"0", "1", false}, {"12", "5", false}, {"12", "3", true}};
    for (const auto& c : limits) {
        const auto r = e2e::run(to_array + type({"1", c.dipoles, "15", ".01", retype(c.modes), ""}) + "<Snap>");
        ASSERT_GE(r.snaps.size(), 1u);
        EXPECT_EQ(e2e::has_text_at(r.snaps[0], 11, 33, "Dipole #1: coords (cm)   x= 0"), c.accepted)
            << c.dipoles << " x " << c.modes;
    }
    // Seven dipoles 20 cm apart: the seventh in the second column, number right-aligned.
    std::string seven = type({"1", "7", "15", ".01", "", ""});
    // The y values run 0, 20, 40 up to 120 cm, and each replaces the one-character default.
    for (int i = 0; i < 7; ++i)
        seven += type({"", retype(std::to_string(20 * i)), "", ""});
    const auto s7 = e2e::run(to_array + seven + "<Snap>");
    ASSERT_GE(s7.snaps.size(), 1u);
    // The first column holds six results, in rows 18 to 23. The seventh starts again at row 18 in
    // column 57.
    EXPECT_TRUE(e2e::has_text_at(s7.snaps[0], 23, 33, "Zin(6)=")) << row(s7, 0, 23);
    EXPECT_TRUE(e2e::has_text_at(s7.snaps[0], 18, 57, "Zin( 7)=")) << row(s7, 0, 18);
    // Two dipoles on the same spot: one line instead of numbers, and no
    // pattern to plot (the input-error box, then the menu again).
    const std::string data = type({"1", "2", "15", ".01", "", ""}) + type({"", "", "", ""}) + type({"", "", "", ""});
    const auto u = e2e::run(to_array + data + "<Snap><Enter><Snap>");
    ASSERT_GE(u.snaps.size(), 2u);
    // Dipoles on the same spot couple to each other as strongly as to themselves, which leaves the
    // matrix without an inverse. The message takes the place of the first result, and row 19 must
    // hold no impedance.
    EXPECT_TRUE(e2e::has_text_at(u.snaps[0], 18, 33, "This configuration cannot be solved.")) << row(u, 0, 18);
    EXPECT_EQ(row(u, 0, 19).find("Zin"), std::string::npos);
    // Enter here tries Plot Patterns. The message still standing afterwards shows that the refused
    // plot did not replace the screen.
    EXPECT_TRUE(e2e::has_text_at(u.snaps[1], 18, 33, "This configuration cannot be solved."));
}
