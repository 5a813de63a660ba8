/*
 * Draws one or two antenna patterns as a polar or a rectangular plot, then lets the user read
 * levels off it with a cursor until Esc. A plot sets its palette, draws the side panels and the
 * grid, and turns angles and levels into window coordinates with a small mapping lambda that the
 * trace drawing calls. It then hands the cursor loop two more lambdas, one that selects the plot
 * area and one that draws the cursor. View, window and palette are global display state, so the
 * order of these calls matters. Pattern points are numbered from 1 and element 0 is unused.
 */
#include "plot/pattern_plot.h"

#include <algorithm>
#include <cmath>

#include "numeric/format.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "numeric/constants.h"

namespace miran::plot {

using numeric::key_is_char;
using numeric::key_is_extended;
using numeric::number_with_sign_space;
using numeric::round_half_even;
using platform::black;
using platform::blue;
using platform::cyan;
using platform::dark_grey;
using platform::display_box;
using platform::display_cls;
using platform::display_color;
using platform::display_fill_box;
using platform::display_get;
using platform::display_image;
using platform::display_line;
using platform::display_palette;
using platform::display_palette_reset;
using platform::display_preset;
using platform::display_pset;
using platform::display_put;
using platform::display_view;
using platform::display_view_reset;
using platform::display_window;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::font_set_window;
using platform::key_wait;
using platform::light_blue;
using platform::light_green;
using platform::put_mode;
using platform::red;
using platform::white;
using platform::yellow;
using screen::blank_cells;
using screen::enter_number;
using screen::entry_status;
using screen::number_mode;
using screen::print_at;
using screen::print_using;
using screen::set_menu_window;
using screen::show_input_error;

namespace konst = numeric::konst;

namespace key = numeric::key;

namespace {

// The bits 1100 four times over, used as the line style of the grid lines and of both cursors.
constexpr uint16_t dashed = 0xCCCC;
const char* const arrows_picture = "Use \\ \\to move cursor";
const char* const arrows = "\x1b\x1a";
const char* const readout_picture = "\\     \\ = ###.## dB";
const char* const angle_picture = "at Theta=####.# deg.";

// An index outside the vector reads as 0, so a cursor or a trace cannot run off a short pattern.
float at(const std::vector<float>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0f;
}

// The last point number that has both an angle and a level. Element 0 is not a point, hence the
// minus 1: a count of 5 with only 4 stored levels gives 3. The subtraction is done in int, so
// empty vectors give -1, which is raised to 0, instead of wrapping round.
int drawable_count(const pattern& p) {
    const int stored = static_cast<int>(std::min(p.angles_deg.size(), p.levels_db.size())) - 1;
    return std::max(0, std::min(p.count, stored));
}

// Screen under the cursor, put back before the cursor moves so the plot is
// never redrawn while it does.
struct saved_area {
    display_image image;
    float x = 0;  // the corner with the smallest window coordinates
    float y = 0;
};

// The corners are in window coordinates, so the same view and window must be in force here and in
// restore_area. The corners may come in either order; the minimum of each coordinate is kept for
// putting the image back.
saved_area save_area(float x1, float y1, float x2, float y2) {
    saved_area s;
    s.image = display_get(x1, y1, x2, y2);
    s.x = std::min(x1, x2);
    s.y = std::min(y1, y2);
    return s;
}

void restore_area(const saved_area& s) { display_put(s.x, s.y, s.image, put_mode::pset); }

// Joins the points of one pattern; the first only moves the pen.
template <typename map_fn>
void draw_pattern_trace(const pattern& p, int colour_number, map_fn map) {
    // The previous point is carried in px and py, so n points give n - 1 lines and a pattern of
    // one point shows no line.
    const int n = drawable_count(p);
    float px = 0, py = 0;
    for (int i = 1; i <= n; ++i) {
        float x = 0, y = 0;
        map(at(p.angles_deg, i), at(p.levels_db, i), x, y);
        if (i == 1)
            display_preset(x, y);
        else
            display_line(px, py, x, y, colour_number);
        px = x;
        py = y;
    }
}

void print_help_lines(float row, float col) {
    display_color(dark_grey);
    print_using(row, col, arrows_picture, {arrows});
    print_at(row + 1, col, "PrtSc for EGAD");
    print_at(row + 2, col, "Esc to quit");
}

// The read-out lines of the cursor loop; returns nothing, prints at (row, col).
void print_readout(const pattern& p1, const pattern& p2, int pattern_count, int p, float lowest_db, float row,
                   float col) {
    // Uses two lines for one pattern and three for two. Callers start one row higher for two
    // patterns, so the angle ends on the same row either way: 16, 17, 18 or 17, 18 in the polar
    // plot.
    float t = row;
    display_color(light_blue);
    // Levels under the plotted range read as its floor, to agree with the trace: -55 dB on a 40 dB
    // plot shows as -40.
    print_using(t, col, readout_picture, {p1.title, std::max(at(p1.levels_db, p), lowest_db)});
    if (pattern_count == 2 && drawable_count(p2) > 0) {
        // The second level is taken at the same relative place in its own list, while the angle
        // printed below is the first pattern's. The two agree only when both patterns cover the
        // same angles evenly.
        const int q = second_pattern_index(p, drawable_count(p1), drawable_count(p2));
        t += 1;
        display_color(light_green);
        print_using(t, col, readout_picture, {p2.title, std::max(at(p2.levels_db, q), lowest_db)});
    }
    t += 1;
    display_color(white);
    print_using(t, col, angle_picture, {at(p1.angles_deg, p)});
}

// The read-out cursor both plots share, until Esc: draw_cursor draws it at index p
// in the plot area and returns what it covered; the read-out is printed at
// (row, col) with levels floored at lowest_db.
template <typename area_fn, typename cursor_fn>
void run_cursor(const pattern& p1, const pattern& p2, int pattern_count, float lowest_db, float row, float col,
                area_fn plot_area, cursor_fn draw_cursor) {
    // The loop moves over the first pattern's points. With none to show, nothing is drawn or
    // printed and the loop just waits for Esc.
    const int n1 = drawable_count(p1);
    int p = cursor_start_index(n1);
    while (true) {
        saved_area under;
        if (n1 > 0) {
            // The view is narrowed to the plot for the cursor and widened again for the read-out,
            // which lies outside the plot area.
            plot_area();
            under = draw_cursor(p);
            display_view_reset();
            print_readout(p1, p2, pattern_count, p, lowest_db, row, col);
        }
        const std::string k = key_wait();
        // Leaves before the restore below, so the last cursor line stays on the finished plot.
        if (key_is_char(k, key::esc)) break;
        if (n1 > 0) {
            plot_area();
            // Must come before p changes and a new cursor is saved; otherwise the next saved image
            // would contain the old line and bring it back later.
            restore_area(under);
            display_view_reset();
            p = cursor_after_key(p, n1, k);
        }
    }
    display_view_reset();
}

void set_plot_palette() {
    display_cls();
    display_color(blue, cyan);  // attribute 0 shows cyan
    display_palette(3, black);
}

}  // namespace

// Four points give 2.5 and so 2, five give 3, six give 3.5 and so 4. No points give 0, which
// run_cursor does not use because it draws only when there are points.
int cursor_start_index(int count1) { return round_half_even((count1 + 1) / 2.0); }

int cursor_after_key(int p, int count1, const std::string& k) {
    if (key_is_extended(k, key::right))
        ++p;
    else if (key_is_extended(k, key::left))
        --p;
    // Past the last point the cursor goes to 1, and before the first to the last: with 91 points,
    // Right on 91 gives 1 and Left on 1 gives 91.
    if (p > count1) p = 1;
    if (p < 1) p = count1;
    return p;
}

// Scales p by the ratio of the counts and rounds halves up. Point 91 of 181 against 91 points
// gives 45.75, so 46, the middle of both. The product is formed in double, so large counts cannot
// overflow an int.
int second_pattern_index(int p, int count1, int count2) {
    if (count1 <= 0 || count2 <= 0) return 1;
    const int q = static_cast<int>(std::floor(static_cast<double>(p) * count2 / count1 + 0.5));
    // A short second pattern would otherwise be read at its unused element 0.
    return std::clamp(q, 1, count2);
}

// Four rings give 30, 20 and 10 dB down and then "0 dB". With 2.5 rings the labels are 15 and 5 dB
// down and the loop ends there, as no whole k reaches 2.5. The equality test is exact because
// small whole numbers are exact in a float.
std::vector<std::string> polar_ring_labels(float ring_count) {
    std::vector<std::string> labels;
    for (int k = 1; static_cast<float>(k) <= ring_count; ++k) {
        const float k_f = static_cast<float>(k);
        labels.push_back(k_f == ring_count ? std::string("0 dB")
                                           : "--" + number_with_sign_space(10.0f * (ring_count - k_f)));
    }
    return labels;
}

std::string axis_label(float v) {
    std::string s = number_with_sign_space(v);
    s.resize(4, ' ');
    return s;
}

void draw_circle(float cx, float cy, float radius, int style) {
    float pen_x = cx + radius;
    float pen_y = cy;
    display_pset(pen_x, pen_y);
    int step_deg = 10;
    // Small circles take larger steps so that dashes stay about equally long on all rings: radius
    // 3 gives 1 degree, 1.5 gives 3 and 0.75 gives 6. A radius of 0 would divide by zero.
    if (style == 1) step_deg = std::max(1, static_cast<int>(std::floor(5.0f / radius)));
    // Kept as a float because the step need not divide 360: a step of 7 gives 51.4, so the loop
    // makes 51 steps and stops at 357 degrees.
    const float steps = 360.0f / static_cast<float>(step_deg);
    for (int i = 1; static_cast<float>(i) <= steps; ++i) {
        const double a = i * step_deg * konst::pi_d / 180.0;
        const float x = cx + radius * static_cast<float>(std::cos(a));
        const float y = cy + radius * static_cast<float>(std::sin(a));
        // Dashed circles draw the odd steps and set just the end point of the even ones. The pen
        // position below advances in both cases, which is what leaves the gap.
        if (style == 0 || i % 2 == 1)
            display_line(pen_x, pen_y, x, y);
        else
            display_pset(x, y);
        pen_x = x;
        pen_y = y;
    }
}

void plot_polar_pattern(const pattern& p1, const pattern& p2, int pattern_count, float ring_count, float radius) {
    const float q_rings = ring_count > 0 ? ring_count : 1.0f;  // a range of 0 has no scale
    const float r_out = radius;
    set_plot_palette();
    // A second pattern without drawable points is treated as absent, so the panel size and the
    // read-out row match what is shown.
    const bool two = pattern_count == 2 && drawable_count(p2) > 0;

    display_view(0, 0, 212, 349);
    display_window(1, 0, 27.5f, 25, true);
    display_color(red);
    display_fill_box(26.5f, 0, 27.5f, 25, blue);
    display_box(1.5f, two ? 14.3f : 15.7f, 26, 22.7f);
    display_line(1.5f, 18.5f, 26, 18.5f);

    // Kept as a lambda because the cursor loop resets the view for each read-out and must select
    // this area again before it draws or restores.
    auto plot_area = [] {
        display_view(213, 14, 639, 335);
        display_window(-3.1f, -3.2f, 3.1f, 3.2f, false);
    };
    plot_area();
    font_set_window(-3.1f, -3.2f, 3.1f, 3.2f, 0);
    font_select(1);
    font_set_colour(white);
    display_color(dark_grey);

    const std::vector<std::string> labels = polar_ring_labels(q_rings);
    for (int k = 1; k <= static_cast<int>(labels.size()); ++k) {
        // Rings lie 10 dB apart. With 4 rings and radius 3 they fall at 0.75, 1.5, 2.25 and 3, the
        // last one solid; with 2.5 rings they fall at 1.2 and 2.4, both dashed.
        const float r = r_out * static_cast<float>(k) / q_rings;
        draw_circle(0, 0, r, static_cast<float>(k) == q_rings ? 0 : 1);
        font_draw_text(-0.1f, -r, labels[static_cast<size_t>(k - 1)]);
    }

    // Inner end of the tick marks, 1 dB inside the outer radius: with 4 rings 10 dB is 0.75, and
    // the ticks run from 3 to 2.925.
    const float r_in = r_out * (1.0f - 0.1f / q_rings);
    // Six diameters give a spoke every 30 degrees. The four ticks of each diameter stand 10 and 20
    // degrees past its two ends, which marks the remaining tens of degrees.
    for (int m = 0; m <= 5; ++m) {
        const double a = 30.0 * m * konst::deg_to_rad_5;
        const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
        display_line(r_out * ca, r_out * sa, -r_out * ca, -r_out * sa, -1, dashed);
        for (int j = 1; j <= 4; ++j) {
            const double b =
                j <= 2 ? a + konst::ten_deg_to_rad_5 * j : a + konst::pi_d + konst::ten_deg_to_rad_5 * (j - 2);
            const float cb = static_cast<float>(std::cos(b)), sb = static_cast<float>(std::sin(b));
            display_line(r_out * cb, r_out * sb, r_in * cb, r_in * sb);
        }
    }

    // 0 dB lies on the outer radius and the bottom of the range at the centre; lower levels are
    // held at the centre, since a negative radius would come out on the opposite side. With 4
    // rings, -20 dB gives 3 * (1 - 20/40) = 1.5. Angle 0 lies along positive y and positive angles
    // turn towards positive x.
    auto polar_map = [&](float angle_deg, float level_db, float& x, float& y) {
        const float r = std::max(0.0f, r_out * (1.0f + level_db / (10.0f * q_rings)));
        const double theta = angle_deg * konst::pi_d / 180.0;
        x = r * static_cast<float>(std::sin(theta));
        y = r * static_cast<float>(std::cos(theta));
    };
    if (drawable_count(p1) > 0) draw_pattern_trace(p1, light_blue, polar_map);
    if (two) draw_pattern_trace(p2, light_green, polar_map);

    display_view_reset();
    print_help_lines(20, 2);

    run_cursor(p1, p2, pattern_count, -10.0f * q_rings, two ? 16 : 17, 2, plot_area, [&](int p) {
        const double theta = at(p1.angles_deg, p) * konst::pi_d / 180.0;
        const float ex = 3.1f * static_cast<float>(std::sin(theta));
        const float ey = 3.1f * static_cast<float>(std::cos(theta));
        // The cursor runs from the centre into any quadrant, so the saved box is built from the
        // smaller and larger of 0 and the end point on each axis.
        saved_area under = save_area(std::min(0.0f, ex), std::min(0.0f, ey), std::max(0.0f, ex), std::max(0.0f, ey));
        display_line(0, 0, ex, ey, yellow, dashed);
        return under;
    });
    display_window(-3.1f, -3.2f, 3.1f, 3.2f, false);
}

void plot_rectangular_pattern(const pattern& p1, const pattern& p2, int pattern_count, float angle_min,
                              float angle_step, float angle_divisions, float level_min, float level_step,
                              float level_divisions) {
    set_plot_palette();
    const bool two = pattern_count == 2 && drawable_count(p2) > 0;

    display_view(0, 272, 639, 349);
    display_window(1, 19.5f, 81, 25, true);
    display_color(red);
    display_box(55, two ? 20.8f : 21.8f, 78, 24.2f);
    display_box(25, 20.8f, 50, 24.2f);

    auto plot_area = [] {
        display_view(30, 2, 609, 265);
        display_window(-0.4f, -0.2f, 6.3f, 3.1f, false);
    };
    plot_area();
    font_set_window(-0.4f, -0.2f, 6.3f, 3.1f, 0);
    font_select(1);
    font_set_colour(white);
    display_color(dark_grey);
    display_box(0, 0, 6, 3);
    display_box(-0.012f, -0.007f, 6.01f, 3.007f);

    // Written as a negated test so that NaN is caught as well as zero and negative values.
    if (!(angle_divisions > 0)) angle_divisions = 1;  // no axis to divide: one division
    if (!(level_divisions > 0)) level_divisions = 1;
    float x_span = angle_divisions * angle_step;
    float y_span = level_divisions * level_step;
    if (x_span == 0) x_span = 1;  // a degenerate axis would divide by zero
    if (y_span == 0) y_span = 1;

    // One label more than there are divisions, for both ends of the axis: 6 divisions of 30 from
    // -90 give 7 labels, up to 90.
    const int angle_labels = round_half_even(angle_divisions + 1);
    for (int i = 1; i <= angle_labels; ++i) {
        const float x = 6.0f * static_cast<float>(i - 1) / angle_divisions;
        font_draw_text(x - 0.1f, -0.04f, axis_label(static_cast<float>(i - 1) * angle_step + angle_min));
        // Grid lines are drawn at inner divisions only, as the frame already marks the two ends.
        if (i > 1 && static_cast<float>(i) < angle_divisions + 1) display_line(x, 0, x, 3, -1, dashed);
    }
    const int level_labels = round_half_even(level_divisions + 1);
    for (int i = 1; i <= level_labels; ++i) {
        const float y = 3.0f * static_cast<float>(i - 1) / level_divisions;
        font_draw_text(-0.22f, y + 0.07f, axis_label(static_cast<float>(i - 1) * level_step + level_min));
        if (i > 1 && static_cast<float>(i) < level_divisions + 1) display_line(0, y, 6, y, -1, dashed);
    }

    // Scales the axes to a frame 6 wide and 3 high. From -90 over 180 degrees, angle 0 gives x =
    // 3; from -40 over 40 dB, -20 dB gives y = 1.5. Levels under the minimum lie on the bottom
    // edge, while angles are not limited.
    auto rect_map = [&](float angle_deg, float level_db, float& x, float& y) {
        x = 6.0f * (angle_deg - angle_min) / x_span;
        y = std::max(0.0f, 3.0f * (level_db - level_min) / y_span);
    };
    if (drawable_count(p1) > 0) draw_pattern_trace(p1, light_blue, rect_map);
    if (two) draw_pattern_trace(p2, light_green, rect_map);

    display_view_reset();
    print_help_lines(22, 26);

    run_cursor(p1, p2, pattern_count, level_min, two ? 22 : 23, 56, plot_area, [&](int p) {
        // The same scaling as in rect_map; change both together or the cursor will leave the
        // trace.
        const float x = 6.0f * (at(p1.angles_deg, p) - angle_min) / x_span;
        saved_area under = save_area(x, 0, x, 3.05f);
        display_line(x, 0, x, 3.05f, yellow, dashed);
        return under;
    });
    display_window(-0.4f, -0.2f, 6.3f, 3.1f, false);
}

bool enter_plot_range(float row, float col, float& range_db, int blank_width) {
    while (true) {
        // range_db is both the value offered and the result, so a refused entry is passed into the
        // next prompt.
        entry_status status = enter_number(row, col, "Plot range (dB): ", range_db, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        if (range_db > 0 && range_db <= max_plot_range_db) return true;
        show_input_error();
        blank_cells(row, col, blank_width);
    }
}

void show_pattern_plot(const std::string& plot_type, const pattern& p1, const pattern& p2, int pattern_count,
                       float range_db) {
    // Taken in menu coordinates, so the menu window must be in force when this is called.
    const display_image screen = display_get(1, 1, 80.88f, 25.93f);
    if (plot_type == "P")
        plot_polar_pattern(p1, p2, pattern_count, range_db / 10, 3.0f);
    else if (plot_type == "R")
        plot_rectangular_pattern(p1, p2, pattern_count, -90, 30, 6, -range_db, 10, range_db / 10);
    // The view, palette and menu window are put back before the image, because its corner (1, 1)
    // is meant in menu coordinates. An unknown plot_type goes straight to this point.
    display_view_reset();
    display_palette_reset();
    display_color(white, blue);
    set_menu_window();
    display_color(white);
    display_put(1, 1, screen, put_mode::pset);
}

}  // namespace miran::plot
