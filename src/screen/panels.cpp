// Input panels, the title and picture boxes, the progress box and the message boxes.
#include <chrono>
#include <thread>

#include "platform/display.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"

namespace miran::screen {

using platform::beep;
using platform::blue;
using platform::clock_seconds;
using platform::display_box;
using platform::display_cls;
using platform::display_color;
using platform::display_fill_box;
using platform::display_from_pixel;
using platform::display_get;
using platform::display_image;
using platform::display_line;
using platform::display_present;
using platform::display_put;
using platform::display_to_pixel;
using platform::display_view_reset;
using platform::display_window;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::font_set_window;
using platform::font_text_width;
using platform::light_cyan;
using platform::light_green;
using platform::light_grey;
using platform::light_magenta;
using platform::put_mode;
using platform::white;
using platform::yellow;

namespace {
// A box outline and its second outline inset by 0.4 across and 0.2 down.
void double_outline(float left, float top, float right, float bottom, int c) {
    display_box(left, top, right, bottom, c);
    display_box(left + 0.4f, top + 0.2f, right - 0.4f, bottom - 0.2f, c);
}

// Holds the picture for delay seconds by polling the clock. No key is read here, so a key press
// does not shorten the wait.
void wait_seconds(double delay) {
    double start = clock_seconds();
    display_present();
    while (clock_seconds() - start < delay) {
        // The window needs no faster refresh than this while a box stands.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void show_fixed_message(const std::vector<std::string>& lines) {
    // Taken before the box is drawn. display_get takes column then row, show_message_box row then
    // column. Width 25 and count 4 give right = 25 + 25 + 2 = 52 and bottom = 12 + 4 + 2 = 18,
    // exactly the saved area, so a change of box size must change these corners too.
    display_image saved = display_get(25, 12, 52, 18);
    beep();
    show_message_box(12, 25, 25, 4, lines, light_green, 2);
    display_put(25, 12, saved, put_mode::pset);
    display_color(white);
}

// Works in pixels, the unit of the text width, and converts back at the end. With edges at pixels
// 100 and 299 and a text 60 wide, start_px = (100 + 299 + 1 - 60) / 2 = 170, which leaves 70
// pixels free on each side. The font must be selected first, as the width depends on it.
float centred_text_x(float left, float right, const std::string& text) {
    int left_px = 0, right_px = 0, py = 0;
    display_to_pixel(left, 0, left_px, py);
    display_to_pixel(right, 0, right_px, py);
    const int start_px = (left_px + right_px + 1 - font_text_width(text)) / 2;
    float x = 0, y = 0;
    display_from_pixel(start_px, py, x, y);
    return x;
}

namespace {
// The title box without its title; font 3 in white after.
void draw_title_frame(float left, float right, float bottom) {
    display_view_reset();
    display_color(white, blue);
    display_cls();
    // The graphics and font windows get the same limits, so a position from centred_text_x,
    // computed in the graphics window, can go straight to font_draw_text.
    display_window(0, 0, 10, 7.5f, false);
    font_set_window(0, 0, 10, 7.5f, 0);
    display_fill_box(0, 0, 10, 7.5f, light_grey);
    display_fill_box(left, bottom, right, 7.2f, blue);
    display_box(left, bottom, right, 7.2f, white);
    font_select(3);
    font_set_colour(white);
}
}  // namespace

void draw_title_box(const std::string& title, float left, float right, float bottom, float title_x) {
    draw_title_frame(left, right, bottom);
    font_draw_text(title_x, 7.15f, title);
}

void draw_centred_title_box(const std::string& title, float left, float right, float bottom) {
    draw_title_frame(left, right, bottom);
    font_draw_text(centred_text_x(left, right, title), 7.15f, title);
}

void draw_picture_box(float left, float bottom, float right, float top) {
    display_fill_box(left, bottom, right, top, light_cyan);
    display_box(left, bottom, right, top, white);
}

// Style 0 paints the panel's whole area grey and stops, which removes a panel drawn earlier with
// the same place and size. Other styles draw the blue box, and only style 2 uses title.
void draw_panel(float top, float left, float width, float height, std::string_view title, int style) {
    float right = left + width + 2;
    float bottom = top + height + 1.5f;
    if (style == 0) {
        display_fill_box(left, top, right, bottom, light_grey);
        return;
    }
    display_fill_box(left, top, right, bottom, blue);
    double_outline(left, top, right, bottom, white);
    if (style == 2) {
        display_color(white);
        display_line(left + 0.4f, top + 2.5f, right - 0.4f, top + 2.5f);
        // Centres by character count, since print_at writes cells: left 10, width 30 and an
        // 11-character title give 10 + 1 + 19 / 2 = 20.5, which print_at rounds to column 20.
        float col = left + 1 + (width - static_cast<float>(title.size())) / 2;
        print_at(top + 1, col, title);
    }
}

void show_progress(float top, float left, int step) {
    float right = left + 22, bottom = top + 6;
    if (step < 0) {
        display_fill_box(left, top, right, bottom, light_magenta);
        double_outline(left, top, right, bottom, blue);
        font_select(2);
        font_set_colour(blue);
        font_draw_text(left + 6, top + 1, "Computing");
        font_select(1);
        font_draw_text(left + 5.5f, top + 4, "0");
        font_draw_text(left + 14.5f, top + 4, "100");
        display_color(light_grey);
        for (int i = 1; i <= 10; ++i)
            print_at(top + 3, left + 5 + static_cast<float>(i), "\xDB");
        // Left in force for the later steps, which set no colour themselves; a caller that changes
        // it in between changes the colour of the bar.
        display_color(yellow);
    } else if (step >= 1 && step <= 10) {
        // Repaints from the first block each time, so skipped steps leave no gap: with left 30 the
        // grey blocks stand in columns 36 to 45, and step 4 covers 36 to 39.
        print_at(top + 3, left + 6, std::string(static_cast<size_t>(step), '\xDB'));
    } else if (step >= 11) {
        display_fill_box(left, top, right, bottom, light_grey);
    }
    display_present();
}

// A positive delay holds the box for that many seconds; zero or less holds it until Esc. The box
// is not removed afterwards, so callers that want the old picture save and restore it.
void show_message_box(float top, float left, float width, int count, const std::vector<std::string>& lines, int fill,
                      float delay) {
    float right = left + width + 2;
    float bottom = top + static_cast<float>(count) + 2;
    display_fill_box(left, top, right, bottom, fill);
    double_outline(left, top, right, bottom, blue);
    display_color(blue);
    font_set_colour(blue);
    font_select(2);
    // Stops at the shorter of count and lines, so a short list leaves blank rows and surplus lines
    // are not drawn.
    for (int i = 1; i <= count && i <= static_cast<int>(lines.size()); ++i)
        font_draw_text(left + 1, top + static_cast<float>(i), lines[static_cast<size_t>(i - 1)]);
    if (delay > 0) {
        wait_seconds(delay);
        return;
    }
    wait_for_esc();
}

void show_input_error() {
    show_fixed_message({"              ERROR", "         In  Input  Data", " ", "             Re-Enter"});
}

void show_read_error(int lines_read, int lines_needed) {
    show_fixed_message({" Error When Reading Data", " ", "          Read " + std::to_string(lines_read) + " lines",
                        "          Need " + std::to_string(lines_needed) + " lines"});
}

void show_file_not_found() { show_fixed_message({"         File Not Found", " ", "        Re-enter Filename", " "}); }

void show_write_error(std::string_view file_name) {
    // The name is cut so the line stays inside the box.
    std::string name(file_name.substr(0, 22));
    // Saves and restores here instead of through show_fixed_message, whose box closes after two
    // seconds; the delay of 0 below keeps this one up until Esc.
    display_image saved = display_get(25, 12, 52, 18);
    beep();
    show_message_box(12, 25, 25, 4,
                     {"     Error When Writing", "  " + name, "       File Not Saved", "       Esc to go back"},
                     light_green, 0);
    display_put(25, 12, saved, put_mode::pset);
    display_color(white);
}

void show_several_files(std::string_view file_name) {
    std::string name(file_name.substr(0, 22));
    show_fixed_message(
        {"    Several Files Differ", "  From " + name, "       Only In Case", "        Re-enter Filename"});
}

}  // namespace miran::screen
