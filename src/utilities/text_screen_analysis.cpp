// Helpers of the utilities' text-mode screens.
#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "utilities/text_screen.h"

namespace miran::utilities {

using platform::beep;
using platform::blue;
using platform::display_color;
using platform::display_graphics_mode;
using platform::display_palette;
using platform::display_text_cursor;
using platform::display_view_reset;
using platform::white;
using screen::blank_cells;
using screen::print_at;
using screen::set_menu_window;
using screen::wait_for_esc;

// Draws the pieces shared by the text screens and returns to the graphics screen at the end.
// paint_rows_blue leaves white on blue in force, and draw_name_box relies on that, as it sets no
// colour itself. show_text_message reuses the box and holds the program until Esc.
void paint_rows_blue(int first, int last) {
    display_color(white, blue);
    for (int row = first; row <= last; ++row)
        print_at(static_cast<float>(row), 1, std::string(80, ' '));
}

void draw_name_box() {
    print_at(9, 22, "\xDA" + std::string(35, '\xC4') + "\xBF");
    for (int row = 10; row <= 14; ++row) {
        print_at(static_cast<float>(row), 22, "\xB3");
        print_at(static_cast<float>(row), 58, "\xB3");
    }
    print_at(15, 22, "\xC0" + std::string(35, '\xC4') + "\xD9");
}

void show_text_message(const std::vector<std::string>& lines) {
    display_color(white, blue);
    // Clears the whole box area, borders included, so no earlier prompt or name shows through.
    for (int row = 9; row <= 15; ++row)
        blank_cells(static_cast<float>(row), 22, 37);
    draw_name_box();
    int row = 11;
    for (const std::string& line : lines) {
        // The box is 35 wide inside; a text of 25 starts at column 23 + 5 = 28. Rows 11 to 13 hold
        // three lines, as row 14 carries the Esc hint.
        std::string text = line.substr(0, 35);
        print_at(static_cast<float>(row++), 23 + static_cast<float>((35 - text.size()) / 2), text);
    }
    print_at(14, 34, "Esc to go back");
    beep();
    display_text_cursor(false);
    wait_for_esc();
}

void leave_text_screen() {
    // The mode is switched first; colour, palette, view and menu window are then set for the
    // graphics screen.
    display_graphics_mode();
    display_color(white, blue);
    display_palette(1, blue);
    display_view_reset();
    set_menu_window();
}

}  // namespace miran::utilities
