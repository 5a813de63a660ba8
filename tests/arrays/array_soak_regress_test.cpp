// Inputs the random-key soak found that passed the checks and broke a screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "arrays/array_entries.h"
#include "arrays/arrays_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::platform;
using namespace miran::arrays;

namespace {
// The screen at the <Snap> in the script, as text.
std::string run_with_snapshot(const std::string& script) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("miran-array-soak-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    start_screen("");
    std::vector<script_item> items;
    std::string error;
    EXPECT_TRUE(parse_key_script(script, items, error)) << error;
    platform_set_backend(make_headless_backend(items, dir, on_script_end::feed_esc));
    run_linear_array();
    std::ifstream in(dir + "/snap-001.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

// A spacing of 1E39 cm reads as the largest float, "positive", so it was
// accepted; at 1E6 GHz k d overflowed and the phase shift k d sin(0) showed NaN.
TEST(ArraySoakRegress, HugeSpacingIsRefusedNotShownAsNaN) {
    std::remove("larray.ini");
    const std::string text =
        run_with_snapshot("<Enter><Enter><Enter><Backspace><Backspace>1E39<Enter><Backspace>1000000<Enter><Snap>");
    EXPECT_NE(text.find("Number of elements"), std::string::npos) << text;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    std::remove("larray.ini");
}

// Esc after a refused frequency leaves it in the entries, and so in
// larray.ini. On the next start the panel worked the phase shift out of an
// infinite k: NaN on the screen, and written back into the file.
TEST(ArraySoakRegress, SavedUnusableFrequencyKeepsPhaseFinite) {
    std::ofstream("larray.ini", std::ios::binary) << "10,1.5,3.402823E+38,1,20,2,-20,1,0,0,1\r\n"
                                                     "\"X\",15,10,0,5,0,1,\"P\",\"\",\"\"\r\n";
    const std::string text = run_with_snapshot("<Snap><Esc>");
    EXPECT_NE(text.find("Element phase shift"), std::string::npos) << text;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    std::ifstream in("larray.ini");
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str().find("NaN"), std::string::npos) << saved.str();
    std::remove("larray.ini");
}

// The same unusable frequency, left by an Esc after it was refused, then a
// scan angle entered at the phase menu: the phase shift was worked out there
// too, apart from the panel's guard, and showed and saved NaN.
TEST(ArraySoakRegress, PhaseEntryAfterUnusableFrequencyKeepsPhaseFinite) {
    std::remove("larray.ini");
    const std::string text = run_with_snapshot(
        "<Enter><Enter><Enter><Enter><Backspace>1E39<Enter><Esc><Down><Down><Enter><Down><Enter><Enter><Snap>");
    EXPECT_NE(text.find("Specify Scan Angle"), std::string::npos) << text;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    std::remove("larray.ini");
}

// Taylor weights for a 200001 dB sidelobe level came out NaN, and File Options
// wrote them as "NaN" lines. A synthesis that is not finite is refused.
TEST(ArraySoakRegress, SynthesisThatOverflowsIsRefused) {
    for (amplitude_kind kind : {amplitude_kind::chebyshev, amplitude_kind::taylor}) {
        for (float level_db : {20.0f, 200.0f, 2000.0f, 200001.0f}) {
            amplitude_entries a;
            a.kind = kind;
            a.sidelobe_db = level_db;
            a.nbar = 5;
            const weight_set w = synthesised_weights(a, 10, 0.15f);
            if (!w.status.ok()) continue;
            for (int i = 1; i <= 10; ++i)
                EXPECT_TRUE(std::isfinite(w.w[size_t(i)])) << int(kind) << " " << level_db << " " << i;
        }
    }
    amplitude_entries taylor;
    taylor.kind = amplitude_kind::taylor;
    taylor.sidelobe_db = 200001;
    taylor.nbar = 5;
    EXPECT_EQ(synthesised_weights(taylor, 10, 0.15f).status.input, "sidelobe_db");
}
