// Inputs each calculator refuses: the input-error box (its one beep), the prompts blanked
// and the same inputs asked again from the first, showing what was typed; nothing computed.
#include <gtest/gtest.h>

#include <string>

#include "lines/lines_analyses.h"
#include "screen/screen_fixture.h"

using namespace miran::platform;
using namespace miran::lines;

namespace {

const std::string yes = "<Backspace>y<Enter>";

struct refusal {
    const char* what;
    int choice;
    std::string keys;  // up to and including the Enter that is refused
    int row;           // where the first question is asked again
    std::string shown;
};

TEST(TlawgRefusal, EveryRefusedInputBringsTheBoxAndTheSameQuestionsAgain) {
    const refusal cases[] = {
        // Found by the random-key soak: the mode count overflowed the mode arrays.
        {"more surface-wave modes than a list holds", 6, "3E38<Enter>86940<Enter>238<Enter>", 3,
         "Enter the dielectric constant: 3E+38 "},
        // The grating-lobe diagram's numbers: 6 / 2 cm / 1E10 GHz overflowed the count.
        {"surface-wave mode count past an int", 6, "6<Enter>2<Enter>1E10<Enter>", 3,
         "Enter the dielectric constant: 6 "},
        {"surface-wave slab electrically past single precision", 6, "1<Enter>3E38<Enter>60<Enter>", 3,
         "Enter the dielectric constant: 1 "},
        {"surface-wave eps_r below 1", 6, ".5<Enter>1<Enter>10<Enter>", 3, "Enter the dielectric constant: .5 "},
        {"surface-wave frequency 0", 6, "2<Enter>1<Enter><Enter>", 3, "Enter the dielectric constant: 2 "},
        // 1E39 GHz reads as the largest float: every phase constant overflowed.
        {"waveguide phase constant past single precision", 5, "3<Enter>1.5<Enter>1<Enter>1E39<Enter>", 3,
         "Enter the waveguide width (cm): 3 "},
        {"waveguide height 0", 5, "3<Enter><Enter>1<Enter>10<Enter>", 3, "Enter the waveguide width (cm): 3 "},
        // The full-wave point count overflowed an int at 1E-6 cm and 1 MHz: now a strip 10^5
        // times wider than its substrate, with no bound root. At 1E38 GHz k0 itself overflows.
        {"full-wave strip with no bound root", 1, "<Down><Down><Enter>2.2<Enter>.000001<Enter>.1<Enter>.001<Enter>", 3,
         "Enter the dielectric constant: 2.2 "},
        {"full-wave substrate too thin for single precision", 1,
         "<Down><Down><Enter>2.2<Enter>1E-12<Enter>.1<Enter>10<Enter>", 3, "Enter the dielectric constant: 2.2 "},
        {"full-wave frequency past single precision", 1, "<Down><Down><Enter>2.2<Enter>2.3<Enter>.1<Enter>1E38<Enter>",
         3, "Enter the dielectric constant: 2.2 "},
        {"full-wave eps_r 10^6", 1, "<Down><Down><Enter>1E6<Enter>.1<Enter>.1<Enter>10<Enter>", 3,
         "Enter the dielectric constant: 1000000 "},
        // A width that fits in metres but not in the centimetres shown ("%Inf cm").
        {"microstrip design width past single precision", 1, "<Down><Enter>3<Enter>1E38<Enter>18<Enter>", 3,
         "Enter the dielectric constant: 3 "},
        {"microstrip w/h past single precision", 1, "<Enter>3<Enter>1E-30<Enter>1E30<Enter>", 3,
         "Enter the dielectric constant: 3 "},
        {"stripline thickness at the spacing", 2, "<Enter>2.2<Enter>.3<Enter>.2<Enter>.3<Enter>", 3,
         "Enter the dielectric constant: 2.2 "},
        {"stripline with no positive width", 2, "<Down><Enter>1<Enter>.2<Enter>.1<Enter>200<Enter>", 3,
         "Enter the dielectric constant: 1 "},
        {"coaxial outer radius inside the inner", 3, "1<Enter>.2<Enter>.1<Enter>", 3,
         "Enter the dielectric constant: 1 "},
        {"two-wire separation at the diameter", 4, "1<Enter>.1<Enter>.1<Enter>", 3,
         "Enter the dielectric constant: 1 "},
        // The attenuation dialog is asked again from its question.
        {"negative loss tangent", 3, "1<Enter>.1<Enter>.2<Enter>" + yes + "10<Enter>-.01<Enter><Enter>", 10,
         "Calculate attenuation (Y/N)? N "},
        {"losses past single precision", 3, "1<Enter>.1<Enter>.2<Enter>" + yes + "1E30<Enter>1E30<Enter><Enter>", 10,
         "Calculate attenuation (Y/N)? N "},
    };
    for (const refusal& c : cases) {
        start_screen(c.keys + "<Esc>");
        const int beeps = beep_count();
        int choice = c.choice;
        std::string title = "Item";
        tlawg(choice, title);
        EXPECT_EQ(beep_count() - beeps, 1) << c.what;
        EXPECT_EQ(screen_row(c.row).substr(33, c.shown.size()), c.shown) << c.what << "\n" << screen_row(c.row);
        // The later questions were blanked and nothing was computed below them.
        for (int row = c.row + 1; row <= 21; ++row)
            EXPECT_EQ(screen_row(row).substr(33, 43), std::string(43, ' ')) << c.what << " row " << row;
    }
}

}  // namespace
