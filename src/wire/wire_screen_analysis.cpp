/*
 * Draws the panels and the wire sketch in a picture window 10 wide and 7.5 high, and prints fixed
 * messages in menu coordinates. draw_segmented_wire sets the picture window itself and ends in
 * use_text_window, so text printed after it lands in menu coordinates again. The two status lines
 * fill 80 columns of row 25 and so wipe what stood there.
 */
#include "wire/wire_screen.h"

#include <cmath>

#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace miran::wire {

using files::file_write_lines;
using numeric::number_with_sign_space;
using platform::blue;
using platform::display_color;
using platform::display_fill_box;
using platform::display_fill_circle;
using platform::display_line;
using platform::display_palette_reset;
using platform::display_window;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::font_set_window;
using platform::green;
using platform::red;
using platform::white;
using screen::draw_centred_title_box;
using screen::draw_picture_box;
using screen::print_at;
using screen::set_menu_window;
using screen::show_write_error;

void draw_wire_title(const std::string& title, float left, float right) {
    display_palette_reset();
    draw_centred_title_box(title, left, right, 6.7f);
}

void draw_sketch_panel(float left, float bottom, float right, float top) { draw_picture_box(left, bottom, right, top); }

void draw_segmented_wire(float modes) {
    display_window(0, 0, 10, 7.5f, false);
    font_set_window(0, 0, 10, 7.5f, 0);
    draw_sketch_panel(0.15f, 0.6f, 3.5f, 6.7f);
    // With 3 modes h is 1.375: four segments run from 6.4 down to 0.9, with terminals at 5.025,
    // 3.65 and 2.275.
    const float h = 5.5f / (modes + 1);
    const int segments = static_cast<int>(std::floor(modes)) + 1;
    for (int s = 1; s <= segments; ++s) {
        const float top = 6.4f - static_cast<float>(s - 1) * h;
        display_fill_box(1.82f - 0.015f, top - h, 1.82f + 0.015f, top, red);
    }
    font_select(2);
    font_set_colour(blue);
    for (int n = 1; n <= segments - 1; ++n) {
        const float y = 6.4f - static_cast<float>(n) * h;
        display_fill_circle(1.82f, y, 0.06f, blue);
        // The two green lines peak level with the terminal and meet the wire one segment away on
        // either side, which is the reach of a mode.
        display_line(1.82f, y + h, 2.42f, y, green);
        display_line(2.42f, y, 1.82f, y - h, green);
        font_draw_text(1.42f, y + 0.15f, number_with_sign_space(static_cast<float>(n)));
    }
    use_text_window();
}

void use_text_window() {
    set_menu_window();
    display_color(white);
}

void print_backup_status_line() {
    display_color(white);
    print_at(25, 1, std::string(29, ' ') + "Esc to backup or quit" + std::string(30, ' '));
}

void dump_impedance_matrix(const std::vector<std::string>& lines) {
    // The caller gets no result back; a failure shows on the screen alone.
    if (!file_write_lines("zmatrix.dat", lines)) show_write_error("zmatrix.dat");
}

void print_unsolvable(float row, float col) {
    display_color(white);
    print_at(row, col, "This configuration cannot be solved.");
}

void print_segment_caution(float row) { print_at(row, 1, "CAUTION - SEGMENT LENGTH < 0.01 WVL."); }

void print_centred_status_line(const std::string& text) {
    display_color(white);
    // The text must fit in 80 columns, as the lengths are unsigned. An odd blank goes to the
    // right: 21 characters get 29 blanks before and 30 after.
    const size_t left = (80 - text.size()) / 2;
    print_at(25, 1, std::string(left, ' ') + text + std::string(80 - left - text.size(), ' '));
}

}  // namespace miran::wire
