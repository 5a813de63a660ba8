#pragma once
// The text editor's buffer and what each key does to it, without a screen.
// Lines are fixed fields of 73 characters, indexed from 1, each with its length.
#include <cstddef>
#include <string>
#include <vector>

namespace miran::utilities {

constexpr int editor_max_lines = 500;
constexpr int editor_field = 73;
constexpr int editor_max_length = 72;
constexpr int editor_view_rows = 22;
// Largest file opened: 500 lines of 72 characters, with room for trailing
// blanks and tabs; a larger one is refused from its size before it is read.
constexpr size_t editor_max_file_bytes = 64 * 1024;

struct editor_state {
    std::vector<std::string> lines{std::string()};  // [1..count], each editor_field wide
    std::vector<int> length{0};                     // [1..count]
    int count = 0;
    int top = 1;  // buffer line on screen row 1
    int row = 1;  // cursor screen row, 1..visible()
    int col = 1;  // cursor column in the line, 1..length + 1
    int line() const { return row + top - 1; }
    int visible() const { return count < editor_view_rows ? count : editor_view_rows; }
};

enum class editor_open_fault { none, too_many_lines, line_too_long };
struct editor_open_result {
    editor_open_fault fault = editor_open_fault::none;
    int line = 0;  // the first line that does not fit
};
// Fills the buffer from a file's lines (a leading tab becomes six blanks).
// A file that would not survive the fixed fields whole is refused and the
// state is left as it was. No lines (a new or empty file) give one blank line.
editor_open_result editor_open(const std::vector<std::string>& file_lines, editor_state& s);

enum class editor_action {
    none,          // cursor or nothing moved: refresh the status rows only
    reprint_line,  // the cursor's line changed
    redraw,        // the view changed
    refused,       // the buffer has no room: beep, nothing changed
    leave,         // Esc: go to saving
};
editor_action editor_step(editor_state& s, const std::string& key);

// Lines 1..count as written to the file: each its whole 73-character field.
std::vector<std::string> editor_file_lines(const editor_state& s);

}  // namespace miran::utilities
