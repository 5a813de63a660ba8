// Entries the patch screens used to accept and print as "%NaN" or "%Inf": each is now
// refused with the input-error box and the same prompt asked again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "microstrip/microstrip_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::platform;
using namespace miran::microstrip;

namespace {

struct screen_run {
    std::vector<std::string> snaps;  // each the 25-line text of a <Snap>
    int beeps = 0;
};

// Runs the analysis on the keys (Esc after them), keeping the text of each snapshot.
screen_run run_keys(const std::string& keys, const std::function<void()>& analysis) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("miran-patch-screen-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<script_item> items;
    std::string error;
    EXPECT_TRUE(parse_key_script(keys, items, error)) << error;
    platform_set_backend(make_headless_backend(items, dir.string(), on_script_end::feed_esc));
    load_fonts_once();
    display_graphics_mode();
    const int beeps = beep_count();
    analysis();
    screen_run r;
    r.beeps = beep_count() - beeps;
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "snap-%03d.txt", n);
        std::ifstream in(dir / name);
        if (!in) break;
        std::stringstream text;
        text << in.rdbuf();
        r.snaps.push_back(text.str());
    }
    std::filesystem::remove_all(dir);
    return r;
}

// Row (1..25) of a snapshot's text.
std::string row_of(const std::string& snap, int row) {
    std::istringstream lines(snap);
    std::string line;
    for (int r = 1; r <= row && std::getline(lines, line); ++r) {}
    return line;
}

void run_rect() {
    int kind = 1;
    run_probe_fed_patch(kind);
}
void run_circ() {
    int kind = 2;
    run_probe_fed_patch(kind);
}

const std::string clear_field = "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>"
                                "<Backspace><Backspace><Backspace><Backspace><Backspace>";

TEST(PatchScreens, CircularPatchOnADielectricBelowOneIsAskedAgain) {
    // A radius of 1E39 (held as 3.4E38 cm) or 1E38 on a dielectric of 0.1 showed
    // "Directivity = %NaN dB" and "%Inf dB": now the permittivity is refused at the prompts.
    for (const char* radius : {"1E39", "1E38"}) {
        const screen_run r =
            run_keys(std::string(radius) + "<Enter>.1<Enter>.158<Enter><Enter><Snap><Enter><Snap>", run_circ);
        ASSERT_EQ(r.snaps.size(), 2u) << radius;
        EXPECT_EQ(r.beeps, 1) << radius;
        // Asked again from the top with the values typed as defaults, no table drawn.
        EXPECT_NE(row_of(r.snaps[0], 5).find("Enter the patch radius (cm): "), std::string::npos) << r.snaps[0];
        EXPECT_EQ(row_of(r.snaps[0], 6).find("Enter"), std::string::npos) << r.snaps[0];
        EXPECT_EQ(r.snaps[0].find("Frequency (GHz)"), std::string::npos) << r.snaps[0];
        EXPECT_NE(row_of(r.snaps[1], 6).find("Enter the dielectric constant: .1"), std::string::npos) << r.snaps[1];
    }
}

TEST(PatchScreens, CentreFrequencyBeyondTenWavelengthsIsAskedAgain) {
    // 1E15 GHz printed "%NaN" for the directivity, 1E4 GHz a negative one. The centre
    // frequency serves the patterns, so it is refused at its prompt; Esc then leaves.
    const struct {
        const char* name;
        std::string entries;
        std::function<void()> analysis;
        int prompt_row;
    } cases[] = {
        {"rectangular", "3<Enter>4<Enter>2.2<Enter>.158<Enter><Enter>", run_rect, 16},
        {"aperture coupled",
         "2.2<Enter>.16<Enter>4<Enter>3<Enter>2.2<Enter>.16<Enter>1.2<Enter>.1<Enter>.5<Enter>.6<Enter>",
         run_aperture_coupled_patch, 17},
    };
    for (const auto& c : cases) {
        for (const char* freq : {"1E15", "10000"}) {
            const screen_run r = run_keys(c.entries + clear_field + freq + "<Enter><Snap>", c.analysis);
            ASSERT_EQ(r.snaps.size(), 1u) << c.name << " " << freq;
            EXPECT_EQ(r.beeps, 1) << c.name << " " << freq;
            const std::string prompt = row_of(r.snaps[0], c.prompt_row);
            EXPECT_NE(prompt.find("Enter center frequency (GHz): "), std::string::npos) << r.snaps[0];
            EXPECT_EQ(r.snaps[0].find("+j"), std::string::npos) << "no table: " << r.snaps[0];
        }
        // The preset centre frequency still gives the table and a finite directivity.
        const screen_run ok = run_keys(c.entries + "<Enter><Down><Enter><Snap>", c.analysis);
        ASSERT_EQ(ok.snaps.size(), 1u) << c.name;
        EXPECT_EQ(ok.beeps, 0) << c.name;
        EXPECT_NE(row_of(ok.snaps[0], 24).find(" Directivity = "), std::string::npos) << ok.snaps[0];
        EXPECT_EQ(row_of(ok.snaps[0], 24).find("%"), std::string::npos) << ok.snaps[0];
    }
}

TEST(PatchScreens, CircularPatchEdgeResistanceWithCopperLoss) {
    // 1.65 cm on eps_r 4.4, h 0.0625 cm, the probe at the edge (its preset), the resonance
    // accepted: the fourth row holds R. The cavity model with copper in both conductor terms,
    // evaluated independently in double precision (exact Bessel functions in the radiation
    // integral): 404.26 ohms; the conductance at 1E7 S/m gave 297.1. Q, and so the
    // bandwidth, is unchanged.
    const screen_run r = run_keys("1.65<Enter>4.4<Enter>.0625<Enter><Enter><Enter><Snap>", run_circ);
    ASSERT_EQ(r.snaps.size(), 1u);
    EXPECT_NE(row_of(r.snaps[0], 19).find("     2.501           ( 404.3) +j (    5.9)"), std::string::npos)
        << r.snaps[0];
    EXPECT_NE(row_of(r.snaps[0], 23).find(" Approx. bandwidth (VSWR=2) =  0.6%"), std::string::npos) << r.snaps[0];
}

}  // namespace
