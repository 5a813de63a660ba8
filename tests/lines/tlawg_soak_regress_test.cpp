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
    for (int row = 6; row <= 9; ++row) EXPECT_EQ(screen_row(row).find("mode"), std::string::npos) << screen_row(row);
}
