#pragma once
// The 640 x 350, 16-colour display of the machine the program was written for,
// rebuilt in software: a framebuffer of 4-bit attributes shown through a palette,
// a pixel viewport with a real-valued window over it, the drawing primitives,
// 80 x 25 cell text with the 8x14 code page 437 font, and the 80 x 25 text mode.
// Text arguments are code page 437 bytes (so "\xEA" is the Omega sign).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miran::platform {

constexpr int screen_width = 640;
constexpr int screen_height = 350;
constexpr int text_rows = 25;
constexpr int text_cols = 80;
constexpr int cell_width = 8;
constexpr int cell_height = 14;

enum colour : int {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    light_grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white
};

// Modes. Both start with the default palette (attribute i shows colour i),
// the whole screen as the view, no window (pixel coordinates), colour 15.
void display_graphics_mode();  // 640 x 350, 16 colours
void display_text_mode();      // 80 x 25 cells, per-cell foreground and background
bool display_in_text_mode();

// Clears the view (graphics) or the screen (text) to attribute 0 / the background.
void display_cls();

// Current foreground colour for lines, pixels and cell text. In graphics mode a
// background colour sets which colour attribute 0 shows (so "15 on 1" makes the
// background blue); in text mode it is the cell background of what is printed next.
void display_color(int foreground);
void display_color(int foreground, int background);
int display_current_color();

// Palette: which of the 16 colours attribute `attr` shows. A change recolours
// what is already drawn.
void display_palette(int attr, int colour_number);
void display_palette_reset();
int display_palette_entry(int attr);

// View in pixels (inclusive); clipping and cls apply to it. Window: real
// coordinates over the view; y_down true maps y1 to the top (screen flag),
// false maps y1 to the bottom.
void display_view(int x1, int y1, int x2, int y2);
void display_view_reset();
void display_window(float x1, float y1, float x2, float y2, bool y_down);
void display_window_reset();
void display_view_bounds(int& x1, int& y1, int& x2, int& y2);
// Window mapping both ways (view-relative pixels are added to the view origin).
void display_to_pixel(float x, float y, int& px, int& py);
void display_from_pixel(int px, int py, float& x, float& y);

// Primitives, in window coordinates. A colour of -1 means the current colour.
void display_pset(float x, float y, int c = -1);
void display_preset(float x, float y);           // attribute 0
int display_point(int px, int py);               // attribute at an absolute pixel
void display_pset_pixel(int px, int py, int c);  // absolute pixel, clipped to the view
void display_line(float x1, float y1, float x2, float y2, int c = -1, uint16_t style = 0xFFFF);
void display_box(float x1, float y1, float x2, float y2, int c = -1, uint16_t style = 0xFFFF);
void display_fill_box(float x1, float y1, float x2, float y2, int c = -1);
// Circle or ellipse: radius in window x units; aspect = y radius / x radius in
// pixels (default: the display's 4:3 over 640 x 350, i.e. 350*4/(640*3));
// an arc when start/end (radians) are given, both 0 meaning the full circle.
void display_circle(float x, float y, float r, int c = -1, float start = 0, float end = 0, float aspect = -1);
void display_fill_circle(float x, float y, float r, int c = -1, float aspect = -1);
// Flood fill from (x, y) up to the border colour, with a colour or a tile of
// rows of 4 plane bytes (plane 0 = bit value 1 ... plane 3 = 8), 8 pixels a row.
void display_paint(float x, float y, int fill, int border);
void display_paint_tile(float x, float y, const std::vector<uint8_t>& tile, int border);

// Get/put of a rectangle of attributes.
struct display_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> attrs;  // row-major, width * height
};
enum class put_mode { pset, xor_ };
display_image display_get(float x1, float y1, float x2, float y2);
// (x, y) is the corner with the smallest window coordinates: the upper left
// with y down (or no window), the lower left with y up.
void display_put(float x, float y, const display_image& image, put_mode mode);
// The get/put layout as 16-bit words (as stored in BAR.SCR and XHAIR.SCR).
std::vector<int16_t> display_image_to_words(const display_image& image);
bool display_image_from_words(const std::vector<int16_t>& words, display_image& image);

// Cell text. Rows and columns from 1. Printing uses the current colour on
// attribute 0 (graphics) or the cell background (text mode), advances the text
// cursor, wraps at column 80 and scrolls at row 25 only in text mode.
void display_locate(int row, int col);
int display_cursor_row();
int display_cursor_col();
void display_print(std::string_view cp437_text);
void display_newline();
void display_put_char(int row, int col, unsigned char ch);  // no cursor move
// Text-mode cursor: visible or not, and its shape in scan lines 0..13.
void display_text_cursor(bool visible, int start_line = 12, int end_line = 13);

// Raw access for backends and tests.
const uint8_t* display_framebuffer();     // screen_width * screen_height attributes
uint32_t display_rgb(int colour_number);  // 0x00RRGGBB of the standard colours
// The character shown in a text cell, read back from the pixels (0x20 when none).
unsigned char display_cell_char(int row, int col);
// The same with the attributes it shows in: ink -1 and back the commonest
// attribute of the cell when it shows no character.
struct display_cell {
    unsigned char ch = ' ';
    int ink = -1;
    int back = -1;
};
display_cell display_cell_read(int row, int col);

}  // namespace miran::platform
