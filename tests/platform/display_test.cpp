// The display primitives, checked on the framebuffer as attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/display.h"
#include "platform/platform_internal.h"

using namespace miran::platform;

namespace {
// Takes a snapshot, one byte a pixel, that later drawing cannot change, so whole screens can be
// compared before and after an operation.
std::vector<uint8_t> framebuffer_copy() {
    const uint8_t* fb = display_framebuffer();
    return {fb, fb + screen_width * screen_height};
}

// Makes window units equal text cells counted from 1: 639 / 79.88 is 8 pixels a column and 349 /
// 24.93 is 14 pixels a row. Column 25, row 12 thus starts at pixel (24 * 8, 11 * 14) = (192, 154),
// and boxes can be placed by the same numbers as display_locate, though with x before y.
void menu_window() { display_window(1, 1, 80.88f, 25.93f, true); }

// One point under one view and window. The view corners are screen pixels, the window corners are
// the caller's units, and px, py are screen pixels with the view's offset already added.
struct mapping_case {
    const char* what;
    int vx1, vy1, vx2, vy2;
    float wx1, wy1, wx2, wy2;
    bool y_down;
    float x, y;
    int px, py;
};

// Pixels are rounded, not truncated: in the fractional inset 24.4 * 639 / 79.88 = 195.2 gives 195,
// while 11.2 * 349 / 24.93 = 156.8 gives 157. With y up the distance is measured from the top:
// (7.5 - 7.2) / 7.5 * 349 = 13.96 gives 14.
TEST(DisplayWindow, MapsPointsToTheNearestPixelBothWays) {
    const mapping_case cases[] = {
        {"menu top left", 0, 0, 639, 349, 1, 1, 80.88f, 25.93f, true, 1, 1, 0, 0},
        {"menu bottom right", 0, 0, 639, 349, 1, 1, 80.88f, 25.93f, true, 80.88f, 25.93f, 639, 349},
        {"menu cell row 12 col 25", 0, 0, 639, 349, 1, 1, 80.88f, 25.93f, true, 25, 12, 192, 154},
        {"menu fractional inset", 0, 0, 639, 349, 1, 1, 80.88f, 25.93f, true, 25.4f, 12.2f, 195, 157},
        {"menu row 25", 0, 0, 639, 349, 1, 1, 80.88f, 25.93f, true, 1, 25, 0, 336},
        {"y up origin in a view", 197, 5, 637, 325, -3.2f, -3.2f, 3.2f, 3.2f, false, 0, 0, 417, 165},
        {"y up top left", 197, 5, 637, 325, -3.2f, -3.2f, 3.2f, 3.2f, false, -3.2f, 3.2f, 197, 5},
        {"y up bottom right", 197, 5, 637, 325, -3.2f, -3.2f, 3.2f, 3.2f, false, 3.2f, -3.2f, 637, 325},
        {"picture window y up", 0, 0, 639, 349, 0, 0, 10, 7.5f, false, 0.1f, 7.2f, 6, 14},
        {"corners given in reverse", 0, 0, 639, 349, 10, 7.5f, 0, 0, false, 10, 0, 639, 349},
    };
    for (const auto& c : cases) {
        display_graphics_mode();
        display_view(c.vx1, c.vy1, c.vx2, c.vy2);
        display_window(c.wx1, c.wy1, c.wx2, c.wy2, c.y_down);
        int px = 0, py = 0;
        display_to_pixel(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.what;
        EXPECT_EQ(py, c.py) << c.what;
        float x = 0, y = 0;
        // Many window points share a pixel, so the way back cannot return the original x and y.
        // What must hold is that the point it gives maps to the same pixel again.
        display_from_pixel(px, py, x, y);
        int qx = 0, qy = 0;
        display_to_pixel(x, y, qx, qy);
        EXPECT_EQ(qx, px) << c.what << " round trip";
        EXPECT_EQ(qy, py) << c.what << " round trip";
    }
}

// Relies on display_graphics_mode dropping any window an earlier test has set. Without one,
// drawing coordinates are pixels counted from the view's corner, while display_point reads by
// screen position: (3, 4) in a view at (100, 50) is read at (103, 54).
TEST(DisplayWindow, NoWindowMeansPixelsFromTheViewOrigin) {
    display_graphics_mode();
    display_view(100, 50, 200, 150);
    display_pset(3, 4, 9);
    EXPECT_EQ(display_point(103, 54), 9);
    display_pset(500, 4, 9);  // outside the view: clipped
    // 100 + 500 = 600 is on the screen but past the view's right edge at 200, so it is the view
    // that clips and not the screen.
    EXPECT_EQ(display_point(600, 54), 0);
}

// Bit 15 of the style belongs to the first pixel and bit 0 to the sixteenth. 0xCCCC and 0xF0F0
// settle the direction, since they would read inverted from the low bit; 0xFFFF and 0x8001 look
// the same either way.
TEST(DisplayLine, StyleMaskRunsAlongTheLineFromItsHighBit) {
    struct mask_case {
        uint16_t style;
        const char* first16;
    } cases[] = {{0xFFFF, "1111111111111111"},
                 {0xCCCC, "1100110011001100"},
                 {0x8001, "1000000000000001"},
                 {0xF0F0, "1111000011110000"}};
    for (const auto& c : cases) {
        display_graphics_mode();
        // Both ends are drawn, so x = 10 to 41 is 32 pixels, exactly two runs of the mask.
        display_line(10, 20, 41, 20, 4, c.style);
        std::string got;
        for (int x = 10; x < 26; ++x)
            got += display_point(x, 20) == 4 ? '1' : '0';
        EXPECT_EQ(got, c.first16) << std::hex << c.style;
        std::string second;
        for (int x = 26; x < 42; ++x)
            second += display_point(x, 20) == 4 ? '1' : '0';
        EXPECT_EQ(second, c.first16) << "the mask repeats";
    }
}

TEST(DisplayBox, OutlineFillAndClipToTheView) {
    display_graphics_mode();
    display_box(10, 10, 20, 15, 2);
    EXPECT_EQ(display_point(10, 10), 2);
    EXPECT_EQ(display_point(20, 15), 2);
    EXPECT_EQ(display_point(15, 12), 0);
    // The view starts at (0, 0), so coordinates keep their meaning and only the right edge moves
    // in. The next box spans x = 10 to 20 and must end at 14.
    display_view(0, 0, 14, 349);
    display_fill_box(10, 30, 20, 35, 5);
    EXPECT_EQ(display_point(14, 32), 5);
    EXPECT_EQ(display_point(15, 32), 0);
    display_cls();  // clears the view only
    EXPECT_EQ(display_point(14, 32), 0);
    // This corner of the first box lies at x = 20, outside the view, and so outlives display_cls.
    EXPECT_EQ(display_point(20, 15), 2);
}

// A fill spreads from its seed until it meets the border attribute; other attributes on the way,
// like the dot of 2, do not stop it. The checks take the innermost corners, the border itself and
// points just outside, to catch both a fill that falls short and one that leaks.
TEST(DisplayPaint, FloodFillStopsAtTheBorderWithColourOrTile) {
    display_graphics_mode();
    display_box(100, 100, 140, 130, 4);
    display_pset(120, 115, 2);  // a dot inside is painted over
    display_line(0, 200, 639, 200, 4);
    display_paint(120, 110, 9, 4);
    EXPECT_EQ(display_point(101, 101), 9);
    EXPECT_EQ(display_point(139, 129), 9);
    EXPECT_EQ(display_point(120, 115), 9);
    EXPECT_EQ(display_point(100, 100), 4);
    EXPECT_EQ(display_point(99, 110), 0);
    EXPECT_EQ(display_point(150, 110), 0);

    // Tile rows of four plane bytes: row 0 attribute 1 on the left half, row 1
    // attribute 6 (planes 1 and 2) on every other pixel.
    std::vector<uint8_t> tile = {0xF0, 0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0x00};
    display_box(200, 100, 240, 130, 4);
    display_paint_tile(220, 110, tile, 4);
    // The tile is aligned to the screen and not to the seed: 220 % 8 is 4, yet the left half of
    // row 0 falls where x % 8 < 4. In row 1, 0xAA sets bits 7, 5, 3 and 1, the even x, in planes 1
    // and 2, which gives 2 + 4 = 6.
    for (int x = 201; x < 240; ++x) {
        int row0 = (x % 8) < 4 ? 1 : 0;
        int row1 = (x % 2) == 0 ? 6 : 0;
        int y0 = 102, y1 = 103;  // 102 is even: tile row 0
        EXPECT_EQ(display_point(x, y0), row0) << x;
        EXPECT_EQ(display_point(x, y1), row1) << x;
    }
    EXPECT_EQ(display_point(200, 110), 4);
    EXPECT_EQ(display_point(250, 110), 0);
    display_paint(120, 110, 9, 9);  // starting on the border colour: nothing
    EXPECT_EQ(display_point(120, 110), 9);
}

// Angles are in radians, counterclockwise from the right, and equal start and end angles of 0 mean
// the whole circle. The last argument is the ratio of the vertical to the horizontal radius.
TEST(DisplayCircle, FullCircleArcAndFilledEllipse) {
    display_graphics_mode();
    display_circle(320, 175, 50, 14, 0, 0, 1.0f);
    EXPECT_EQ(display_point(370, 175), 14);
    EXPECT_EQ(display_point(270, 175), 14);
    EXPECT_EQ(display_point(320, 125), 14);
    EXPECT_EQ(display_point(320, 225), 14);
    EXPECT_EQ(display_point(320, 175), 0);
    // The screen must be cleared here, or the full circle's lowest pixel would still be set when
    // the arc is checked at (320, 225).
    display_graphics_mode();
    display_circle(320, 175, 50, 14, 0, 1.5707964f, 1.0f);  // first quadrant only
    EXPECT_EQ(display_point(320, 125), 14);
    EXPECT_EQ(display_point(320, 225), 0);
    display_graphics_mode();
    // A ratio of 0.5 gives radii 40 and 20, so the ellipse reaches x = 360 and y = 195: (359, 175)
    // and (320, 194) are inside, (320, 200) is not.
    display_fill_circle(320, 175, 40, 3, 0.5f);
    EXPECT_EQ(display_point(359, 175), 3);
    EXPECT_EQ(display_point(320, 194), 3);
    EXPECT_EQ(display_point(320, 200), 0);
}

// XOR undoes itself, (a ^ 1) ^ 1 = a for every attribute a, so a highlight bar can be taken off
// without saving what it covered, text included.
TEST(DisplayImage, XorPutTwiceRestoresTheScreen) {
    display_graphics_mode();
    menu_window();
    display_fill_box(1, 1, 80.88f, 25.93f, light_grey);
    display_fill_box(10, 5, 37, 14.6f, light_blue);
    display_color(white);
    display_locate(7, 12);
    display_print("Wire Antennas");
    std::vector<uint8_t> before = framebuffer_copy();

    display_image bar;
    bar.width = 204;
    bar.height = 14;
    bar.attrs.assign(204 * 14, 1);
    display_put(10.8f, 7.4f, bar, put_mode::xor_);
    int px = 0, py = 0;
    display_to_pixel(10.8f, 7.4f, px, py);
    EXPECT_EQ(display_point(px + 1, py + 1), light_blue ^ 1);
    // Shows that the first put changed the screen; otherwise the final comparison would also pass
    // if display_put did nothing.
    EXPECT_NE(framebuffer_copy(), before);
    display_put(10.8f, 7.4f, bar, put_mode::xor_);
    EXPECT_EQ(framebuffer_copy(), before);
}

// The position given to display_put is the corner with the lowest window coordinates. With y down
// that is the top left of the block, with y up the bottom left, so in the second round the image
// has to extend upwards from y = 1.
TEST(DisplayImage, GetThenPutAtTheLowCornerRestoresInBothWindows) {
    for (bool y_down : {true, false}) {
        display_graphics_mode();
        display_window(0, 0, 10, 7.5f, y_down);
        // Crossing lines in attributes 1 to 15 give the block a varied content, so that an image
        // put back shifted or flipped does not match.
        for (int i = 0; i < 40; ++i)
            display_line(0, static_cast<float>(i) * 0.2f, 10, 7.5f - static_cast<float>(i) * 0.1f, i % 15 + 1);
        std::vector<uint8_t> before = framebuffer_copy();
        display_image saved = display_get(2, 1, 4.5f, 3);
        display_fill_box(2, 1, 4.5f, 3, 0);
        display_put(2, 1, saved, put_mode::pset);
        EXPECT_EQ(framebuffer_copy(), before) << (y_down ? "y down" : "y up");
    }
}

// The first calls have no pixel to check: the test is that they return, without a crash or an
// endless loop over a huge range. NaN fails every ordered comparison, so a plain range test can
// let it through.
TEST(DisplayPrimitives, UndefinedOrFarCoordinatesAreClippedAway) {
    display_graphics_mode();
    display_window(-3, -3, 3, 3, false);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    display_line(nan, 0, 1e30f, -1e30f, 4);
    display_pset(inf, nan, 4);
    display_circle(0, 0, 1e30f, 4);
    display_circle(nan, nan, nan, 4, nan, inf, nan);
    display_fill_circle(0, 0, inf, 4);
    display_fill_box(-1e30f, nan, 1e30f, -inf, 4);
    display_image big = display_get(-1e30f, -1e30f, 1e30f, 1e30f);
    // The request spans some 1e30 units, but the image is held to three screens each way, which
    // bounds the memory it takes.
    EXPECT_LE(big.width, 3 * screen_width);
    EXPECT_LE(big.height, 3 * screen_height);
    display_put(nan, nan, big, put_mode::xor_);
    // Starts from a clean screen, as nothing above says what the extreme calls may have left on
    // it.
    display_graphics_mode();
    display_window(-3, -3, 3, 3, false);
    display_fill_box(-3, -3, 3, 3, 2);
    display_fill_box(1, 1, -1, -1, 5);  // corners in either order
    int px = 0, py = 0;
    display_to_pixel(0, 0, px, py);
    EXPECT_EQ(display_point(px, py), 5);
}

// The word form carries width and height in its first two words and the pixels after them. 39
// pixels run through all 16 attributes, and a width of 13 leaves each row ending inside a byte.
TEST(DisplayImage, WordsRoundTripAndRefuseShortInput) {
    display_image image;
    image.width = 13;
    image.height = 3;
    for (int i = 0; i < 39; ++i)
        image.attrs.push_back(static_cast<uint8_t>(i % 16));
    std::vector<int16_t> words = display_image_to_words(image);
    EXPECT_EQ(words[0], 13);
    EXPECT_EQ(words[1], 3);
    display_image back;
    ASSERT_TRUE(display_image_from_words(words, back));
    EXPECT_EQ(back.attrs, image.attrs);
    // One word short of what the header promises must be refused; so must an empty list and a
    // negative width.
    words.pop_back();
    EXPECT_FALSE(display_image_from_words(words, back));
    EXPECT_FALSE(display_image_from_words({}, back));
    EXPECT_FALSE(display_image_from_words({-5, 3, 0, 0}, back));

    display_image bar;
    bar.width = 204;
    bar.height = 14;
    bar.attrs.assign(204 * 14, 1);
    // 204 * 14 = 2856 pixels would take 1428 words at a byte each. At four bits each they take
    // 714, plus two for the header, so the limit holds only while the pixels are packed.
    EXPECT_LE(display_image_to_words(bar).size(), 800u) << "the bar fits its 800-word file";
}

// The framebuffer holds attributes, and colours are looked up only in display_render_rgb. Nothing
// is drawn between the two renders, so the new colours can come from the palette alone.
TEST(DisplayPalette, ChangesRecolourWhatIsDrawn) {
    display_graphics_mode();
    display_pset(5, 5, 3);
    std::vector<uint32_t> rgb(screen_width * screen_height);
    display_render_rgb(rgb.data());
    EXPECT_EQ(rgb[5 * screen_width + 5], display_rgb(cyan));
    EXPECT_EQ(rgb[0], display_rgb(black));
    display_palette(3, black);
    display_color(white, cyan);  // background: what attribute 0 shows
    display_render_rgb(rgb.data());
    EXPECT_EQ(rgb[5 * screen_width + 5], display_rgb(black));
    EXPECT_EQ(rgb[0], display_rgb(cyan));
    EXPECT_EQ(display_palette_entry(0), cyan);
    display_palette_reset();
    EXPECT_EQ(display_palette_entry(3), cyan);
}

TEST(DisplayCellText, DrawsOnAttributeZeroAndReadsBack) {
    display_graphics_mode();
    menu_window();
    display_fill_box(1, 1, 80.88f, 25.93f, light_grey);
    display_color(yellow);
    // Row 3, column 5 starts at pixel ((5 - 1) * 8, (3 - 1) * 14) = (32, 28). Seven characters
    // reach up to x = 88 and y = 42 and leave the cursor in column 5 + 7 = 12.
    display_locate(3, 5);
    display_print("Zin=50\xEA");
    EXPECT_EQ(display_cursor_col(), 12);
    for (int y = 28; y < 42; ++y)
        for (int x = 32; x < 88; ++x) {
            int a = display_point(x, y);
            EXPECT_TRUE(a == yellow || a == 0) << x << "," << y;
        }
    std::string read;
    for (int col = 5; col <= 11; ++col)
        read += static_cast<char>(display_cell_char(3, col));
    EXPECT_EQ(read, "Zin=50\xEA");
    EXPECT_EQ(display_cell_char(3, 4), ' ') << "grey background is no text";
    display_cell cell = display_cell_read(3, 5);
    EXPECT_EQ(cell.ink, yellow);
    EXPECT_EQ(cell.back, 0);
    EXPECT_EQ(display_cell_read(3, 4).back, light_grey);
    // An ink of -1 marks a cell of one plain attribute, where no text colour can be told.
    EXPECT_EQ(display_cell_read(3, 4).ink, -1);

    // A rule drawn through one pixel row leaves the text readable.
    display_line(1, 3.5f, 80, 3.5f, white);
    // The rule at y = 3.5 lands on pixel row 2.5 * 14 = 35, inside the cell's rows 28 to 41.
    // Reading must therefore match a glyph that has one row overwritten.
    read.clear();
    for (int col = 5; col <= 11; ++col)
        read += static_cast<char>(display_cell_char(3, col));
    EXPECT_EQ(read, "Zin=50\xEA");
    EXPECT_EQ(display_cell_char(3, 30), ' ') << "a rule alone is no text";

    // A box drawn over text removes it.
    display_fill_box(5, 3, 7, 3.9f, blue);
    // The box covers x = 32 to 48 and the full cell height, which wipes columns 5 and 6 and
    // touches the first pixel column of 7. Column 8 starts at x = 56 and keeps its '='.
    EXPECT_EQ(display_cell_char(3, 5), ' ');
    EXPECT_EQ(display_cell_char(3, 8), '=');
}

TEST(DisplayCellText, EveryGlyphReadsBackAsItselfOrAnIdenticalOne) {
    display_graphics_mode();
    display_color(light_green);
    for (int code = 1; code < 256; ++code) {
        // Codes are laid out 80 to a row from cell (1, 1): code 80 goes to row 1, column 80, and
        // code 81 to row 2, column 1.
        int row = 1 + (code - 1) / 80, col = 1 + (code - 1) % 80;
        display_put_char(row, col, static_cast<unsigned char>(code));
        unsigned char got = display_cell_char(row, col);
        bool blank = true, full = true;
        for (uint8_t b : cell_font_8x14[code])
            blank &= b == 0, full &= b == 0xFF;
        // A cell of a single attribute holds no shape to recognise, so empty and solid glyphs both
        // read as a space.
        if (blank || full) {
            EXPECT_EQ(got, ' ') << code;
            continue;
        }
        // Compares shapes and not codes, because a code that shares its glyph with another may
        // read back as that other one.
        EXPECT_EQ(std::memcmp(cell_font_8x14[got], cell_font_8x14[code], cell_height), 0)
            << code << " read as " << int(got);
    }
}

TEST(DisplayCellText, TheSymbolsTheProgramPrintsHaveGlyphs) {
    const int codes[] = {24,  25,  26,  27,  179, 191, 192, 196, 205, 217, 218, 219, 224, 225,
                         226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 237, 243, 248};
    for (int code : codes) {
        // Counts the glyph rows that have any pixel set, not the pixels; one such row is enough.
        int ink = 0;
        for (uint8_t b : cell_font_8x14[code])
            ink += b != 0;
        EXPECT_GT(ink, 0) << code;
    }
    for (uint8_t b : cell_font_8x14[219])
        EXPECT_EQ(b, 0xFF);
    // Screen text is read back from the pixels, so no two codes may look alike
    // (double lines against single ones, arrows against triangles).
    for (int a = 1; a < 255; ++a)
        for (int b = a + 1; b < 255; ++b)
            if (a != 32 && b != 32) {
                // Code 32 is skipped and the loops end at 254, so codes 32 and 255 may share a
                // glyph with another code.
                EXPECT_NE(std::memcmp(cell_font_8x14[a], cell_font_8x14[b], cell_height), 0) << a << " and " << b;
            }
}

// After the last cell is filled the wrap waits for the next character. Only "c" moves the screen
// up, which carries 'b' from row 25 to row 24 and puts 'c' in row 25, column 1.
TEST(DisplayTextMode, PerCellColoursWrapAndScroll) {
    display_text_mode();
    display_color(white, blue);
    display_locate(25, 79);
    display_print("ab");  // fills the last two cells without scrolling
    EXPECT_EQ(display_cell_char(25, 79), 'a');
    // (632, 336) is the top left pixel of column 80, row 25, the cell of 'b'; the glyph leaves
    // that corner to the background.
    EXPECT_EQ(display_point(632, 336), blue) << "cell background in text mode";
    display_print("c");  // wraps past column 80 and scrolls
    EXPECT_EQ(display_cell_char(24, 80), 'b');
    EXPECT_EQ(display_cell_char(25, 1), 'c');
    EXPECT_EQ(display_cell_read(25, 1).ink, white);
    EXPECT_EQ(display_cell_read(25, 1).back, blue);
    display_color(yellow, black);
    display_locate(1, 1);
    display_print("\xDB\xC4");
    EXPECT_EQ(display_point(0, 0), yellow);
    EXPECT_EQ(display_cell_char(1, 2), 0xC4);
    display_text_cursor(true, 6, 7);
    display_locate(10, 10);
    std::vector<uint32_t> rgb(screen_width * screen_height);
    display_render_rgb(rgb.data());
    // Cell (10, 10) starts at pixel (72, 126), so this is the cursor's first scan line, 126 + 6 =
    // 132, in the current text colour.
    EXPECT_EQ(rgb[(9 * 14 + 6) * screen_width + 72], display_rgb(yellow)) << "underline cursor drawn";
    EXPECT_EQ(display_cell_char(10, 10), ' ') << "the cursor is not part of the screen text";
}
}  // namespace
