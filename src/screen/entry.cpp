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
    } else if (s.cursor_col < text_cols) {
        r.action = entry_action::typed;
        r.paint_col = s.cursor_col;
        r.paint_char = c;
        s.text.push_back(c);
        ++s.cursor_col;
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
    }
}

// The prompt and the starting text printed, and the field's state.
entry_state start_field(int row, int col, std::string_view prompt, const std::string& text) {
    print_at(static_cast<float>(row), static_cast<float>(col), std::string(prompt) + text);
    return {text, col + static_cast<int>(prompt.size() + text.size())};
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
    if (end_col <= text_cols) {
        // Only what fits on the row is shown again; the text itself is whole.
        std::string shown = text + "  ";
        if (end_col + static_cast<int>(shown.size()) - 1 > text_cols)
            shown.resize(static_cast<size_t>(text_cols - end_col + 1));
        print_at(static_cast<float>(r), static_cast<float>(end_col), shown);
    }
    return status;
}

bool enter_number_prompts(const std::vector<number_prompt>& prompts) {
    for (const number_prompt& p : prompts)
        if (enter_number(p.row, p.col, p.text, *p.value, p.mode) == entry_status::escaped) return false;
    return true;
}

void enter_number(float row, float col, std::string_view prompt, float& value, float& status, int mode) {
    const number_mode m = mode == 3   ? number_mode::show_always
                          : mode == 2 ? number_mode::show_unless_zero
                                      : number_mode::start_empty;
    status = enter_number(row, col, prompt, value, m) == entry_status::escaped ? 1 : -1;
}

void enter_text(float row, float col, std::string_view prompt, std::string& text, float& status, int mode) {
    const text_mode m = mode == 1 ? text_mode::one_letter : text_mode::free_text;
    status = enter_text(row, col, prompt, text, m) == entry_status::escaped ? 1 : -1;
}
