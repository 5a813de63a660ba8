// Linear and planar array screens and the grating lobe diagram, driven as a user would.
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {
const std::string to_linear = "<Down><Enter><Enter>";
const std::string to_planar = "<Down><Enter><Down><Enter>";
const std::string to_grating = "<Down><Enter><Down><Down><Enter>";
// From Select Action item 1.
const std::string to_table = "<Down><Down><Down><Enter>";
const std::string to_directivity = "<Up><Enter>";

std::string ini(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

std::string linear_ini(const std::string& amplitude, const std::string& phase = "1,0,0",
                       const std::string& files = "\"\",\"\"", int n = 10) {
    return ini({std::to_string(n) + ",15,1," + amplitude + "," + phase + ",1", "\"X\",15,10,0,5,0,1,\"P\"," + files});
}

std::string polls(int n) { return std::string(size_t(n), 'x'); }

// Text of the coefficient table for element r (rows from 6, lines from column 25).
std::string table_line(const std::vector<std::string>& snap, int r) {
    const std::string& l = snap.at(size_t(5 + r - 1));
    // Columns count characters; the table holds ASCII only, so bytes match from column 25.
    return l.substr(24, 33);
}

struct table_case {
    const char* what;
    std::string settings;
    std::vector<std::pair<std::string, std::string>> extra_files;
    std::vector<std::string> lines;  // the expected table lines from element 1
};

TEST(ArraysE2E, CoefficientTableShowsTheSynthesisedWeights) {
    const std::vector<table_case> cases = {
        {"Chebyshev 5, 20 dB",
         linear_ini("2,20,2,-20", "1,0,0", "\"\",\"\"", 5),
         {},
         {"    1      0.518   -5.72      0.0", "    2      0.833   -1.59      0.0", "    3      1.000    0.00      0.0",
          "    4      0.833   -1.59      0.0", "    5      0.518   -5.72      0.0"}},
        {"Chebyshev 10, 26 dB",
         linear_ini("2,26,2,-20"),
         {},
         {"    1      0.361   -8.85      0.0", "    2      0.489   -6.21      0.0", "    3      0.711   -2.97      0.0",
          "    4      0.895   -0.96      0.0", "    5      1.000    0.00      0.0",
          "    6      1.000    0.00      0.0"}},
        {"Chebyshev 6, 20 dB",
         linear_ini("2,20,2,-20", "1,0,0", "\"\",\"\"", 6),
         {},
         {"    1      0.541   -5.34      0.0", "    2      0.777   -2.19      0.0",
          "    3      1.000    0.00      0.0"}},
        {"Taylor 5, 25 dB, n-bar 2",
         linear_ini("3,25,2,-20", "1,0,0", "\"\",\"\"", 5),
         {},
         {"    1      0.438   -7.17      0.0", "    2      0.785   -2.10      0.0",
          "    3      1.000    0.00      0.0"}},
        // 0.26247 to five places: three show 0.262.
        {"Taylor 9, 30 dB, n-bar 4",
         linear_ini("3,30,4,-20", "1,0,0", "\"\",\"\"", 9),
         {},
         {"    1      0.262  -11.62      0.0", "    2      0.462   -6.71      0.0", "    3      0.723   -2.82      0.0",
          "    4      0.924   -0.69      0.0", "    5      1.000    0.00      0.0"}},
        {"Pedestal 0 dB is uniform",
         linear_ini("4,20,2,0", "1,0,0", "\"\",\"\"", 3),
         {},
         {"    1      1.000    0.00      0.0", "    3      1.000    0.00      0.0"}},
        {"Pedestal -20 dB, two elements",
         linear_ini("4,20,2,-20", "1,0,0", "\"\",\"\"", 2),
         {},
         {"    1      0.736   -2.66      0.0", "    2      0.736   -2.66      0.0"}},
        // From files: a negative amplitude shows 180 degrees more; a zero shows 0.001 and -60 dB.
        {"File amplitudes and phases",
         linear_ini("5,20,2,-20", "4,0,0", "\"AMP.TXT\",\"PH.TXT\"", 3),
         {{"AMP.TXT", "1\r\n-.5\r\n0\r\n"}, {"PH.TXT", "10\r\n270\r\n-45\r\n"}},
         {"    1      1.000    0.00     10.0", "    2      0.500   -6.02     90.0",
          "    3      0.001  -60.00    315.0"}},
    };
    for (const auto& c : cases) {
        auto files = c.extra_files;
        files.push_back({"larray.ini", c.settings});
        e2e::run_result r = e2e::run(to_linear + to_table + polls(12) + "<Snap><Esc><Esc><Esc>", files, "table");
        ASSERT_EQ(r.exit_status, 0) << c.what;
        ASSERT_GE(r.snaps.size(), 1u) << c.what;
        EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 4, 26, " Element  Amplitude  dB    Phase")) << c.what;
        for (const std::string& want : c.lines) {
            const int element = std::stoi(want.substr(0, 5));
            EXPECT_EQ(table_line(r.snaps[0], element), want) << c.what << "\n" << r.screen(0);
        }
    }
}

TEST(ArraysE2E, LinearStartsFromDefaultsAndKeepsItsSettingsBetweenEntries) {
    // No settings file: defaults, a computed pattern at once (the directivity of 10
    // half-wave-spaced isotropic elements is 10 dB), and a well-formed file at exit.
    e2e::run_result r = e2e::run(to_linear + "<Snap>" + to_directivity + "<Snap><Esc>" +
                                 // Array Size & Frequency: 7 elements, then compute.
                                 "<Down><Enter><Enter><Backspace><Backspace>7<Enter><Enter><Enter>"
                                 "<Down><Down><Down><Down><Enter><Esc>" +
                                 "<Enter><Snap><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 3u);
    const auto& first = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(first, 5, 33, "Number of elements in array: 10"));
    EXPECT_TRUE(e2e::has_text_at(first, 6, 33, "Element spacing (cm): 15"));
    EXPECT_TRUE(e2e::has_text_at(first, 7, 33, "Operating frequency (GHz): 1"));
    EXPECT_TRUE(e2e::has_text_at(first, 9, 33, "Amplitude Distribution:   Uniform"));
    EXPECT_TRUE(e2e::has_text_at(first, 12, 33, "Phase Distribution:  Broadside Beam"));
    EXPECT_TRUE(e2e::has_text_at(first, 16, 33, "Element type:   Isotropic"));
    EXPECT_TRUE(e2e::has_text_at(first, 21, 33, "Pattern cut (φ=0°or 90°): 0"));
    EXPECT_TRUE(e2e::has_text_at(first, 22, 33, "Pattern increment (deg): 1"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 20, 3, " Directivity = 10.00 dB"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 5, 33, "Number of elements in array: 7")) << r.screen(2);
    EXPECT_EQ(e2e::read_file(r.work_dir / "larray.ini"),
              "7,15,1,1,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n");
}

TEST(ArraysE2E, MalformedSettingsFieldsTakeTheirDefaults) {
    // Unreadable or unusable fields: a fractional count, a word for the spacing, an
    // amplitude kind out of range, a negative increment; the readable ones are kept.
    const std::string bad = ini({"7.5,abc,2.5,9,20,2,-20,2,15,0,2", "\"Y\",12,10,3,5,0,-1,\"R\",\"\",\"\""});
    e2e::run_result r = e2e::run(to_linear + "<Snap><Esc><Esc>", {{"larray.ini", bad}});
    ASSERT_EQ(r.exit_status, 0);
    const auto& s = r.snaps.at(0);
    EXPECT_TRUE(e2e::has_text_at(s, 5, 33, "Number of elements in array: 10")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 6, 33, "Element spacing (cm): 15"));
    EXPECT_TRUE(e2e::has_text_at(s, 7, 33, "Operating frequency (GHz): 2.5"));
    EXPECT_TRUE(e2e::has_text_at(s, 9, 33, "Amplitude Distribution:   Uniform"));
    EXPECT_TRUE(e2e::has_text_at(s, 12, 33, "Phase Distribution:  Specify Scan Angle"));
    EXPECT_TRUE(e2e::has_text_at(s, 16, 33, "Element type:   Dipole"));
    EXPECT_TRUE(e2e::has_text_at(s, 17, 35, "Polarization of elements: (X/Y/Z)? Y"));
    EXPECT_TRUE(e2e::has_text_at(s, 19, 35, "Ground plane separation (cm): 3"));
    EXPECT_TRUE(e2e::has_text_at(s, 22, 33, "Pattern increment (deg): 1"));
    const std::string written = e2e::read_file(r.work_dir / "larray.ini");
    EXPECT_EQ(written.substr(0, written.find('\r')), "10,15,2.5,1,20,2,-20,2,0,0,2");
}

TEST(ArraysE2E, IncrementAndFractionalCountAreRefused) {
    // Pattern Type: cut 0, increment 0 refused and asked again, then 5.
    // Array Size: 4.5 elements refused and asked again.
    e2e::run_result r =
        e2e::run(to_linear + "<Enter><Down><Down><Down><Down><Enter><Enter>" + "<Backspace>0<Enter><Snap>5<Enter>" +
                 "<Up><Up><Up><Up><Up><Enter>" + "<Backspace><Backspace>4.5<Enter><Enter><Enter><Snap>" +
                 "<Backspace><Backspace><Backspace><Backspace>4<Enter><Enter><Enter>" + "<Esc><Snap><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 3u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 22, 33, "Pattern increment (deg): ")) << r.screen(0);
    EXPECT_FALSE(e2e::has_text_at(r.snaps[0], 22, 33, "Pattern increment (deg): 0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 5, 33, "Number of elements in array: 4.5")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 5, 33, "Number of elements in array: 4")) << r.screen(2);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 22, 33, "Pattern increment (deg): 5"));
}

TEST(ArraysE2E, ElementDialogGroundPlaneAndPolarizationRules) {
    // A Z dipole with the ground-plane answer Y and a separation of 0; the next panel
    // redraw (Array Size & Frequency) shows the no-ground-plane line. A slot chosen
    // next is offered X in place of Z; Esc at its prompt keeps the kind chosen.
    e2e::run_result r =
        e2e::run(to_linear + "<Enter><Down><Down><Down><Enter><Down><Enter><Backspace>Z<Enter>" +
                 "<Enter><Backspace>Y<Enter>0<Enter><Snap>" + "<Up><Up><Up><Up><Enter><Enter><Enter><Enter><Snap>" +
                 "<Down><Down><Enter><Down><Enter><Snap><Esc><Esc><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 3u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 35, "Polarization of elements: (X/Y/Z)? Z")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 19, 35, "Ground plane separation (cm): 0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 19, 33, "  No ground plane")) << r.screen(1);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 16, 33, "Element type:   Slot in Ground Plane")) << r.screen(2);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 17, 35, "Polarization of elements: (X/Y)? X"));
    EXPECT_EQ(e2e::read_file(r.work_dir / "larray.ini"),
              "10,15,1,1,20,2,-20,1,0,0,3\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n");
}

TEST(ArraysE2E, PlanarDirectivityIntegratesTheWholeSphereWhenScannedOffAxis) {
    // 4 x 4 half-wave array scanned to theta 30, phi 45.
    const std::string planar = ini({"4,4,15,15,1,1,20,2,-20,2,0,0", "30,45,1", "\"X\",15,10,0,5,0,1,\"P\",\"\",\"\""});
    e2e::run_result r =
        e2e::run(to_planar + "<Snap>" + to_directivity + "<Snap><Esc><Esc><Esc>", {{"parray.ini", planar}});
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 2u);
    const auto& s = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(s, 5, 33, "Number of elements   in x: 4")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 5, 65, "in y: 4"));
    EXPECT_TRUE(e2e::has_text_at(s, 13, 35, "Phase shift in x:  -63.6   in y:  -63.6"));
    EXPECT_TRUE(e2e::has_text_at(s, 14, 35, "Scan angle:    Θ=   30.0      φ=   45.0 deg."));
    EXPECT_TRUE(e2e::has_text_at(s, 21, 33, "Pattern cut: φ (deg)= 0"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 20, 3, " Directivity = 12.79 dB")) << r.screen(1);
}

TEST(ArraysE2E, PlanarPlotsBothCutsAndFilesThemInRunningOrder) {
    const std::string planar = ini({"3,2,15,15,1,2,20,2,-20,3,-30,0", "0,0,1", "\"X\",15,10,0,5,0,5,\"P\",\"\",\"\""});
    // Plot both cuts on a rectangular plot, then file amplitudes and the E-phi cut.
    e2e::run_result r = e2e::run(to_planar + "<Down><Enter><Backspace>R<Enter><Enter><Enter><Enter><Snap><Esc>" +
                                     "<Down><Enter>amp.txt<Enter><Enter><Enter>ephi.dat<Enter><Esc><Esc>",
                                 {{"parray.ini", planar}});
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 1u);
    // Isotropic elements: both cuts read the same at the cursor (theta 0, off the steered beam).
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 22, 56, "E-theta =  -0.66 dB")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 23, 56, "E-phi   =  -0.66 dB"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 24, 56, "at Theta=   0.0 deg."));
    // Chebyshev 3 x 2 at 20 dB: x set (0.5195, 1, 0.5195)... products over the running index.
    const std::string amp = e2e::read_file(r.work_dir / "AMP.TXT");
    EXPECT_EQ(std::count(amp.begin(), amp.end(), '\n'), 6);
    EXPECT_EQ(amp.substr(amp.find('\n') + 1, 3), "1\r\n");  // element 2 = Ax(2) Ay(1) = 1
    const std::string ephi = e2e::read_file(r.work_dir / "EPHI.DAT");
    EXPECT_EQ(ephi.substr(0, ephi.find('\r')), "-90,-31.59554");
    EXPECT_EQ(std::count(ephi.begin(), ephi.end(), '\n'), 37);
}

TEST(ArraysE2E, ZeroExcitationSaysSoInsteadOfADirectivity) {
    e2e::run_result r = e2e::run(
        to_linear + to_directivity + "<Snap><Esc><Esc><Esc>",
        {{"larray.ini", linear_ini("5,20,2,-20", "1,0,0", "\"Z.TXT\",\"\"", 3)}, {"Z.TXT", "0\r\n0\r\n0\r\n"}});
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps.at(0), 20, 3, " Excitation is zero")) << r.screen(0);
}

TEST(ArraysE2E, FilesThatCannotBeWrittenAreReportedAndTheRunGoesOn) {
    // The pattern file names a folder that does not exist: the write fails, the box
    // reports it, and the next prompt follows on the same screen.
    e2e::run_result r = e2e::run(to_linear + "<Down><Down><Enter><Enter><Enter>nodir/out.dat<Enter><Snap><Esc><Esc>");
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 5, 33, "Number of elements in array: 10")) << r.screen(0);
    EXPECT_FALSE(std::filesystem::exists(r.work_dir / "NODIR"));
    // The settings were still written at the end.
    EXPECT_TRUE(std::filesystem::exists(r.work_dir / "larray.ini"));
}

TEST(ArraysE2E, GratingLobeCursorStopsAtThetaLimitsAndPhiRunsFree) {
    const std::string inputs = ".5<Enter>.5<Enter><Enter><Enter>";
    std::string rights;
    for (int i = 0; i < 95; ++i)
        rights += "<Right>";
    // A short cross-hair file: the built-in cross-hair serves.
    e2e::run_result r =
        e2e::run(to_grating + inputs + "<Snap><Left><Down><Snap>" + rights + "<Up><Up><Snap><Esc><Snap><Esc><Snap>",
                 {{"XHAIR.SCR", "14,10,-1\r\n"}});
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 5u);
    const auto& start = r.snaps[0];
    EXPECT_TRUE(e2e::has_text_at(start, 15, 3, "E-plane spacing=0.500")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(start, 16, 3, "H-plane spacing=0.500"));
    EXPECT_TRUE(e2e::has_text_at(start, 17, 3, "Grid angle = 90.0°"));
    EXPECT_TRUE(e2e::has_text_at(start, 21, 3, "Theta= 0.0, Phi=   0.0"));
    EXPECT_TRUE(e2e::has_text_at(start, 22, 3, "u= 0.000,     v= 0.000"));
    EXPECT_TRUE(e2e::has_text_at(start, 25, 1, "   Use ←→(Theta) ↑↓(Phi) to move cursor") ||
                e2e::has_text_at(start, 25, 1, "   Use ◄►(Theta) ↑↓(Phi) to move cursor"));
    // Left at theta 0 stays; Down takes phi below 0.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 21, 3, "Theta= 0.0, Phi=  -2.0")) << r.screen(1);
    // 95 steps right stop at 90; phi goes on past 0 unclamped.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 21, 3, "Theta=90.0, Phi=   2.0")) << r.screen(2);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 22, 3, "u= 0.999,     v= 0.035"));
    // Esc in the diagram: the input screen again with the values offered.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[3], 5, 30, "Enter the E-plane spacing (wavelengths): .5")) << r.screen(3);
}

TEST(ArraysE2E, GratingLobeSurfaceWaveCircleByCalculationAndByEntry) {
    // A thin substrate guides one mode (no box); a thick one several (the first is used).
    const std::string base = ".5<Enter>.6<Enter><Backspace><Backspace>60<Enter><Backspace>Y<Enter>";
    e2e::run_result r = e2e::run(to_grating + base + "<Enter>10.2<Enter>.127<Enter>10<Enter><Snap><Esc>" +
                                 "<Enter><Enter><Enter><Enter><Enter>10<Enter>1<Enter>10<Enter><Snap><Esc>" +
                                 "<Enter><Enter><Enter><Enter><Down><Enter><Backspace><Backspace><Backspace>"
                                 "<Backspace><Backspace><Backspace><Backspace><Backspace>7<Enter><Snap>"
                                 "<Backspace>1.25<Enter><Snap><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 4u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 17, 3, "Grid angle = 60.0°")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 18, 3, "ß/ko=1.04")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 18, 3, "ß/ko=")) << r.screen(1);
    EXPECT_FALSE(e2e::has_text_at(r.snaps[1], 18, 3, "ß/ko=1.04"));
    // A typed constant of 7 is refused (the dashed circle cannot be drawn), 1.25 taken.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[2], 8, 30, "Enter surface wave prop. constant (ß/ko): 7")) << r.screen(2);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[3], 18, 3, "ß/ko=1.250000")) << r.screen(3);
}

TEST(ArraysE2E, DirectivityBelongsToThePatternOnHandNotToUncomputedEntries) {
    // Frequency changed to 1.5 GHz (three-quarter-wave spacing) but not recomputed:
    // the directivity is still that of the 1 GHz pattern.
    e2e::run_result r =
        e2e::run(to_linear + "<Enter><Enter><Enter><Enter><Backspace>1.5<Enter><Esc>" + to_directivity +
                 "<Snap><Esc><Down><Enter><Up><Enter>" + "<Down><Down><Down><Enter><Snap><Esc><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 7, 33, "Operating frequency (GHz): 1.5")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 20, 3, " Directivity = 10.00 dB"));
    // Recomputed: the three-quarter-wave array, 10 log of 14.533 from the closed-form sum.
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 20, 3, " Directivity = 11.62 dB")) << r.screen(1);
}

TEST(ArraysE2E, CoefficientTableScrollsAndPausesOnTheSpaceBar) {
    // 20 elements: 17 lines fit. A space after element 5 pauses until the next space.
    e2e::run_result r = e2e::run(to_linear + to_table + "xxxx <Snap> " + polls(15) + "<Snap><Esc><Esc><Esc>",
                                 {{"larray.ini", linear_ini("1,20,2,-20", "3,-40,0", "\"\",\"\"", 20)}});
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 2u);
    const auto& paused = r.snaps[0];
    EXPECT_EQ(table_line(paused, 5), "    5      1.000    0.00    220.0") << r.screen(0);
    EXPECT_FALSE(e2e::has_text_at(paused, 11, 28, "6"));
    const auto& last = r.snaps[1];
    // Scrolled: elements 4..20 on rows 6..22.
    EXPECT_EQ(last[5].substr(24, 33), "    4      1.000    0.00    260.0") << r.screen(1);
    EXPECT_EQ(last[21].substr(24, 33), "   20      1.000    0.00    340.0");
}

TEST(ArraysE2E, PlanarPhaseShiftAlongYShowsPhi90) {
    // Specify Phase Shift with psi x = 0, psi y = -60: the scan plane is phi = 90.
    e2e::run_result r = e2e::run(to_planar + "<Enter><Down><Down><Enter><Down><Down><Enter>" +
                                 "<Backspace>0<Enter><Backspace>-60<Enter><Snap><Esc><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    const auto& s = r.snaps.at(0);
    EXPECT_TRUE(e2e::has_text_at(s, 12, 33, "Phase Distribution:  Specify Phase Shift")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(s, 13, 35, "Phase shift in x:    0.0   in y:  -60.0"));
    // sin(theta) = 60 / 180: 19.47 degrees.
    EXPECT_TRUE(e2e::has_text_at(s, 14, 35, "Scan angle:    Θ=   19.5      φ=   90.0 deg."));
}

TEST(ArraysE2E, ChebyshevBeyondItsLimitIsRefusedAtComputeTime) {
    // 401 elements on an axis: the start-up computation is refused and Select Entry opens;
    // leaving it leaves no pattern, so the table shows nothing. 400 compute. The limit
    // holds per axis: a planar 401 x 2 is refused, 400 x 2 computes.
    struct limit_case {
        bool planar;
        int nx;
        bool computes;
    };
    for (const limit_case c : {limit_case{false, 401, false}, limit_case{false, 400, true},
                               limit_case{true, 401, false}, limit_case{true, 400, true}}) {
        const std::string leave_entry = c.computes ? "" : "<Esc>";
        const std::string n = std::to_string(c.nx);
        const auto files =
            c.planar
                ? std::vector<std::pair<std::string, std::string>>{{"parray.ini",
                                                                    ini({n + ",2,15,15,1,2,30,2,-20,1,0,0", "0,0,1",
                                                                         "\"X\",15,10,0,5,0,1,\"P\",\"\",\"\""})}}
                : std::vector<std::pair<std::string, std::string>>{
                      {"larray.ini", linear_ini("2,30,2,-20", "1,0,0", "\"\",\"\"", c.nx)}};
        const int ntot = c.planar ? 2 * c.nx : c.nx;
        e2e::run_result r = e2e::run(
            (c.planar ? to_planar : to_linear) + leave_entry + to_table + polls(ntot) + "<Snap><Esc><Esc><Esc>", files);
        const std::string what = (c.planar ? "planar " : "linear ") + n;
        ASSERT_EQ(r.exit_status, 0) << what;
        ASSERT_GE(r.snaps.size(), 1u) << what;
        EXPECT_EQ(e2e::has_text_at(r.snaps[0], 4, 26, " Element  Amplitude  dB    Phase"), c.computes) << what << "\n"
                                                                                                       << r.screen(0);
        // The last element listed is the last of the whole array (not of a default one).
        if (c.computes) {
            EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 22, 25, "  " + std::to_string(ntot))) << what;
        }
    }
}

TEST(ArraysE2E, SavedSettingsNamingAMissingFileOpenSelectEntryOnAmplitudes) {
    // The read error at entry leads to Select Entry with "Amplitude Distribution"
    // highlighted: Enter opens the amplitude menu; Uniform, then Compute Pattern.
    e2e::run_result r = e2e::run(to_linear + "<Enter><Down><Enter><Down><Down><Down><Enter>" + "<Down><Down><Enter>" +
                                     polls(10) + "<Snap><Esc><Esc><Esc>",
                                 {{"larray.ini", linear_ini("5,20,2,-20", "1,0,0", "\"GONE.TXT\",\"\"")}});
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 1u);
    EXPECT_EQ(table_line(r.snaps[0], 10), "   10      1.000    0.00      0.0") << r.screen(0);
}

TEST(ArraysE2E, PlanarKeepsItsSettingsBetweenEntries) {
    // Defaults 5 x 5; Nx set to 3 and computed; Esc writes parray.ini; a second entry starts from it.
    e2e::run_result r = e2e::run(to_planar + "<Snap><Enter><Enter><Backspace>3<Enter><Enter><Enter><Enter><Enter>" +
                                 "<Down><Down><Down><Down><Enter><Esc><Enter><Snap><Esc><Esc>");
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_GE(r.snaps.size(), 2u);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 5, 33, "Number of elements   in x: 5")) << r.screen(0);
    EXPECT_TRUE(e2e::has_text_at(r.snaps[0], 5, 65, "in y: 5"));
    EXPECT_TRUE(e2e::has_text_at(r.snaps[1], 5, 33, "Number of elements   in x: 3")) << r.screen(1);
    EXPECT_EQ(e2e::read_file(r.work_dir / "parray.ini"),
              "3,5,15,15,1,1,20,2,-20,1,0,0\r\n0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n");
}

}  // namespace
