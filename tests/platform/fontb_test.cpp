// Loading the shipped .FON file and refusing damaged ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"

using namespace miran::files;
using namespace miran::platform;

namespace {
std::string shipped_font() { return file_find_data("HELVB.FON").value_or(""); }

// Gives back the full path of a file holding exactly these bytes. Binary mode keeps "\r\n" as it
// is, and the string's length decides what is written, so zero bytes inside a cut font are kept
// too.
std::string temp_file(const std::string& name, const std::string& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader is given its path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(Fontb, ShippedFileRegistersFourAndLoadsThreeThatFitTheLayout) {
    // The font calls share state across tests, so the reset has to come before the limits and the
    // registration.
    font_reset_for_tests();
    font_set_limits(4, 3);
    EXPECT_EQ(font_register_file("helvb.fon"), 4);
    EXPECT_EQ(font_load("n2/n3/n4"), 3);
    EXPECT_NE(font_error(), 8);
    // Element 0 is left unused so that the index equals the font number given to font_select.
    int heights[4] = {};
    for (int n = 1; n <= 3; ++n) {
        font_select(n);
        heights[n] = font_height();
    }
    EXPECT_LT(heights[1], heights[2]);
    EXPECT_LT(heights[2], heights[3]);
    EXPECT_LE(heights[2], 18) << "menu items within the 1.3-unit pitch";
    EXPECT_LE(heights[3], 23) << "titles within 1.7 units above the rule";
    font_select(9);  // folded into 1..3
    EXPECT_EQ(font_height(), heights[3]);
    font_select(-2);
    EXPECT_EQ(font_height(), heights[1]);
}

TEST(Fontb, DrawsProportionalTextInItsOwnColourAtTheWindowPoint) {
    font_reset_for_tests();
    font_set_limits(4, 3);
    font_register_file("HELVB.FON");
    font_load("n2/n3/n4");
    font_select(2);
    // In a fixed-pitch font both strings would have the same width.
    EXPECT_GT(font_text_width("WWW"), font_text_width("iii"));
    display_graphics_mode();
    display_window(1, 1, 80.88f, 25.93f, true);
    font_set_window(1, 1, 80.88f, 25.93f, 1);
    // The display colour is set to something else on purpose: yellow pixels then show that the
    // text took the font's own colour.
    display_color(red);
    font_set_colour(-14);
    int width = font_draw_text(11, 7, "Wire Antennas");
    EXPECT_EQ(width, font_text_width("Wire Antennas"));
    int px = 0, py = 0;
    display_to_pixel(11, 7, px, py);
    int ink = 0, stray = 0;
    // Scans the whole screen, not just the text box, so that ink spilling past an edge is caught.
    // The box is half open: with px = 80 and width = 100 it covers columns 80 to 179.
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            int a = display_point(x, y);
            bool inside = x >= px && x < px + width && y >= py && y < py + font_height();
            if (a == yellow && inside) ++ink;
            if (a != 0 && !inside) ++stray;
            if (a != 0 && a != yellow) ++stray;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(stray, 0);
}

TEST(Fontb, MissingTruncatedOrGarbageFilesRegisterNothing) {
    std::string good;
    {
        std::ifstream in(shipped_font(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The cuts below need a whole file. With fewer than 40 bytes, size() - 40 would wrap to a huge
    // unsigned number and substr would return everything, so a failed read stops the test here.
    ASSERT_GT(good.size(), 4000u);
    struct bad_case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", "/tmp/no-such-dir/HELVB.FON"},
        {"empty", temp_file("miran-empty.fon", "")},
        {"headers only", temp_file("miran-head.fon", good.substr(0, 1000))},
        {"cut in half", temp_file("miran-half.fon", good.substr(0, good.size() / 2))},
        {"last bytes lost", temp_file("miran-short.fon", good.substr(0, good.size() - 40))},
        {"garbage", temp_file("miran-garbage.fon", std::string(5000, '\x5A'))},
        {"not a font", temp_file("miran-text.fon", "MZ this is just some text\r\n")},
    };
    for (const auto& c : cases) {
        // Without a reset for each case, fonts or an error code left by an earlier case could
        // decide the result of this one.
        font_reset_for_tests();
        font_set_limits(4, 3);
        EXPECT_EQ(font_register_file(c.path), 0) << c.what;
        EXPECT_EQ(font_load("n2/n3/n4"), 0) << c.what;
        EXPECT_EQ(font_error(), 8) << c.what;
        EXPECT_EQ(font_draw_text(1, 1, "x"), 0) << c.what << ": drawing without fonts does nothing";
    }
}
}  // namespace
