#pragma once
// What a key does in a menu or an entry field, decided without a screen so the
// rules can be stated in tables; the drawing code in menu.cpp and entry.cpp
// calls these and only paints what they say.
#include <cstddef>
#include <string>

#include "platform/display.h"

namespace miran::screen {

enum class menu_action { none, moved, chosen, backed_out };
struct menu_result {
    int current = 1;
    menu_action action = menu_action::none;
};
// Up and Down move with wrap-around at both ends, Enter chooses, Esc backs out,
// every other key changes nothing.
menu_result menu_step(int current, int n, const std::string& key);

// The most characters a field holds: a screen's width, more than any value needs.
constexpr size_t field_max_chars = platform::text_cols;

// An entry field's typed text, the text column where its cursor would stand
// and the last column the cursor is shown in (the screen's, or the inner edge
// of the panel a text field lies in); a text reaching past it is shown by its
// tail. `cut` records a key refused at the field's length limit.
struct entry_state {
    std::string text;
    int cursor_col = 1;
    int last_col = platform::text_cols;
    bool cut = false;
};
enum class entry_action {
    none,
    typed,
    erased,
    refused,  // the field is full: the caller beeps
    entered,
    escaped,
};
struct entry_result {
    entry_action action = entry_action::none;
    int paint_col = 0;  // typed/erased: the cell to repaint
    char paint_char = ' ';
};
// Enter and Esc end the field; Backspace blanks the cursor cell and takes back
// the last character (nothing when empty); any other single character is put
// at the cursor and appended. Cursor and function keys type nothing. Typing
// goes on past the last column (the caller scrolls the view) up to
// field_max_chars; a character beyond that is refused and marks the field cut.
entry_result entry_step(entry_state& s, const std::string& key);

}  // namespace miran::screen
