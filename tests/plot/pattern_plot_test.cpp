// The plots on a headless screen: a backend that hands out scripted keys and
// keeps the screen as it stood at every key wait.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "plot/pattern_plot.h"
#include "screen/screen_fixture.h"

using namespace miran::numeric;
using namespace miran::platform;
using namespace miran::plot;

namespace {

// The screen at one key request: frame holds one colour number per pixel, row after row, and text
// holds the character rows counted from 0.
struct wait_record {
    std::vector<uint8_t> frame;
    std::vector<std::string> text;
};

struct recording_backend : backend {
    std::vector<std::string> keys;
    // Points to a list owned by the caller; it has to be set before the first key is asked for.
    std::vector<wait_record>* waits = nullptr;
    size_t next = 0;
    double clock = 0;
    void present() override {}
    // Records the screen before it hands out the key, so waits[i] shows the effect of the first i
    // keys and waits[0] the fresh plot. After the list runs out it answers Esc, so three keys give
    // four records.
    std::string poll_key() override {
        const uint8_t* fb = display_framebuffer();
        waits->push_back({std::vector<uint8_t>(fb, fb + screen_width * screen_height), screen_text_dump()});
        if (waits->size() > 1000) ADD_FAILURE() << "plot did not return on Esc";
        return next < keys.size() ? keys[next++] : std::string(1, key::esc);
    }
    void beep() override {}
    // Each reading moves the time on by a second, so code that waits for time to pass comes to an
    // end without a real delay.
    double seconds() override { return clock += 1; }
};

// Runs `plot` with the keys, returning the screen at each key wait.
template <typename fn>
std::vector<wait_record> run_plot(std::vector<std::string> keys, fn plot) {
    std::vector<wait_record> waits;
    auto b = std::make_unique<recording_backend>();
    b->keys = std::move(keys);
    // Keys and list are filled in before the backend is moved away, because b is empty after that.
    b->waits = &waits;
    platform_set_backend(std::move(b));
    load_fonts_once();
    display_graphics_mode();
    plot();
    return waits;
}

// Makes a cosine-shaped pattern whose peak of 0 dB lies at 0 degrees. With n = 181, a first angle
// of -90 and a step of 1, the peak is point 91, since -90 + 90 = 0.
pattern sample(int n, float first_deg, float step_deg, const std::string& title) {
    pattern p = make_pattern(n, title);
    for (int i = 1; i <= n; ++i) {
        const float a = first_deg + step_deg * static_cast<float>(i - 1);
        p.angles_deg[static_cast<size_t>(i)] = a;
        const float c = std::cos(a * 3.14159265f / 180.0f);
        // The logarithm needs a positive argument, and the cosine reaches about 0 at 90 degrees.
        // The floor joins on smoothly: 20 * log10(0.001) is -60.
        p.levels_db[static_cast<size_t>(i)] = c > 0.001f ? 20.0f * std::log10(c) : -60.0f;
    }
    return p;
}

int count_colour(const std::vector<uint8_t>& frame, int attr) {
    int n = 0;
    for (uint8_t a : frame)
        n += a == attr;
    return n;
}

const std::string right = key_extended(key::right);
const std::string left = key_extended(key::left);

// n characters of text row r from column col (both from 1), counting UTF-8 characters.
std::string cells(const wait_record& w, int r, int col, int n) {
    const std::string& line = w.text.at(static_cast<size_t>(r - 1));
    std::string out;
    int c = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // UTF-8 continuation bytes have 10 as their top bits and do not advance the column, so all
        // bytes of a character share its column. An arrow takes three bytes but counts as one
        // cell, which a plain substr would get wrong.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++c;
        if (c >= col && c < col + n) out += line[i];
    }
    return out;
}

TEST(polar_plot, cursor_starts_in_the_middle_and_moves_without_redrawing) {
    const pattern e = sample(181, -90, 1, "E-plane");
    const pattern none;
    // The second pattern is empty and the count is 1, so no trace of the second colour may appear.
    // The cursor starts at point 91 of 181, the one at 0 degrees.
    const auto waits = run_plot({right, left, "x"}, [&] { plot_polar_pattern(e, none, 1, 4, 3); });
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_EQ(cells(waits[0], 17, 2, 20), "E-plane =   0.00 dB ");
    EXPECT_EQ(cells(waits[0], 18, 2, 20), "at Theta=   0.0 deg.");
    EXPECT_EQ(cells(waits[1], 18, 2, 20), "at Theta=   1.0 deg.");
    EXPECT_EQ(cells(waits[0], 20, 2, 4), "Use ");  // the arrows read back ambiguously
    EXPECT_EQ(cells(waits[0], 20, 8, 15), " to move cursor");
    EXPECT_EQ(cells(waits[0], 22, 2, 11), "Esc to quit");
    // Right then Left: exactly the first screen again; another key: unchanged.
    EXPECT_EQ(waits[2].frame, waits[0].frame);
    EXPECT_EQ(waits[3].frame, waits[0].frame);
    EXPECT_NE(waits[1].frame, waits[0].frame);
    EXPECT_GT(count_colour(waits[0].frame, yellow), 50);
    EXPECT_GT(count_colour(waits[0].frame, light_blue), 200);
    // Light green is the colour of the second pattern, so a single pixel of it would mean that the
    // empty one was drawn.
    EXPECT_EQ(count_colour(waits[0].frame, light_green), 0);
    EXPECT_EQ(display_palette_entry(0), cyan);
    EXPECT_EQ(display_palette_entry(3), black);
}

TEST(polar_plot, wraps_and_reads_below_scale_as_the_lowest_level) {
    pattern p = make_pattern(3, "LONGTITLE");
    p.angles_deg = {0, -10, 0, 10};
    p.levels_db = {0, -5, -60, 0};
    const pattern none;
    // The start is point 2 of 3 with -60 dB, which reads as -40, the bottom of four rings of 10
    // dB. Right leads to point 3, Right again to point 1 and Left back to point 3. The title is
    // cut to its first seven characters.
    const auto waits = run_plot({right, right, left}, [&] { plot_polar_pattern(p, none, 1, 4, 3); });
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_EQ(cells(waits[0], 17, 2, 19), "LONGTIT = -40.00 dB");
    EXPECT_EQ(cells(waits[1], 18, 2, 20), "at Theta=  10.0 deg.");
    EXPECT_EQ(cells(waits[2], 18, 2, 20), "at Theta= -10.0 deg.");  // past the last: point 1
    EXPECT_EQ(cells(waits[3], 18, 2, 20), "at Theta=  10.0 deg.");  // before the first: the last
}

TEST(polar_plot, two_patterns_and_a_second_of_another_length) {
    pattern e = make_pattern(4, "E");
    e.angles_deg = {0, -20, 0, 20, 40};
    e.levels_db = {0, -1, -2, -3, -4};
    pattern h = make_pattern(2, "H");
    h.angles_deg = {0, -10, 10};
    h.levels_db = {0, -7, -8};
    const auto waits = run_plot({right}, [&] { plot_polar_pattern(e, h, 2, 4, 3); });
    ASSERT_EQ(waits.size(), 2u);
    // p = 2 pairs with INT(2 * 2 / 4 + .5) = 1; p = 3 with 2.
    EXPECT_EQ(cells(waits[0], 16, 2, 19), "E       =  -2.00 dB");
    EXPECT_EQ(cells(waits[0], 17, 2, 19), "H       =  -7.00 dB");
    // The angle comes from the first pattern: its point 2 lies at 0 degrees, while the level of H
    // shown above belongs to a point at -10. With two patterns the read-out begins one row higher,
    // at row 16.
    EXPECT_EQ(cells(waits[0], 18, 2, 20), "at Theta=   0.0 deg.");
    EXPECT_EQ(cells(waits[1], 17, 2, 19), "H       =  -8.00 dB");
    EXPECT_GT(count_colour(waits[0].frame, light_green), 50);
}

TEST(polar_plot, outer_ring_only_for_a_whole_ring_count) {
    const pattern none;
    pattern dot = make_pattern(1, "x");  // one point moves the pen only
    // Draws the plot once, then tests whether the outer circle of radius 3 is there. Returns 1 for
    // a dark grey pixel near the test point and 0 for none.
    auto outer_ring_pixel = [&](float ring_count) {
        const auto waits = run_plot({}, [&] { plot_polar_pattern(dot, none, 1, ring_count, 3); });
        // The view and window are set again after the plot, so that display_to_pixel turns plot
        // coordinates into pixels of the recorded frame. The view is reset once the pixel is
        // known.
        display_view(213, 14, 639, 335);
        display_window(-3.1f, -3.2f, 3.1f, 3.2f, false);
        // Middle of the 40-to-50 degree chord of the solid outer circle.
        const float r = 3.0f * std::cos(5.0f * 3.14159265f / 180.0f);
        int px = 0, py = 0;
        display_to_pixel(r * std::cos(0.785398f), r * std::sin(0.785398f), px, py);
        display_view_reset();
        int found = 0;
        // Looks at the pixel and its eight neighbours, since rounding of the line and of the test
        // point may differ by one.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                found = std::max(
                    found, static_cast<int>(waits[0].frame[static_cast<size_t>((py + dy) * screen_width + px + dx)] ==
                                            dark_grey));
        return found;
    };
    EXPECT_EQ(outer_ring_pixel(4), 1);
    // With 4.5 rings the outermost whole ring stands for -5 dB and lies inside the edge, so
    // nothing solid is drawn at radius 3.
    EXPECT_EQ(outer_ring_pixel(4.5f), 0);
}

TEST(rectangular_plot, read_out_and_cursor_restore) {
    const pattern e = sample(181, -90, 1, "E-plane");
    const pattern h = sample(91, -90, 2, "H-plane");
    // The patterns differ in length, so the second index is scaled: point 91 of 181 goes with
    // INT(91 * 91 / 181 + .5) = 46 of 91, which is also at 0 degrees. Both levels therefore read
    // 0.00 dB at the start.
    const auto waits = run_plot({left, right}, [&] { plot_rectangular_pattern(e, h, 2, -90, 30, 6, -40, 10, 4); });
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(cells(waits[0], 22, 56, 19), "E-plane =   0.00 dB");
    EXPECT_EQ(cells(waits[0], 23, 56, 19), "H-plane =   0.00 dB");
    EXPECT_EQ(cells(waits[0], 24, 56, 20), "at Theta=   0.0 deg.");
    EXPECT_EQ(cells(waits[1], 24, 56, 20), "at Theta=  -1.0 deg.");
    EXPECT_EQ(cells(waits[0], 23, 26, 14), "PrtSc for EGAD");
    // Moving away and back must give the very same pixels. A cursor that did not put back what it
    // had covered would leave gaps in the curves or the grid.
    EXPECT_EQ(waits[2].frame, waits[0].frame);
    EXPECT_GT(count_colour(waits[0].frame, light_blue), 200);
    EXPECT_GT(count_colour(waits[0].frame, light_green), 200);
}

}  // namespace
