// Prompted entry fields for numbers and texts.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/screen_steps.h"

namespace miran::screen {

using numeric::general_number;
using numeric::is_well_formed_number;
using numeric::parse_number_text;
using numeric::round_half_even;
using platform::beep;
using platform::cell_height;
using platform::cell_width;
using platform::display_color;
using platform::display_in_text_mode;
using platform::display_locate;
using platform::display_point;
using platform::display_print;
using platform::display_pset_pixel;
using platform::key_wait;
using platform::screen_width;
using platform::text_cols;
using platform::text_rows;
using platform::white;
using platform::yellow;

namespace key = numeric::key;

entry_result entry_step(entry_state& s, const std::string& key) {
    entry_result r;
    if (key.size() != 1) return r;  // cursor and function keys type nothing
    char c = key[0];
    if (c == key::enter) {
        r.action = entry_action::entered;
    } else if (c == key::esc) {
        r.action = entry_action::escaped;
    } else if (c == key::backspace) {
        r.action = entry_action::erased;
        r.paint_col = s.cursor_col;
        if (!s.text.empty()) {
            s.text.pop_back();
            --s.cursor_col;
        }
    } else if (s.text.size() < field_max_chars) {
        r.action = entry_action::typed;
        r.paint_col = s.cursor_col;
        r.paint_char = c;
        s.text.push_back(c);
        ++s.cursor_col;
    } else {
        r.action = entry_action::refused;
        s.cut = true;
    }
    return r;
}

namespace {
// What a field may draw on: its row from its first text column on, and the
// cells past a panel's inner edge that a number may cover (the classic
// layout). Their pixels are kept, so a cell blanked again gets its border back.
struct field_area {
    int row = 1;
    int text_col = 1;
    int border_col = text_cols + 1;  // the first cell past the panel's inner edge
    std::vector<uint8_t> under;      // the pixels of the cells border_col..80, row by row

    void paint(int col, char c) const {
        if (col < 1 || col > text_cols) return;
        if (c == ' ' && col >= border_col && !under.empty()) {
            const int width = (text_cols - border_col + 1) * cell_width;
            const int top = (row - 1) * cell_height;
            for (int y = 0; y < cell_height; ++y)
                for (int x = (col - border_col) * cell_width; x < (col - border_col + 1) * cell_width; ++x)
                    display_pset_pixel((border_col - 1) * cell_width + x, top + y,
                                       under[static_cast<size_t>(y * width + x)]);
            return;
        }
        display_locate(row, col);
        display_print(std::string_view(&c, 1));
    }
};

// The last column a field starting at `from_col` may use: the cell before the
// first pixel column to its right that is white over the whole cell height
// (a panel's or box's inner border), else the screen's last column.
int last_col_before_border(int row, int from_col) {
    if (row < 1 || row > text_rows || from_col < 1) return text_cols;
    const int top = (row - 1) * cell_height;
    for (int px = (from_col - 1) * cell_width; px < screen_width; ++px) {
        bool border = true;
        for (int py = top; py < top + cell_height && border; ++py)
            border = display_point(px, py) == white;
        if (border) return std::max(from_col, px / cell_width);
    }
    return text_cols;
}

// A text longer than the field is shown by its tail behind a marker, so it
// never runs past the field's last column or wraps.
constexpr char more_left = '\x11';

bool overflows(const entry_state& s) { return s.cursor_col > s.last_col; }

// Once the field has ended, its text may use the cursor's cell too.
bool fits_without_cursor(const field_area& a, const entry_state& s) {
    return static_cast<int>(s.text.size()) <= s.last_col - a.text_col + 1;
}

void paint_view(const field_area& a, const entry_state& s) {
    const int room = s.last_col - a.text_col;
    std::string shown;
    if (static_cast<int>(s.text.size()) <= room)
        shown = s.text;
    else if (room > 0)
        shown = more_left + s.text.substr(s.text.size() - static_cast<size_t>(room - 1));
    if (shown.empty()) return;
    display_locate(a.row, a.text_col);
    display_print(shown);
}

// The cursor loop shared by both fields.
entry_status edit_field(const field_area& a, entry_state& s) {
    for (;;) {
        const bool long_text = overflows(s);
        const int cursor_at = long_text ? s.last_col : s.cursor_col;
        display_color(yellow);
        a.paint(cursor_at, '\xDB');
        display_color(white);
        entry_result r = entry_step(s, key_wait());
        if (r.action == entry_action::entered || r.action == entry_action::escaped) {
            if (long_text && fits_without_cursor(a, s)) {
                display_locate(a.row, a.text_col);
                display_print(s.text);  // the cursor's cell is free again: shown whole
            } else {
                a.paint(cursor_at, ' ');
            }
            return r.action == entry_action::escaped ? entry_status::escaped : entry_status::entered;
        }
        if (r.action == entry_action::refused) {
            beep();
        } else if (long_text || overflows(s)) {
            paint_view(a, s);
            if (!overflows(s)) a.paint(s.last_col, ' ');
        } else if (r.action == entry_action::typed || r.action == entry_action::erased) {
            a.paint(r.paint_col, r.paint_char);
        }
    }
}

// Where the field may draw: a number runs to column 80, over a panel's edge as
// the classic screens have it; a text stops before the edge, so a long name
// leaves no debris on a box.
enum class field_room { to_screen_edge, to_panel_edge };

// The prompt and the starting text printed, the field's area and its state.
entry_state start_field(int row, int col, std::string_view prompt, const std::string& text, field_room room,
                        field_area& a) {
    a.row = row;
    a.text_col = col + static_cast<int>(prompt.size());
    const int inner_last = last_col_before_border(row, a.text_col);
    const int last_col = room == field_room::to_panel_edge ? inner_last : text_cols;
    if (last_col > inner_last && !display_in_text_mode()) {
        a.border_col = inner_last + 1;
        const int width = (text_cols - inner_last) * cell_width, top = (row - 1) * cell_height;
        a.under.resize(static_cast<size_t>(width * cell_height));
        for (int y = 0; y < cell_height; ++y)
            for (int x = 0; x < width; ++x)
                a.under[static_cast<size_t>(y * width + x)] =
                    static_cast<uint8_t>(display_point(inner_last * cell_width + x, top + y));
    }
    print_at(static_cast<float>(row), static_cast<float>(col), std::string(prompt));
    // A text longer than the room is shown by its tail.
    const entry_state s{text, a.text_col + static_cast<int>(text.size()), last_col};
    paint_view(a, s);
    return s;
}

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

entry_status enter_number(float row, float col, std::string_view prompt, float& value, number_mode mode) {
    std::string start_text;
    if ((mode == number_mode::show_unless_zero && value != 0) || mode == number_mode::show_always)
        start_text = general_number(value);
    field_area a;
    entry_state s =
        start_field(round_half_even(row), round_half_even(col), prompt, start_text, field_room::to_screen_edge, a);
    for (;;) {
        const entry_status status = edit_field(a, s);
        const bool number = is_blank(s.text) || is_well_formed_number(s.text);
        // An unchanged default keeps its value exactly: the text shows it to 7 digits only.
        if (number && !s.cut && !(s.text == start_text && !start_text.empty())) value = parse_number_text(s.text);
        if ((number && !s.cut) || status == entry_status::escaped) return status;
        // Not a number, or keys were refused at the length limit: never computed shortened.
        s.cut = false;
        show_input_error();
    }
}

entry_status enter_text(float row, float col, std::string_view prompt, std::string& text, text_mode mode) {
    if (mode == text_mode::one_letter && text.size() > 1) text.resize(1);
    field_area a;
    entry_state s = start_field(round_half_even(row), round_half_even(col), prompt, text, field_room::to_panel_edge, a);
    entry_status status = edit_field(a, s);
    // A name cut at the length limit is asked again, never used shortened.
    while (s.cut && mode == text_mode::free_text && status == entry_status::entered) {
        s.cut = false;
        show_input_error();
        status = edit_field(a, s);
    }
    text = s.text;
    if (mode == text_mode::one_letter && text.size() > 1) text.resize(1);
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    s.text = text;
    if (!fits_without_cursor(a, s)) {
        paint_view(a, s);
    } else if (a.text_col <= s.last_col) {
        // The final text and two blanks, as far as the field reaches.
        std::string shown = text + "  ";
        if (a.text_col + static_cast<int>(shown.size()) - 1 > s.last_col)
            shown.resize(static_cast<size_t>(s.last_col - a.text_col + 1));
        print_at(static_cast<float>(a.row), static_cast<float>(a.text_col), shown);
    }
    return status;
}

bool enter_number_prompts(const std::vector<number_prompt>& prompts) {
    for (const number_prompt& p : prompts)
        if (enter_number(p.row, p.col, p.text, *p.value, p.mode) == entry_status::escaped) return false;
    return true;
}

}  // namespace miran::screen
