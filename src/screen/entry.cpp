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

// The cursor loop shared by both fields.
entry_status edit_field(int row, entry_state& s) {
    for (;;) {
        display_color(yellow);
        paint_cell(row, s.cursor_col, '\xDB');
        display_color(white);
        entry_result r = entry_step(s, key_wait());
        if (r.action == entry_action::entered || r.action == entry_action::escaped) {
            paint_cell(row, s.cursor_col, ' ');
            return r.action == entry_action::escaped ? entry_status::escaped : entry_status::entered;
        }
        if (r.action == entry_action::typed || r.action == entry_action::erased)
            paint_cell(row, r.paint_col, r.paint_char);
        if (r.action == entry_action::refused) beep();
    }
}

// The prompt and the starting text printed, and the field's state.
entry_state start_field(int row, int col, std::string_view prompt, const std::string& text) {
    const int text_col = col + static_cast<int>(prompt.size());
    const int last_col = last_col_before_border(row, text_col);
    print_at(static_cast<float>(row), static_cast<float>(col), std::string(prompt) + text);
    const int cursor_col = text_col + static_cast<int>(text.size());
    // A default longer than the room is shown whole; it can only be shortened.
    return {text, cursor_col, std::max(last_col, std::min(cursor_col, text_cols))};
}

bool is_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

entry_status enter_number(float row, float col, std::string_view prompt, float& value, number_mode mode) {
    std::string typed;
    if ((mode == number_mode::show_unless_zero && value != 0) || mode == number_mode::show_always)
        typed = general_number(value);
    const int r = round_half_even(row);
    entry_state s = start_field(r, round_half_even(col), prompt, typed);
    for (;;) {
        const entry_status status = edit_field(r, s);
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
    const entry_status status = edit_field(r, s);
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
