#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lines/lines_analyses.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "screen/screen_fixture.h"

using namespace miran::numeric;
using namespace miran::platform;
using namespace miran::lines;

namespace {

// Keys from a script; at each <Snap> the framebuffer is kept. Esc once the script is used up.
struct frame_backend : backend {
    std::vector<script_item> items;
    size_t next = 0;
    double clock = 0;
    std::vector<std::vector<uint8_t>> frames;
    void present() override {}
    std::string poll_key() override {
        while (next < items.size() && items[next].snap) {
            frames.push_back(framebuffer_copy());
            ++next;
        }
        return next < items.size() ? items[next++].key : std::string(1, key::esc);
    }
    void beep() override {}
    double seconds() override { return clock += 0.5; }
};

std::vector<std::vector<uint8_t>> frames_of(int choice, const std::string& script) {
    auto b = std::make_unique<frame_backend>();
    std::string error;
    EXPECT_TRUE(parse_key_script(script, b->items, error)) << error;
    frame_backend* seen = b.get();
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    std::string title = "Item";
    tlawg(choice, title);
    std::vector<std::vector<uint8_t>> frames = seen->frames;
    platform_set_backend(nullptr);
    return frames;
}

TEST(TlawgScreen, TheAttenuationDialogLeavesThePanelsRightOutlineWhole) {
    // The panel's outline runs down x = 629 (column 79); the conductivity row and a refused
    // dialog were blanked 46 cells from column 34, cutting 14 and 98 pixels out of it.
    const std::string coax = "1<Enter>.1<Enter>.2<Enter><Backspace>y<Enter>";
    for (const char* losses : {"10<Enter>.001<Enter><Enter>", "1e30<Enter>1e30<Enter><Enter>"}) {
        const auto frames = frames_of(3, coax + losses + "<Snap><Esc>");
        ASSERT_EQ(frames.size(), 1u);
        for (int y = 2 * 14 + 7; y < 21 * 14; ++y)
            ASSERT_EQ(frames[0][size_t(y) * 640 + 629], white) << losses << " y " << y;
    }
}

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
