// The array screens on inputs at the edge of what they compute, as a user
// would meet them: what each one shows, refuses and writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arrays/array_screens.h"
#include "arrays/arrays_analyses.h"
#include "plot/screen_run.h"

using namespace miran::arrays;

namespace {
const bool boxes_known = [] {
    screen_run::known_boxes().push_back({"no pattern", show_no_pattern});
    screen_run::known_boxes().push_back({"unstorable name", show_unstorable_name});
    return true;
}();

std::string lines_of(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line + "\r\n";
    return s;
}

// Ten isotropic elements half a wavelength apart at 1 GHz, amplitudes from AMP.DAT.
const std::string amplitudes_from_file = "10,15,1,5,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"AMP.DAT\",\"\"\r\n";

// Directivity (Select Action item 5), then File Options writing the pattern to P.DAT.
const std::string directivity_then_pattern_file = "<Up><Enter><Esc><Down><Down><Down><Enter><Enter><Enter>p.dat<Enter>";

TEST(ArrayRefusals, ExtremeFileAmplitudesGiveTheUniformArraysFigures) {
    // Amplitudes of 1E+19 overflowed |AF|^2 (Directivity = %Inf dB); below 1E-25 it
    // vanished (a flat -60 dB pattern, written so to the file). Equal amplitudes of any
    // size are the uniform array: N = 10 half-wave-spaced isotropic elements, 10 dB.
    for (const char* amplitude : {"1E+19", "3.402823E+38", "1E-25", "1E-38", "1"}) {
        const screen_run::seen s =
            screen_run::run(directivity_then_pattern_file, run_linear_array,
                            {{"larray.ini", amplitudes_from_file}, {"AMP.DAT", lines_of(amplitude, 10)}});
        EXPECT_TRUE(s.ever_showed(" Directivity = 10.00 dB")) << amplitude;
        const std::string p = s.file("P.DAT");
        // The broadside peak and the first sidelobe region of the uniform array.
        EXPECT_NE(p.find("0,0\r\n"), std::string::npos) << amplitude;
        EXPECT_NE(p.find("6,-4.29"), std::string::npos) << amplitude << "\n" << p.substr(0, 200);
    }
}

TEST(ArrayRefusals, TaylorNBarBeyondAWholeNumberIsAskedAgain) {
    // 1E38 truncated is still 1E38: converting it to an int was undefined behaviour.
    const std::string to_taylor = "<Enter><Down><Enter><Down><Down><Enter><Enter>";
    for (const char* nbar : {"1E38", "0", "2000000"}) {
        const screen_run::seen s = screen_run::run(to_taylor + "<Backspace>" + nbar + "<Enter>", run_linear_array);
        EXPECT_EQ(s.boxes_with("input error"), 1) << nbar;
        // The two prompts are asked again from the sidelobe level, the row blanked first.
        const std::vector<std::string> again = s.after_box("input error");
        ASSERT_EQ(again.size(), 25u) << nbar;
        EXPECT_EQ(again[9].substr(34, 22), "Sidelobe level (+dB): ") << again[9];
        EXPECT_EQ(again[9].find("n-bar"), std::string::npos) << again[9];
    }
}

TEST(ArrayRefusals, WithNoPatternTheActionsSaySoAndWriteNothing) {
    // The settings name an amplitude file that is gone: nothing is computed at the start.
    const std::string gone = "10,15,1,5,20,2,-20,1,0,0,1\r\n\"X\",15,10,0,5,0,1,\"P\",\"GONE.DAT\",\"\"\r\n";
    // Esc out of Select Entry, then File Coefficients / Patterns, where the names
    // typed used to write nothing and say nothing; then Plot Patterns.
    const screen_run::seen s =
        screen_run::run("<Esc><Down><Down><Enter>a.dat<Enter><Up><Enter>", run_linear_array, {{"larray.ini", gone}});
    EXPECT_EQ(s.boxes_with("read error"), 1);  // at the start: 0 of 10 numbers
    EXPECT_EQ(s.boxes_with("no pattern"), 3);  // File Options, again on the Enter after the name, Plot
    EXPECT_FALSE(s.ever_showed("Amplitude file:"));
    EXPECT_FALSE(s.ever_showed("Plot type"));
    EXPECT_TRUE(s.file("A.DAT").empty());
}

TEST(ArrayRefusals, AFileNameTheSettingsCannotStoreIsRefused) {
    // A"B.DAT exists, but larray.ini keeps names in double quotes with no escape: it
    // was saved as A'B.DAT, which the next session could not find.
    const std::string to_file_kind = "<Enter><Down><Enter><Up><Enter>";
    const screen_run::seen s =
        screen_run::run(to_file_kind + "A\"B.DAT<Enter>", run_linear_array, {{"A\"B.DAT", "1\r\n"}});
    EXPECT_EQ(s.boxes_with("unstorable name"), 1);
    const std::vector<std::string> again = s.after_box("unstorable name");
    ASSERT_EQ(again.size(), 25u);
    EXPECT_EQ(again[9].substr(34), "Data file name:                               ") << again[9];
    const std::string ini = s.file("larray.ini");
    EXPECT_EQ(ini.find("A'B"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("A\"B"), std::string::npos) << ini;
}

}  // namespace
