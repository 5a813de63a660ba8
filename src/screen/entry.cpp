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

// The cursor loop shared by both fields; true when it ended with Esc.
bool edit_field(int row, entry_state& s) {
    for (;;) {
        display_color(yellow);
        paint_cell(row, s.cursor_col, '\xDB');
        display_color(white);
        entry_result r = entry_step(s, key_wait());
        if (r.action == entry_action::entered || r.action == entry_action::escaped) {
            paint_cell(row, s.cursor_col, ' ');
            return r.action == entry_action::escaped;
        }
        if (r.action == entry_action::typed || r.action == entry_action::erased)
            paint_cell(row, r.paint_col, r.paint_char);
    }
}
}  // namespace

void enter_number(float row, float col, std::string_view prompt, float& value, float& status, int mode) {
    status = -1;
    std::string typed;
    if ((mode == 2 && value != 0) || mode == 3) typed = general_number(value);
    int r = round_half_even(row), c = round_half_even(col);
    print_at(static_cast<float>(r), static_cast<float>(c), std::string(prompt) + typed);
    entry_state s{typed, c + static_cast<int>(prompt.size() + typed.size())};
    if (edit_field(r, s)) status = 1;
    value = parse_number_text(s.text);
}

void enter_text(float row, float col, std::string_view prompt, std::string& text, float& status, int mode) {
    status = -1;
    if (mode == 1 && text.size() > 1) text.resize(1);
    int r = round_half_even(row), c = round_half_even(col);
    print_at(static_cast<float>(r), static_cast<float>(c), std::string(prompt) + text);
    entry_state s{text, c + static_cast<int>(prompt.size() + text.size())};
    if (edit_field(r, s)) status = 1;
    text = s.text;
    if (mode == 1 && text.size() > 1) text.resize(1);
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    int end_col = c + static_cast<int>(prompt.size());
    if (end_col <= text_cols) {
        // Only what fits on the row is shown again; the text itself is whole.
        std::string shown = text + "  ";
        if (end_col + static_cast<int>(shown.size()) - 1 > text_cols)
            shown.resize(static_cast<size_t>(text_cols - end_col + 1));
        print_at(static_cast<float>(r), static_cast<float>(end_col), shown);
    }
}

bool enter_number_prompts(const std::vector<number_prompt>& prompts) {
    for (const number_prompt& p : prompts) {
        float status = -1;
        enter_number(p.row, p.col, p.text, *p.value, status, p.mode);
        if (status == 1) return false;
    }
    return true;
}
