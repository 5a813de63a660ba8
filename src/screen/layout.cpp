// The menu coordinates, the grey background, cell text and the status line.
#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace miran::screen {

using numeric::format_picture;
using numeric::pic_value;
using numeric::round_half_even;
using platform::display_cls;
using platform::display_color;
using platform::display_fill_box;
using platform::display_locate;
using platform::display_newline;
using platform::display_print;
using platform::display_window;
using platform::font_set_window;
using platform::light_grey;
using platform::white;

namespace {
// The far corner lies just short of column 81 and row 26, so one unit is about one text cell,
// counted from 1.
constexpr float menu_x1 = 1.0f, menu_y1 = 1.0f, menu_x2 = 80.88f, menu_y2 = 25.93f;
}

// Display and font code are each given the window; both need the same corners, or font text would
// drift from the boxes drawn around it.
void set_menu_window() {
    display_window(menu_x1, menu_y1, menu_x2, menu_y2, true);
    font_set_window(menu_x1, menu_y1, menu_x2, menu_y2, 1);
}

void clear_and_fill() {
    display_cls();
    display_fill_box(menu_x1, menu_y1, menu_x2, menu_y2, light_grey);
}

// Halves round to the even cell: row 2.5 prints on row 2, row 3.5 on row 4.
void print_at(float row, float col, std::string_view text) {
    display_locate(round_half_even(row), round_half_even(col));
    display_print(text);
}

void print_text(std::string_view text) { display_print(text); }

void print_line(std::string_view text) {
    display_print(text);
    display_newline();
}

void print_using(float row, float col, std::string_view picture, std::initializer_list<pic_value> values) {
    print_at(row, col, format_picture(picture, values));
}

void blank_cells(float row, float col, int count) {
    // A negative count cast to size_t would ask for a huge string, so zero and below print
    // nothing.
    if (count > 0) print_at(row, col, std::string(static_cast<size_t>(count), ' '));
}

const std::string& status_line_text() {
    // Starting from a std::string makes each + append; the padding brings the line to 80
    // characters, a full text row.
    static const std::string line = std::string("         Use ") + '\x18' + '\x19' + " to choose;" +
                                    "    Enter to select;" + "    Esc to backup or quit         ";
    return line;
}

void print_status_line() {
    display_color(white);
    print_at(25, 1, status_line_text());
}

}  // namespace miran::screen
