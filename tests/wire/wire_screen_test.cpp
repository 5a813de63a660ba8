// The wire result screens as drawn: panel outlines must survive the result rows
// printed inside them (the text snapshots cannot show a lost border).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "screen/screen_fixture.h"
#include "wire/wire_analyses.h"

using namespace miran::numeric;
using namespace miran::platform;
using namespace miran::wire;

namespace {

// Keys from a script; at each <Snap> the probe looks at the framebuffer.
struct probe_backend : backend {
    std::vector<script_item> items;
    size_t next = 0;
    int esc_fed = 0;
    double clock = 0;
    std::function<void()> probe;

    void present() override {}
    std::string poll_key() override {
        while (next < items.size() && items[next].snap) {
            ++next;
            probe();
        }
        if (next < items.size()) return items[next++].key;
        if (++esc_fed > 50) std::abort();  // a screen that never leaves
        return std::string(1, key::esc);
    }
    void beep() override {}
    double seconds() override { return clock += 0.25; }
};

void run_probed(const std::string& script, void (*analysis)(), std::function<void()> probe) {
    start_screen("");
    auto b = std::make_unique<probe_backend>();
    std::string error;
    ASSERT_TRUE(parse_key_script(script, b->items, error)) << error;
    b->probe = std::move(probe);
    platform_set_backend(std::move(b));
    analysis();
}

// White pixels met on a straight run of pixels.
int white_runs(int x0, int y0, int dx, int dy, int steps) {
    int runs = 0;
    bool in_white = false;
    for (int i = 0; i < steps; ++i) {
        const bool w = display_point(x0 + i * dx, y0 + i * dy) == white;
        if (w && !in_white) ++runs;
        in_white = w;
    }
    return runs;
}

}  // namespace

TEST(WireScreens, ResultRowsKeepTheirPanelOutlines) {
    // A short LPDA design leaves the table's double bottom line alone (it runs
    // through row 24); cut downwards through it below the columns of figures.
    int lpda_bottom = -1;
    run_probed("1<Enter>2<Enter>8<Enter>.5<Enter><Snap>", run_lpda_design,
               [&] { lpda_bottom = white_runs(400, 315, 0, 1, 35); });
    EXPECT_EQ(lpda_bottom, 2);

    // The scan rows of the infinite array stay inside the double right edge.
    int scan_right = -1;
    run_probed("15<Enter>15<Enter>12<Enter>.1<Enter>2<Enter>2.55<Enter>1<Enter>0<Enter>95<Enter><Snap>",
               run_infinite_dipole_array, [&] { scan_right = white_runs(600, 18 * 14 - 7, 1, 0, 30); });
    EXPECT_EQ(scan_right, 2);
}

TEST(WireScreens, ScrollingListsLeaveTheBottomOutlines) {
    // A 1 to 2 GHz design at 12 dB has 19 dipoles: row 24 holds dipole 12 and
    // the table's double bottom line runs through it. The line must stand left
    // of the figures (column 34), in the gaps between them (columns 40 and 58)
    // and right of them (column 76), before and after a scroll. Each probe runs
    // down row 24 (pixels 322 to 335).
    std::vector<int> runs;
    auto probe = [&] {
        for (int col : {34, 40, 58, 76})
            runs.push_back(white_runs((col - 1) * 8 + 4, 322, 0, 1, 14));
    };
    run_probed("1<Enter>2<Enter>12<Enter>.5<Enter><Snap><Down><Down><Snap>", run_lpda_design, probe);
    EXPECT_EQ(runs, std::vector<int>(8, 2));

    // Ten scan angles: the scroll hint on row 25 stands clear of the results
    // panel, whose double bottom line runs through that row from column 29.
    runs.clear();
    run_probed("15<Enter>15<Enter>12<Enter>.1<Enter>2<Enter>2.55<Enter>1<Enter>0<Enter>10<Enter><Snap>",
               run_infinite_dipole_array, [&] {
                   for (int col : {30, 40, 60, 76})
                       runs.push_back(white_runs((col - 1) * 8 + 4, 336, 0, 1, 14));
               });
    EXPECT_EQ(runs, std::vector<int>(4, 2));
}

TEST(WireScreens, DipoleGeneratorDefaultsToTheWholePartOfHalfTheModesPlusOne) {
    // INT((N + 1) / 2): the centre mode for an odd N, the lower of the two middle
    // modes for an even N (rounding the half to even would give 4 for N = 6).
    const struct {
        int modes;
        const char* shown;
    } cases[] = {{2, "1"}, {3, "2"}, {6, "3"}, {8, "4"}};
    for (const auto& c : cases) {
        std::string row9;
        run_probed("1<Enter>15<Enter>.1<Enter><Backspace>" + std::to_string(c.modes) + "<Enter><Snap>",
                   run_dipole_analysis, [&] { row9 = screen_row(9); });
        EXPECT_NE(row9.find(std::string("Enter mode number of generator: ") + c.shown + " "), std::string::npos)
            << c.modes << " modes: " << row9;
    }
}
