// Prompted entry fields for numbers and texts.
#include <cctype>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "screen/screen_steps.h"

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
    } else if (s.cursor_col < s.last_col) {
        r.action = entry_action::typed;
        r.paint_col = s.cursor_col;
        r.paint_char = c;
        s.text.push_back(c);
        ++s.cursor_col;
    } else {
        r.action = entry_action::refused;
    }
    return r;
}

namespace {
void paint_cell(int row, int col, char c) {
    if (col >= 1 && col <= text_cols) {
        display_locate(row, col);
        display_print(std::string_view(&c, 1));
    }
}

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

// A text longer than the field (a refused value offered again, a long default) is shown by
// its tail behind a marker, so it never runs over the panel's edge or wraps.
constexpr char more_left = '\x11';

bool overflows(const entry_state& s) { return s.cursor_col > s.last_col; }

void paint_view(int row, int text_col, const entry_state& s) {
    const int room = s.last_col - text_col;
    std::string shown;
    if (static_cast<int>(s.text.size()) <= room)
        shown = s.text;
    else if (room > 0)
        shown = more_left + s.text.substr(s.text.size() - static_cast<size_t>(room - 1));
    if (shown.empty()) return;
    display_locate(row, text_col);
    display_print(shown);
}

// The cursor loop shared by both fields.
entry_status edit_field(int row, int text_col, entry_state& s) {
    for (;;) {
        const bool long_text = overflows(s);
        const int cursor_at = long_text ? s.last_col : s.cursor_col;
        display_color(yellow);
        paint_cell(row, cursor_at, '\xDB');
        display_color(white);
        entry_result r = entry_step(s, key_wait());
        if (r.action == entry_action::entered || r.action == entry_action::escaped) {
            paint_cell(row, cursor_at, ' ');
            return r.action == entry_action::escaped ? entry_status::escaped : entry_status::entered;
        }
        if (long_text && r.action == entry_action::erased) {
            paint_view(row, text_col, s);
            if (!overflows(s)) paint_cell(row, s.last_col, ' ');
        } else if (r.action == entry_action::typed || r.action == entry_action::erased) {
            paint_cell(row, r.paint_col, r.paint_char);
        }
        if (r.action == entry_action::refused) beep();
    }
}

// The prompt and the starting text printed, and the field's state.
entry_state start_field(int row, int col, std::string_view prompt, const std::string& text) {
    const int text_col = col + static_cast<int>(prompt.size());
    const int last_col = last_col_before_border(row, text_col);
    print_at(static_cast<float>(row), static_cast<float>(col), std::string(prompt));
    // A text longer than the room can only be shortened: typing is refused until it fits.
    const entry_state s{text, text_col + static_cast<int>(text.size()), last_col};
    paint_view(row, text_col, s);
    return s;
}

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

entry_status enter_number(float row, float col, std::string_view prompt, float& value, number_mode mode) {
    std::string typed;
    if ((mode == number_mode::show_unless_zero && value != 0) || mode == number_mode::show_always)
        typed = general_number(value);
    const int r = round_half_even(row), c = round_half_even(col);
    entry_state s = start_field(r, c, prompt, typed);
    for (;;) {
        const entry_status status = edit_field(r, c + static_cast<int>(prompt.size()), s);
        const bool number = is_blank(s.text) || is_well_formed_number(s.text);
        if (number) value = parse_number_text(s.text);
        if (number || status == entry_status::escaped) return status;
        show_input_error();
    }
}

entry_status enter_text(float row, float col, std::string_view prompt, std::string& text, text_mode mode) {
    if (mode == text_mode::one_letter && text.size() > 1) text.resize(1);
    const int r = round_half_even(row), c = round_half_even(col);
    entry_state s = start_field(r, c, prompt, text);
    const entry_status status = edit_field(r, c + static_cast<int>(prompt.size()), s);
    text = s.text;
    if (mode == text_mode::one_letter && text.size() > 1) text.resize(1);
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const int end_col = c + static_cast<int>(prompt.size());
    if (end_col <= s.last_col) {
        // Only what fits in the field is shown again; the text itself is whole.
        std::string shown = text + "  ";
        if (end_col + static_cast<int>(shown.size()) - 1 > s.last_col)
            shown.resize(static_cast<size_t>(s.last_col - end_col + 1));
        print_at(static_cast<float>(r), static_cast<float>(end_col), shown);
    }
    return status;
}

bool enter_number_prompts(const std::vector<number_prompt>& prompts) {
    for (const number_prompt& p : prompts)
        if (enter_number(p.row, p.col, p.text, *p.value, p.mode) == entry_status::escaped) return false;
    return true;
}
