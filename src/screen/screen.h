#pragma once
// The screen kit: the shared look of every screen. Positions are text rows and
// columns (from 1; fractions rounded half to even) or menu coordinates
// (x 1..80.88, y 1..25.93, y down). Text is code page 437 bytes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/format.h"

namespace miran::screen {

// Menu coordinates on the graphics window and the font window (screen flag 1).
void set_menu_window();
// Clear the screen, then fill (1, 1)-(80.88, 25.93) with colour 7.
void clear_and_fill();

// Cell text in the current colour, at a cell or at the text cursor.
void print_at(float row, float col, std::string_view text);
void print_text(std::string_view text);  // at the text cursor, no line end
void print_line(std::string_view text);  // with a line end
void print_using(float row, float col, std::string_view picture, std::initializer_list<numeric::pic_value> values);
void blank_cells(float row, float col, int count);
// The menus' status line (80 characters, built at start-up).
const std::string& status_line_text();
void print_status_line();  // colour 15, row 25, column 1

void draw_panel(float top, float left, float width, float height, std::string_view title, int style);
// The picture side of an analysis screen, in picture coordinates (x 0..10,
// y 0..7.5 up, for graphics and fonts, left in force): the whole screen
// cleared to light grey, then a blue title box with a white border from
// (left, bottom) to (right, 7.2) with the title in white font 3 at (title_x, 7.15).
void draw_title_box(const std::string& title, float left, float right, float bottom, float title_x);
// The same with the title centred between left and right on its drawn width.
void draw_centred_title_box(const std::string& title, float left, float right, float bottom);
// Where text in the current font starts so that its drawn width is centred
// between left and right (x in the graphics window in force, which the font
// window matches on the analysis screens).
float centred_text_x(float left, float right, const std::string& text);
// The box a sketch is drawn in: light cyan with a white border.
void draw_picture_box(float left, float bottom, float right, float top);
void show_progress(float top, float left, int step);
void show_message_box(float top, float left, float width, int count, const std::vector<std::string>& lines, int fill,
                      float delay);
// The fixed messages: the box over (25, 12)-(52, 18), 2 seconds, then the screen as it was.
void show_fixed_message(const std::vector<std::string>& lines);
void show_input_error();
void show_read_error(int lines_read, int lines_needed);
void show_file_not_found();
// A write failure, in the box of the fixed messages, but held until Esc (as the
// editor's messages are): a file not saved must not pass unseen. Screen restored.
void show_write_error(std::string_view file_name);
// A name that meets several files differing only in case and none exactly:
// none is used (2 seconds, screen restored).
void show_several_files(std::string_view file_name);

// Menu box and highlight bar. items[0] is the title, items[1..n] the items.
void draw_menu_box(float top, float left, int n, int w, const std::vector<std::string>& items, int fill);
// selection: in, the item highlighted first; out, the item chosen, or 0 after Esc.
void select_menu_item(float top, float left, int n, int w, int& selection);
// A menu box drawn over the screen, chosen from, and the screen under it put
// back, white text after: the item chosen, or 0 after Esc.
int choose_menu_item(float top, float left, int n, int w, const std::vector<std::string>& items, int fill, int current);
// Waits for Esc, ignoring every other key (a results screen).
void wait_for_esc();
// Waits for Esc; Up and Down move the first row shown of a result list by one
// within lowest..highest, and show(first) redraws the rows after each move.
void scroll_until_esc(int first, int lowest, int highest, const std::function<void(int)>& show);
// The bar image used by select_menu_item (loaded at start-up or built in memory).
void set_highlight_bar_image_words(const std::vector<short>& words);

// Entry fields. A field ends with Enter or with Esc; after Esc the caller backs out.
enum class entry_status { entered, escaped };
// What an enter_number field shows first.
enum class number_mode {
    start_empty,
    show_unless_zero,  // the value, or an empty field when it is 0
    show_always,       // the value, 0 shown as "0"
};
enum class text_mode {
    free_text,
    one_letter,  // a one-character answer (Y/N, P/R): only the first character survives
};
// A number field runs to column 80, over the edge of the panel it lies in as
// the classic screens have it (a cell blanked again gets the edge back); a text
// field stops before the panel's or box's inner edge (the first full-height
// white line to its right), so a long name leaves no debris on a box. Past
// that a field scrolls, showing its tail; nothing typed is dropped up to
// field_max_chars, and a key refused beyond that brings the input-error box
// when the field ends, the text kept, so a cut value is never used.
// A text that is not a well-formed number ("0-20", "1.2.3", "5O") is refused
// with the input-error box and asked again with the text kept; a blank field
// reads 0. After Esc the value is what was typed, or as it was when that is
// not a number.
[[nodiscard]] entry_status enter_number(float row, float col, std::string_view prompt, float& value, number_mode mode);
// One number prompt of an entry panel: enter_number's place, prompt, value and mode.
struct number_prompt {
    float row;
    float col;
    std::string_view text;
    float* value;
    number_mode mode = number_mode::show_unless_zero;
};
// Asks the prompts in order; false after Esc at one of them.
bool enter_number_prompts(const std::vector<number_prompt>& prompts);
// The text is shown as the default and comes back upper-cased.
[[nodiscard]] entry_status enter_text(float row, float col, std::string_view prompt, std::string& text, text_mode mode);

}  // namespace miran::screen
