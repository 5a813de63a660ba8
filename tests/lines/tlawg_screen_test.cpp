#include <gtest/gtest.h>

#include <string>

#include "lines/lines_analyses.h"
#include "screen/screen_fixture.h"

namespace {

// Counts of each attribute inside the sketch box, (0.15, 3.6)-(3.5, 6.7) of the 10 x 7.5 window.
std::vector<int> sketch_colours() {
    std::vector<int> n(16, 0);
    const uint8_t* fb = display_framebuffer();
    const int x1 = int(0.15f / 10 * 640) + 2, x2 = int(3.5f / 10 * 640) - 2;
    const int y1 = int((7.5f - 6.7f) / 7.5f * 350) + 2, y2 = int((7.5f - 3.6f) / 7.5f * 350) - 2;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            ++n[fb[y * 640 + x]];
    return n;
}

TEST(TlawgScreen, EverySketchIsHatchedInsideItsBorder) {
    for (int choice = 1; choice <= 6; ++choice) {
        start_screen("<Esc>");
        std::string title = "Item";
        tlawg(choice, title);
        const std::vector<int> n = sketch_colours();
        // The tile paints white with green diagonals; a leak would flood the cyan background.
        EXPECT_GT(n[green], 100) << choice;
        EXPECT_GT(n[red], 50) << choice;
        EXPECT_GT(n[light_cyan], 10000) << choice;
    }
}

TEST(TlawgScreen, ChoiceOutOfRangeSaysSoAndReturns) {
    start_screen("<Snap>x<Esc>");
    int choice = 7;
    std::string title = "Nothing";
    tlawg(choice, title);
    EXPECT_NE(screen_row(3).find("Error in tlawg: choice= 7"), std::string::npos) << screen_row(3);
}

}  // namespace
