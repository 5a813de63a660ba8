// Inputs the random-key soak found that passed the checks and broke a screen.
#include <gtest/gtest.h>

#include <string>

#include "lines/lines_analyses.h"
#include "screen/screen_fixture.h"

// A slab so thick and dense that its mode count overflowed the mode arrays is
// refused and asked again, like any other input that cannot be computed.
TEST(TlawgSoakRegress, SurfaceWaveguideRefusesMoreModesThanItCanList) {
    start_screen("3E38<Enter>86940<Enter>238<Enter><Snap><Esc>");
    std::string title = "Surface Waveguide";
    int choice = 6;
    tlawg(choice, title);
    for (int row = 6; row <= 9; ++row)
        EXPECT_EQ(screen_row(row).find("mode"), std::string::npos) << screen_row(row);
}

// With no dielectric there is one mode whatever the slab, but k0 d of a slab
// of 3E38 cm overflowed in single precision and inf times 0 made the count NaN.
TEST(TlawgSoakRegress, SurfaceWaveguideRefusesASlabWhoseElectricalThicknessOverflows) {
    start_screen("<Backspace><Backspace><Backspace><Backspace>1<Enter>3E38<Enter>60<Enter><Snap><Esc>");
    std::string title = "Surface Waveguide";
    int choice = 6;
    tlawg(choice, title);
    for (int row = 6; row <= 9; ++row)
        EXPECT_EQ(screen_row(row).find("mode"), std::string::npos) << screen_row(row);
}

// 1E39 GHz reads as the largest float, "positive", and every phase constant
// came out infinite on the mode table. It is refused and asked again.
TEST(TlawgSoakRegress, WaveguideRefusesAFrequencyWhosePhaseConstantOverflows) {
    start_screen("3<Enter>1.5<Enter>1<Enter>1E39<Enter>");
    std::string title = "Rectangular Waveguide";
    int choice = 5;
    tlawg(choice, title);
    for (const std::string& row : screen_text_dump())
        EXPECT_EQ(row.find("Inf"), std::string::npos) << row;
}

// A line 1E-6 cm above the ground at 1 MHz: the full-wave integral's point
// count, about 0.32 / (k0 h), overflowed an int (undefined; the sanitizer
// build stopped). Such a line is refused and asked again.
// At 1E38 GHz k0 itself overflowed, and the count with it. Both are refused.
TEST(TlawgSoakRegress, FullWaveRefusesALineBeyondItsIntegral) {
    for (const char* h_and_f : {".000001<Enter>.1<Enter>.001", "2.3<Enter>.1<Enter>1E38"}) {
        start_screen(std::string("<Down><Down><Enter>2.2<Enter>") + h_and_f + "<Enter><Snap><Esc>");
        std::string title = "Microstrip Line";
        int choice = 1;
        tlawg(choice, title);
        for (const std::string& row : screen_text_dump())
            EXPECT_EQ(row.find("The characteristic impedance"), std::string::npos) << h_and_f << ": " << row;
    }
}

// A substrate of 1E38 cm gave a width that fits in metres but not in the
// centimetres shown: "%Inf cm". It is refused and asked again.
TEST(TlawgSoakRegress, MicrostripDesignRefusesAWidthThatOverflowsInCentimetres) {
    start_screen("<Down><Enter>3<Enter>1E38<Enter>18<Enter><Snap><Esc>");
    std::string title = "Microstrip Line";
    int choice = 1;
    tlawg(choice, title);
    for (const std::string& row : screen_text_dump())
        EXPECT_EQ(row.find("Inf"), std::string::npos) << row;
}
