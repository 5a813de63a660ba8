// The framebuffer of attributes, its palette, the view and window mapping,
// the drawing primitives and cell text for both display modes.
#include "platform/display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/platform_internal.h"

namespace miran::platform {

namespace {

// Draws into one shared array of attributes and turns it into RGB only when display_render_rgb is
// called, so a palette change recolours earlier drawing. Primitives taking real coordinates map
// them through display_to_pixel, which uses the current view and window, and then write pixels
// clipped to the view. Cell text takes the same array by row and column, ignoring view and window,
// and display_cell_read recovers characters by comparing pixels with the font. One static state
// object holds everything, and setting a mode resets the pixels, palette, view, window, colours
// and text position, so settings must follow the mode call.
struct display_state {
    // Row by row, one attribute per byte, with pixel (x, y) at y * 640 + x. The values index
    // 16-entry tables in display_render_rgb and display_cell_read, so they must stay within 0 to
    // 15.
    std::array<uint8_t, screen_width * screen_height> fb{};
    std::array<int, 16> palette{};
    bool text_mode = false;
    int fg = white;
    int bg = black;
    // Both corners are inclusive and must lie on the screen: in_view and fill_pixels use them as
    // the bounds check for the framebuffer.
    int vx1 = 0, vy1 = 0, vx2 = screen_width - 1, vy2 = screen_height - 1;
    bool has_window = false;
    // Kept with the smaller value first; y_down alone says which way y runs. Meaningful only while
    // has_window is set.
    float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
    bool y_down = true;
    // Counted from 1. After a character is printed in column 80, col rests at 81 until the next
    // one forces a new line.
    int row = 1, col = 1;
    bool cursor_visible = false;
    int cursor_start = 12, cursor_end = 13;
};

// Built on first use, so drawing works even before a mode is set. The palette needs the loop
// because its zero initialisation would show every attribute as black.
display_state& st() {
    static display_state s = [] {
        display_state d;
        for (int i = 0; i < 16; ++i)
            d.palette[static_cast<size_t>(i)] = i;
        return d;
    }();
    return s;
}

// Keeps the low four bits rather than limiting to the range: 17 becomes 1 and -1 becomes 15.
int clamp_colour(int c) { return c & 15; }
// The sign has to be tested before the masking, which would turn the -1 for "current colour" into
// 15.
int colour_or_current(int c) { return c < 0 ? st().fg : clamp_colour(c); }

// Being in the view also means being inside the framebuffer, because display_view limits its
// corners to the screen.
bool in_view(int px, int py) {
    const display_state& s = st();
    return px >= s.vx1 && px <= s.vx2 && py >= s.vy1 && py <= s.vy2;
}

// Takes a colour already reduced to 0..15; the callers do that once, before their loops.
void plot(int px, int py, int c) {
    if (in_view(px, py)) st().fb[static_cast<size_t>(py * screen_width + px)] = static_cast<uint8_t>(c);
}

// Far-off or undefined coordinates land well outside the screen instead of
// overflowing an int, so drawing them is clipped away.
constexpr double far_pixel = 100000;
// Rounds halves upward on both sides of zero, so 2.5 gives 3 and -2.5 gives -2, and the spacing
// stays even across the origin.
int round_pixel(double v) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is caught
    // here too and never reaches the cast.
    if (!(v > -far_pixel)) return static_cast<int>(-far_pixel);
    if (v > far_pixel) return static_cast<int>(far_pixel);
    return static_cast<int>(std::floor(v + 0.5));
}

// Pixels per window unit in x and y (positive).
double scale_x() {
    const display_state& s = st();
    if (!s.has_window) return 1.0;
    // Divides the distance between the first and last pixel, not the pixel count, so the window's
    // far edge falls on the last pixel: a 0..100 window over 0..639 gives 6.39 pixels a unit.
    // display_window refuses equal edges, which would make the divisor zero.
    return (s.vx2 - s.vx1) / std::fabs(static_cast<double>(s.wx2) - s.wx1);
}
// Vertical counterpart of scale_x; the direction of y is left to the callers, as the result
// carries no sign.
double scale_y() {
    const display_state& s = st();
    if (!s.has_window) return 1.0;
    return (s.vy2 - s.vy1) / std::fabs(static_cast<double>(s.wy2) - s.wy1);
}

// Bresenham; the style mask runs on across the line, most significant bit first.
void pixel_line(int x1, int y1, int x2, int y2, int c, uint16_t style, int& style_bit) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // The error term combines both axes, dy being negative, so one loop serves all slopes. For
    // (0,0) to (3,1) it starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        // The style position advances for clipped and skipped pixels as well, so the visible part
        // of a line keeps its pattern wherever the view cuts it. With 0xFF00, eight pixels are
        // drawn and eight left out in turn.
        if (style & (0x8000u >> (style_bit & 15))) plot(x1, y1, c);
        ++style_bit;
        if (x1 == x2 && y1 == y2) break;
        // Both tests use this copy, taken before err changes, so x and y can advance in the same
        // pass for a diagonal step.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void fill_pixels(int x1, int y1, int x2, int y2, int c) {
    const display_state& s = st();
    // Corners may come in either order and lie far outside. Clipping first keeps the loops within
    // the view, and a rectangle wholly outside leaves an empty range.
    int left = std::max(std::min(x1, x2), s.vx1);
    int right = std::min(std::max(x1, x2), s.vx2);
    int top = std::max(std::min(y1, y2), s.vy1);
    int bottom = std::min(std::max(y1, y2), s.vy2);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            st().fb[static_cast<size_t>(y * screen_width + x)] = static_cast<uint8_t>(c);
}

void scroll_text_up() {
    display_state& s = st();
    constexpr size_t row_bytes = static_cast<size_t>(screen_width) * cell_height;
    // Source and destination overlap, which memmove allows and memcpy does not. One text row is
    // 640 * 14 = 8960 bytes, and the 25 rows fill the 350 lines exactly.
    std::memmove(s.fb.data(), s.fb.data() + row_bytes, s.fb.size() - row_bytes);
    std::memset(s.fb.data() + s.fb.size() - row_bytes, s.bg, row_bytes);
}

void draw_cell(int row, int col, unsigned char ch) {
    // This is the bounds check for the writes below, which go straight to the framebuffer without
    // plot and so are not clipped to the view.
    if (row < 1 || row > text_rows || col < 1 || col > text_cols) return;
    display_state& s = st();
    int ink = s.fg;
    // Every pixel of the cell is written, so new text replaces what was there instead of
    // overlaying it.
    int back = s.text_mode ? s.bg : 0;
    int x0 = (col - 1) * cell_width, y0 = (row - 1) * cell_height;
    for (int r = 0; r < cell_height; ++r) {
        uint8_t bits = cell_font_8x14[ch][r];
        uint8_t* p = &s.fb[static_cast<size_t>((y0 + r) * screen_width + x0)];
        for (int b = 0; b < cell_width; ++b)
            p[b] = static_cast<uint8_t>((bits & (0x80 >> b)) ? ink : back);
    }
}

// The window edges and the cursor shape keep their old values; with has_window and cursor_visible
// false they are not used.
void reset_state(bool text) {
    display_state& s = st();
    s.fb.fill(0);
    for (int i = 0; i < 16; ++i)
        s.palette[static_cast<size_t>(i)] = i;
    s.text_mode = text;
    s.fg = white;
    s.bg = black;
    s.vx1 = 0, s.vy1 = 0, s.vx2 = screen_width - 1, s.vy2 = screen_height - 1;
    s.has_window = false;
    s.row = 1, s.col = 1;
    s.cursor_visible = false;
}

void ellipse_points(float x, float y, float r, float aspect, int& cx, int& cy, double& rx, double& ry) {
    display_to_pixel(x, y, cx, cy);
    // The negated test sends zero, negative and NaN aspects to the default, 1400 / 1920, or about
    // 0.729.
    if (!(aspect > 0) || aspect > 1000) aspect = 350.0f * 4.0f / (640.0f * 3.0f);
    // Beyond a few screens a circle shows nothing of itself but a line.
    double r_px = std::min(std::fabs(static_cast<double>(r)) * scale_x(), 4000.0);
    // std::min passes a NaN radius through, and this turns it into zero before it can reach a loop
    // count.
    if (!(r_px >= 0)) r_px = 0;
    // The radius given is the larger of the two, and the other one shrinks: 100 pixels at aspect
    // 0.5 gives rx 100 and ry 50, at aspect 2 it gives rx 50 and ry 100.
    if (aspect <= 1) {
        rx = r_px;
        ry = r_px * aspect;
    } else {
        ry = r_px;
        rx = r_px / aspect;
    }
}

uint8_t tile_attr(const std::vector<uint8_t>& tile, int px, int py) {
    // Bytes beyond the last whole group of four are ignored, and a tile with no whole row gives
    // attribute 0.
    size_t rows = tile.size() / 4;
    if (rows == 0) return 0;
    // The pattern is anchored to the screen origin, not to the start of the fill, so neighbouring
    // areas painted with one tile join without a seam.
    size_t row = static_cast<size_t>(py) % rows;
    int bit = 7 - (px & 7);
    uint8_t a = 0;
    // Collects one bit from each plane: row bytes FF 00 FF 00 give 1 + 4 = 5 for all eight pixels.
    for (int plane = 0; plane < 4; ++plane)
        if (tile[row * 4 + static_cast<size_t>(plane)] & (1 << bit)) a = static_cast<uint8_t>(a | (1 << plane));
    return a;
}

// Scan-line flood fill over the connected pixels that are not the border colour.
template <typename Colour>
void flood(int sx, int sy, int border, Colour colour_at) {
    if (!in_view(sx, sy)) return;
    display_state& s = st();
    auto at = [&](int x, int y) -> uint8_t& { return s.fb[static_cast<size_t>(y * screen_width + x)]; };
    if (at(sx, sy) == border) return;
    // Colour alone can't show what has been done, since a fill or tile may write the same
    // attribute that was there before. Without these marks such pixels would stay open and the
    // loop would not end.
    std::vector<uint8_t> seen(s.fb.size(), 0);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    auto open = [&](int x, int y) {
        return in_view(x, y) && !seen[static_cast<size_t>(y * screen_width + x)] && at(x, y) != border;
    };
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // A queued pixel may have been filled by another span since it was pushed.
        if (!open(x, y)) continue;
        int left = x, right = x;
        while (open(left - 1, y))
            --left;
        while (open(right + 1, y))
            ++right;
        for (int i = left; i <= right; ++i) {
            // Marked as it is painted, before the rows above and below are searched, so spans
            // found there can't lead back into this one.
            seen[static_cast<size_t>(y * screen_width + i)] = 1;
            at(i, y) = colour_at(i, y);
        }
        for (int ny : {y - 1, y + 1}) {
            bool run = false;
            for (int i = left; i <= right; ++i) {
                bool o = open(i, ny);
                // One seed for each unbroken run is enough, because popping it extends the span
                // both ways. Open pixels at 3, 4, 5 and 9 push 3 and 9.
                if (o && !run) stack.push_back({i, ny});
                run = o;
            }
        }
    }
}

}  // namespace

void display_graphics_mode() { reset_state(false); }
void display_text_mode() { reset_state(true); }
bool display_in_text_mode() { return st().text_mode; }

// In text mode the view is ignored and the whole screen cleared. The text position goes to the top
// left of the screen in both modes, wherever the view lies.
void display_cls() {
    display_state& s = st();
    if (s.text_mode) {
        s.fb.fill(static_cast<uint8_t>(s.bg));
    } else {
        fill_pixels(s.vx1, s.vy1, s.vx2, s.vy2, 0);
    }
    s.row = 1;
    s.col = 1;
}

void display_color(int foreground) { st().fg = clamp_colour(foreground); }

void display_color(int foreground, int background) {
    display_state& s = st();
    s.fg = clamp_colour(foreground);
    if (s.text_mode)
        s.bg = clamp_colour(background);
    else
        s.palette[0] = clamp_colour(background);
}

int display_current_color() { return st().fg; }

void display_palette(int attr, int colour_number) {
    st().palette[static_cast<size_t>(clamp_colour(attr))] = clamp_colour(colour_number);
}

void display_palette_reset() {
    for (int i = 0; i < 16; ++i)
        st().palette[static_cast<size_t>(i)] = i;
}

int display_palette_entry(int attr) { return st().palette[static_cast<size_t>(clamp_colour(attr))]; }

// Accepts corners in any order. An existing window is kept and stretches over the new view,
// because the scale is worked out anew on each use.
void display_view(int x1, int y1, int x2, int y2) {
    display_state& s = st();
    s.vx1 = std::clamp(std::min(x1, x2), 0, screen_width - 1);
    s.vx2 = std::clamp(std::max(x1, x2), 0, screen_width - 1);
    s.vy1 = std::clamp(std::min(y1, y2), 0, screen_height - 1);
    s.vy2 = std::clamp(std::max(y1, y2), 0, screen_height - 1);
}

void display_view_reset() { display_view(0, 0, screen_width - 1, screen_height - 1); }

void display_window(float x1, float y1, float x2, float y2, bool y_down) {
    display_state& s = st();
    // An empty range has no scale, so the request is dropped and the earlier window, if there was
    // one, stays in force.
    if (x1 == x2 || y1 == y2) return;
    s.has_window = true;
    s.wx1 = std::min(x1, x2);
    s.wx2 = std::max(x1, x2);
    s.wy1 = std::min(y1, y2);
    s.wy2 = std::max(y1, y2);
    s.y_down = y_down;
}

void display_window_reset() { st().has_window = false; }

void display_view_bounds(int& x1, int& y1, int& x2, int& y2) {
    const display_state& s = st();
    x1 = s.vx1, y1 = s.vy1, x2 = s.vx2, y2 = s.vy2;
}

void display_pset_pixel(int px, int py, int c) { plot(px, py, clamp_colour(c)); }

void display_to_pixel(float x, float y, int& px, int& py) {
    const display_state& s = st();
    if (!s.has_window) {
        px = s.vx1 + round_pixel(x);
        py = s.vy1 + round_pixel(y);
        return;
    }
    // With a view from 100 to 299 and a window from 0 to 1, x = 0.5 is 99.5 pixels in, rounds to
    // 100 and gives pixel 200.
    px = s.vx1 + round_pixel((static_cast<double>(x) - s.wx1) * scale_x());
    double dy = (static_cast<double>(y) - s.wy1) * scale_y();
    // With y running up, the distance is taken from the bottom edge of the view, so the smallest
    // window y falls on its last line.
    py = s.y_down ? s.vy1 + round_pixel(dy) : s.vy2 - round_pixel(dy);
}

// Reverses display_to_pixel without rounding: in a view from 100 to 299 under a window from 0 to
// 1, pixel 200 gives 100 / 199, about 0.5025.
void display_from_pixel(int px, int py, float& x, float& y) {
    const display_state& s = st();
    if (!s.has_window) {
        x = static_cast<float>(px - s.vx1);
        y = static_cast<float>(py - s.vy1);
        return;
    }
    x = static_cast<float>(s.wx1 + (px - s.vx1) / scale_x());
    double dy = (s.y_down ? py - s.vy1 : s.vy2 - py) / scale_y();
    y = static_cast<float>(s.wy1 + dy);
}

void display_pset(float x, float y, int c) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    plot(px, py, colour_or_current(c));
}

void display_preset(float x, float y) { display_pset(x, y, 0); }

int display_point(int px, int py) {
    // Tested against the screen, not the view, so pixels outside the view can be read. display_get
    // relies on the -1 for the parts that hang off.
    if (px < 0 || px >= screen_width || py < 0 || py >= screen_height) return -1;
    return st().fb[static_cast<size_t>(py * screen_width + px)];
}

void display_line(float x1, float y1, float x2, float y2, int c, uint16_t style) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    display_to_pixel(x1, y1, ax, ay);
    display_to_pixel(x2, y2, bx, by);
    int bit = 0;
    pixel_line(ax, ay, bx, by, colour_or_current(c), style, bit);
}

void display_box(float x1, float y1, float x2, float y2, int c, uint16_t style) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    display_to_pixel(x1, y1, ax, ay);
    display_to_pixel(x2, y2, bx, by);
    int colour = colour_or_current(c);
    // One counter runs through all four sides, so a dashed pattern goes on around the corners
    // instead of starting again at each.
    int bit = 0;
    pixel_line(ax, ay, bx, ay, colour, style, bit);
    pixel_line(bx, ay, bx, by, colour, style, bit);
    pixel_line(bx, by, ax, by, colour, style, bit);
    pixel_line(ax, by, ax, ay, colour, style, bit);
}

void display_fill_box(float x1, float y1, float x2, float y2, int c) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    display_to_pixel(x1, y1, ax, ay);
    display_to_pixel(x2, y2, bx, by);
    fill_pixels(ax, ay, bx, by, colour_or_current(c));
}

void display_circle(float x, float y, float r, int c, float start, float end, float aspect) {
    int cx = 0, cy = 0;
    double rx = 0, ry = 0;
    ellipse_points(x, y, r, aspect, cx, cy, rx, ry);
    int colour = colour_or_current(c);
    constexpr double two_pi = 6.283185307179586;
    // The sign of an angle is only a flag for drawing its radius, tested further down; the arc
    // itself uses the absolute value.
    double a0 = std::fabs(static_cast<double>(start)), a1 = std::fabs(static_cast<double>(end));
    bool full = (start == 0 && end == 0) || !std::isfinite(a0) || !std::isfinite(a1);
    if (!full) {
        a0 = std::fmod(a0, two_pi);
        a1 = std::fmod(a1, two_pi);
    }
    if (full) a1 = two_pi;
    // Arcs run towards growing angles, so an end before the start is moved one turn on: from 3 to
    // 1 becomes 3 to about 7.28.
    if (a1 < a0) a1 += two_pi;
    // An angle of 1 / radius moves about one pixel along the curve. A full circle of radius 100
    // takes 629 steps, and the lower limit of 1.0 avoids dividing by zero for a radius of zero.
    double step = 1.0 / std::max({rx, ry, 1.0});
    int steps = std::max(1, static_cast<int>(std::ceil((a1 - a0) / step)));
    auto point = [&](double a, int& px, int& py) {
        px = cx + round_pixel(rx * std::cos(a));
        // Subtracted because pixel rows grow downward while angles turn anticlockwise.
        py = cy - round_pixel(ry * std::sin(a));
    };
    int px = 0, py = 0, bit = 0;
    point(a0, px, py);
    plot(px, py, colour);
    for (int i = 1; i <= steps; ++i) {
        int qx = 0, qy = 0;
        // Computed from i each time rather than by adding steps up, so rounding errors don't
        // gather and the last point falls on a1.
        point(a0 + (a1 - a0) * i / steps, qx, qy);
        pixel_line(px, py, qx, qy, colour, 0xFFFF, bit);
        px = qx, py = qy;
    }
    // A negative angle also draws the radius to it.
    if (!full && start < 0) {
        point(a0, px, py);
        pixel_line(cx, cy, px, py, colour, 0xFFFF, bit);
    }
    if (!full && end < 0) {
        point(a1, px, py);
        pixel_line(cx, cy, px, py, colour, 0xFFFF, bit);
    }
}

void display_fill_circle(float x, float y, float r, int c, float aspect) {
    int cx = 0, cy = 0;
    double rx = 0, ry = 0;
    ellipse_points(x, y, r, aspect, cx, cy, rx, ry);
    int colour = colour_or_current(c);
    int h = round_pixel(ry);
    for (int dy = -h; dy <= h; ++dy) {
        // Rounding can put the outer rows just beyond the ellipse, where this goes negative: with
        // ry = 2.6, h is 3 and t about -0.33. The max below then gives a width of zero instead of
        // the root of a negative number.
        double t = ry > 0 ? 1.0 - (dy / ry) * (dy / ry) : 1.0;
        int w = round_pixel(rx * std::sqrt(std::max(t, 0.0)));
        for (int dx = -w; dx <= w; ++dx)
            plot(cx + dx, cy + dy, colour);
    }
}

void display_paint(float x, float y, int fill, int border) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    auto colour = static_cast<uint8_t>(colour_or_current(fill));
    flood(px, py, clamp_colour(border), [colour](int, int) { return colour; });
}

void display_paint_tile(float x, float y, const std::vector<uint8_t>& tile, int border) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    flood(px, py, clamp_colour(border), [&tile](int i, int j) { return tile_attr(tile, i, j); });
}

display_image display_get(float x1, float y1, float x2, float y2) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    display_to_pixel(x1, y1, ax, ay);
    display_to_pixel(x2, y2, bx, by);
    // A rectangle hanging off the screen keeps its size (so it goes back in
    // place) unless it is wildly off, which undefined coordinates would make.
    int left = std::max(std::min(ax, bx), -screen_width), top = std::max(std::min(ay, by), -screen_height);
    int right = std::min(std::max(ax, bx), 2 * screen_width - 1);
    int bottom = std::min(std::max(ay, by), 2 * screen_height - 1);
    display_image image;
    // A rectangle wholly beyond the limits comes back with width and height 0, which display_put
    // ignores.
    if (right < left || bottom < top) return image;
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.attrs.resize(static_cast<size_t>(image.width * image.height));
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            // Pixels off the screen read as -1 and are stored as attribute 0.
            int v = display_point(left + i, top + j);
            image.attrs[static_cast<size_t>(j * image.width + i)] = static_cast<uint8_t>(v < 0 ? 0 : v);
        }
    return image;
}

void display_put(float x, float y, const display_image& image, put_mode mode) {
    if (image.width <= 0 || image.height <= 0 || image.attrs.size() < static_cast<size_t>(image.width * image.height))
        return;
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    // (x, y) is the corner with the smallest window coordinates, so that an image
    // got from (a, b)-(c, d) goes back at (min(a, c), min(b, d)) in either window.
    const display_state& s = st();
    // With y up, py is the bottom row of the image: at height 10 and py = 200 it covers rows 191
    // to 200.
    int top = (s.has_window && !s.y_down) ? py - (image.height - 1) : py;
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) {
            int qx = px + i, qy = top + j;
            if (!in_view(qx, qy)) continue;
            uint8_t& dst = st().fb[static_cast<size_t>(qy * screen_width + qx)];
            uint8_t v = image.attrs[static_cast<size_t>(j * image.width + i)];
            // Putting the same image twice with xor_ at one place restores what was underneath,
            // provided nothing was drawn there in between.
            dst = mode == put_mode::xor_ ? static_cast<uint8_t>((dst ^ v) & 15) : v;
        }
}

// Word 0 the width in pixels, word 1 the height, then for each row the four
// bit planes (plane 0 first), each ceil(width / 8) bytes, leftmost pixel in
// the high bit; bytes paired into little-endian 16-bit words.
std::vector<int16_t> display_image_to_words(const display_image& image) {
    // Rounded up to whole bytes: 10 pixels need 2 bytes a plane and so 8 bytes a row, making 6
    // words in all for a one-row image, the two size words included.
    int plane_bytes = (image.width + 7) / 8;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(plane_bytes * 4 * image.height + 1));
    for (int j = 0; j < image.height; ++j)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < plane_bytes; ++b) {
                uint8_t v = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int i = b * 8 + bit;
                    if (i < image.width && (image.attrs[static_cast<size_t>(j * image.width + i)] >> plane & 1))
                        v = static_cast<uint8_t>(v | (0x80 >> bit));
                }
                bytes.push_back(v);
            }
    if (bytes.size() % 2) bytes.push_back(0);
    std::vector<int16_t> words{static_cast<int16_t>(image.width), static_cast<int16_t>(image.height)};
    for (size_t k = 0; k < bytes.size(); k += 2)
        words.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[k] | (bytes[k + 1] << 8))));
    return words;
}

bool display_image_from_words(const std::vector<int16_t>& words, display_image& image) {
    if (words.size() < 2) return false;
    int w = words[0], h = words[1];
    // Sizes are checked before anything is allocated or written, so image is left untouched when
    // the result is false.
    if (w <= 0 || h <= 0 || w > screen_width || h > screen_height) return false;
    int plane_bytes = (w + 7) / 8;
    size_t need = static_cast<size_t>(plane_bytes) * 4 * static_cast<size_t>(h);
    // Too few words are refused; surplus words at the end are accepted and ignored.
    if ((words.size() - 2) * 2 < need) return false;
    auto byte_at = [&](size_t k) {
        // Made unsigned first so that a word with its top bit set isn't sign-extended by the
        // shift: -32768 yields the bytes 00 and 80.
        auto word = static_cast<uint16_t>(words[2 + k / 2]);
        return static_cast<uint8_t>(k % 2 ? word >> 8 : word & 0xFF);
    };
    image.width = w;
    image.height = h;
    image.attrs.assign(static_cast<size_t>(w * h), 0);
    size_t k = 0;
    for (int j = 0; j < h; ++j)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < plane_bytes; ++b, ++k) {
                uint8_t v = byte_at(k);
                for (int bit = 0; bit < 8; ++bit) {
                    int i = b * 8 + bit;
                    if (i < w && (v & (0x80 >> bit)))
                        image.attrs[static_cast<size_t>(j * w + i)] |= static_cast<uint8_t>(1 << plane);
                }
            }
    return true;
}

void display_locate(int row, int col) {
    st().row = std::clamp(row, 1, text_rows);
    st().col = std::clamp(col, 1, text_cols);
}

int display_cursor_row() { return st().row; }
// Hides the waiting position 81, reporting column 80 until the wrap takes place.
int display_cursor_col() { return std::min(st().col, text_cols); }

void display_newline() {
    display_state& s = st();
    s.col = 1;
    // On the last row in graphics mode neither branch runs, so printing starts again over row 25
    // and the picture above stays put.
    if (s.row < text_rows) {
        ++s.row;
    } else if (s.text_mode) {
        scroll_text_up();
    }
}

void display_print(std::string_view cp437_text) {
    display_state& s = st();
    for (char c : cp437_text) {
        // Wrapping waits for the next character, so text ending exactly in column 80 of row 25
        // doesn't scroll the screen. Control codes have no special effect here and are drawn as
        // glyphs.
        if (s.col > text_cols) display_newline();
        draw_cell(s.row, s.col, static_cast<unsigned char>(c));
        ++s.col;
    }
}

void display_put_char(int row, int col, unsigned char ch) { draw_cell(row, col, ch); }

void display_text_cursor(bool visible, int start_line, int end_line) {
    display_state& s = st();
    s.cursor_visible = visible;
    s.cursor_start = std::clamp(start_line, 0, cell_height - 1);
    // Bounded below by the start line, so the cursor is at least one line high: 10 and 5 become 10
    // and 10.
    s.cursor_end = std::clamp(end_line, s.cursor_start, cell_height - 1);
}

// The pointer stays valid for the whole run, as the array sits inside the static state, but what
// it shows changes with each drawing call.
const uint8_t* display_framebuffer() { return st().fb.data(); }

uint32_t display_rgb(int colour_number) {
    static constexpr std::array<uint32_t, 16> rgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    return rgb[static_cast<size_t>(clamp_colour(colour_number))];
}

// The caller's buffer must hold 640 * 350 = 224000 values.
void display_render_rgb(uint32_t* out) {
    const display_state& s = st();
    std::array<uint32_t, 16> lut{};
    for (int i = 0; i < 16; ++i)
        lut[static_cast<size_t>(i)] = display_rgb(s.palette[static_cast<size_t>(i)]);
    for (size_t i = 0; i < s.fb.size(); ++i)
        out[i] = lut[s.fb[i]];
    // The cursor is painted into the output and not the framebuffer, so it leaves no trace when it
    // moves and display_cell_read doesn't see it.
    if (s.text_mode && s.cursor_visible) {
        int x0 = (display_cursor_col() - 1) * cell_width, y0 = (s.row - 1) * cell_height;
        for (int r = s.cursor_start; r <= s.cursor_end; ++r)
            for (int b = 0; b < cell_width; ++b)
                out[static_cast<size_t>((y0 + r) * screen_width + x0 + b)] = lut[static_cast<size_t>(s.fg)];
    }
}

namespace {
// Codes in the order ties are settled: printable ASCII first.
const std::array<unsigned char, 255>& match_order() {
    static const std::array<unsigned char, 255> order = [] {
        std::array<unsigned char, 255> o{};
        size_t k = 0;
        for (int c = 32; c < 127; ++c)
            o[k++] = static_cast<unsigned char>(c);
        for (int c = 128; c < 256; ++c)
            o[k++] = static_cast<unsigned char>(c);
        for (int c = 1; c < 32; ++c)
            o[k++] = static_cast<unsigned char>(c);
        o[k++] = 127;
        return o;
    }();
    return order;
}
}  // namespace

unsigned char display_cell_char(int row, int col) { return display_cell_read(row, col).ch; }

display_cell display_cell_read(int row, int col) {
    display_cell none;
    if (row < 1 || row > text_rows || col < 1 || col > text_cols) return none;
    const display_state& s = st();
    int x0 = (col - 1) * cell_width, y0 = (row - 1) * cell_height;
    std::array<int, 16> count{};
    for (int r = 0; r < cell_height; ++r)
        for (int b = 0; b < cell_width; ++b)
            ++count[s.fb[static_cast<size_t>((y0 + r) * screen_width + x0 + b)]];
    std::array<int, 3> top{-1, -1, -1};
    for (int c = 0; c < 16; ++c) {
        if (count[static_cast<size_t>(c)] == 0) continue;
        for (size_t k = 0; k < 3; ++k) {
            // Keeps the three commonest attributes in falling order. The strict comparison lets
            // the lower attribute go first on equal counts. Three are enough for ink, background
            // and a line of another colour.
            if (top[k] < 0 || count[static_cast<size_t>(c)] > count[static_cast<size_t>(top[k])]) {
                for (size_t m = 2; m > k; --m)
                    top[m] = top[m - 1];
                top[k] = c;
                break;
            }
        }
    }
    none.back = top[0];
    // A cell of one colour can't be told from a blank, so it is reported as a space with only the
    // background known.
    if (top[1] < 0) return none;
    // Score: exact matches beat matches that need one row ignored (a rule drawn
    // through the cell); then, in text mode, the commoner colour as background;
    // then the code order.
    long best = -1;
    display_cell found = none;
    for (int ink : top) {
        for (int back : top) {
            if (ink < 0 || back < 0 || ink == back) continue;
            // Cell text in graphics mode always has attribute 0 behind it, so
            // other two-colour cells are lines and bars, not text.
            if (!s.text_mode && back != 0) continue;
            std::array<uint8_t, cell_height> ink_mask{}, back_mask{};
            for (int r = 0; r < cell_height; ++r) {
                const uint8_t* p = &s.fb[static_cast<size_t>((y0 + r) * screen_width + x0)];
                for (int b = 0; b < cell_width; ++b) {
                    if (p[b] == ink) ink_mask[static_cast<size_t>(r)] |= static_cast<uint8_t>(0x80 >> b);
                    if (p[b] == back) back_mask[static_cast<size_t>(r)] |= static_cast<uint8_t>(0x80 >> b);
                }
            }
            bool usual = count[static_cast<size_t>(back)] >= count[static_cast<size_t>(ink)];
            const auto& order = match_order();
            for (size_t k = 0; k < order.size(); ++k) {
                unsigned char ch = order[k];
                int total = 0, worst = 0, worst_row = -1;
                for (int r = 0; r < cell_height; ++r) {
                    uint8_t g = cell_font_8x14[ch][r];
                    // Counts the glyph's dots that aren't ink plus its gaps that aren't
                    // background. A third colour fails both ways, so a row crossed by such a line
                    // misses all 8 pixels. The 0xFF drops the high bits that inverting a promoted
                    // byte sets.
                    int miss = std::popcount(static_cast<unsigned>(g & ~ink_mask[static_cast<size_t>(r)] & 0xFF)) +
                               std::popcount(static_cast<unsigned>(~g & ~back_mask[static_cast<size_t>(r)] & 0xFF));
                    total += miss;
                    if (miss > worst) worst = miss, worst_row = r;
                }
                int tier;
                if (total == 0) {
                    tier = 0;
                } else if (total == worst) {
                    // The ignored row must be one colour across, as a drawn line is.
                    const uint8_t* p = &s.fb[static_cast<size_t>((y0 + worst_row) * screen_width + x0)];
                    bool uniform = std::all_of(p, p + cell_width, [p](uint8_t v) { return v == p[0]; });
                    if (!uniform) continue;
                    tier = 1;
                } else {
                    continue;
                }
                // The fields don't overlap, as k stays below 255, so the lowest number wins in
                // order of importance. An exact 'A', at k = 33, scores 33, or 4096 + 33 = 4129 on
                // the rarer colour; with a row ignored it scores at least 1048609.
                long score =
                    (static_cast<long>(tier) << 20) | (static_cast<long>(usual ? 0 : 1) << 12) | static_cast<long>(k);
                if (best < 0 || score < best) best = score, found = {ch, ink, back};
            }
        }
    }
    return found;
}

}  // namespace miran::platform
