// The editor's buffer rules: cursor moves, insert, Backspace and joins, splits.
#include "utilities/editor_buffer.h"

#include <algorithm>

#include "numeric/key_codes.h"

namespace miran::utilities {

namespace key = numeric::key;

namespace {
// Applies the editor's keys to a buffer of fixed-width lines and reports what has to be repainted.
// editor_open fills the buffer, editor_step hands each key to one handler, and editor_file_lines
// gives the text back for saving. The handlers share one state and rely on its rules: index 0 is a
// placeholder, every field is 73 wide, everything past a line's length is blank, and the cursor's
// line, row + top - 1, lies within the count.
std::string field_of(const std::string& text) {
    std::string f = text.substr(0, editor_field);
    f.resize(editor_field, ' ');
    return f;
}

// Length without trailing blanks, capped at 72 so that the cursor, which may stand one past the
// end, stays within the field.
int trimmed_length(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    int n = end == std::string::npos ? 0 : static_cast<int>(end) + 1;
    return std::min(n, editor_max_length);
}

// Text the editor shows for a file line: a leading tab becomes six blanks.
std::string expanded(const std::string& file_line) {
    if (!file_line.empty() && file_line[0] == '\t') return std::string(6, ' ') + file_line.substr(1);
    return file_line;
}

// Keeps the view full: with 30 lines and 22 visible, top goes no higher than 9.
int clamp_top(const editor_state& s, int top) { return std::max(1, std::min(top, s.count - s.visible() + 1)); }

// Text, length and count change together here and in remove_line; the placeholder at index 0 makes
// `at` the line number itself.
void insert_line(editor_state& s, int at, const std::string& field, int len) {
    s.lines.insert(s.lines.begin() + at, field);
    s.length.insert(s.length.begin() + at, len);
    ++s.count;
}

void remove_line(editor_state& s, int at) {
    s.lines.erase(s.lines.begin() + at);
    s.length.erase(s.length.begin() + at);
    --s.count;
}

editor_action move_right(editor_state& s) {
    s.col += 1;
    // The cursor may stand one past the text: a line of length 5 allows columns 1 to 6, and a
    // further step goes to the next row.
    if (s.col <= s.length[static_cast<size_t>(s.line())] + 1) return editor_action::none;
    s.col = 1;
    s.row += 1;
    if (s.row > s.visible()) {
        s.row = s.visible();
        s.top = clamp_top(s, s.top + 1);
        return editor_action::redraw;
    }
    return editor_action::none;
}

editor_action move_left(editor_state& s) {
    s.col -= 1;
    if (s.col >= 1) return editor_action::none;
    if (s.line() == 1) {
        s.col = 1;
        return editor_action::none;
    }
    editor_action a = editor_action::none;
    s.row -= 1;
    if (s.row < 1) {
        s.row = 1;
        // On row 1 of any line but the first, top is at least 2, so it cannot fall below 1.
        s.top -= 1;
        a = editor_action::redraw;
    }
    s.col = s.length[static_cast<size_t>(s.line())] + 1;
    return a;
}

editor_action move_vertically(editor_state& s, int delta) {
    editor_action a = editor_action::none;
    s.row += delta;
    if (s.row < 1) {
        s.row = 1;
        s.top = std::max(1, s.top - 1);
        a = editor_action::redraw;
    } else if (s.row > s.visible()) {
        s.row = s.visible();
        s.top = clamp_top(s, s.top + 1);
        a = editor_action::redraw;
    }
    // The new line may be shorter than the one left, so the column is pulled back to just past its
    // end.
    s.col = std::min(s.col, s.length[static_cast<size_t>(s.line())] + 1);
    return a;
}

editor_action backspace_key(editor_state& s) {
    auto l = static_cast<size_t>(s.line());
    if (s.col > 1) {
        std::string& text = s.lines[l];
        // The character before the cursor has index col - 2, as columns count from 1; the blank
        // added at the end keeps the field 73 wide.
        text.erase(static_cast<size_t>(s.col - 2), 1);
        text.push_back(' ');
        s.length[l] = std::max(0, s.length[l] - 1);
        s.col -= 1;
        return editor_action::reprint_line;
    }
    if (s.line() == 1) return editor_action::none;
    auto prev = l - 1;
    // A join that would not fit the field would cut the joined line.
    if (s.length[prev] + s.length[l] > editor_max_length) return editor_action::refused;
    // The cut in field_of drops only blanks, because the two lengths together were checked to be
    // at most 72.
    s.lines[prev] = field_of(s.lines[prev].substr(0, static_cast<size_t>(s.length[prev])) + s.lines[l]);
    // Puts the cursor at the seam. It needs the old length, so it comes before the length is
    // updated.
    s.col = s.length[prev] + 1;
    // Blanks typed at the end of the first line still count, or the cursor would sit past its end.
    s.length[prev] = std::max(trimmed_length(s.lines[prev]), s.col - 1);
    remove_line(s, static_cast<int>(l));
    if (s.row > 1) {
        s.row -= 1;
    } else {
        s.top -= 1;
    }
    // A join at the end of a scrolled view would leave its last row past the end.
    if (s.top > 1 && s.top + s.visible() - 1 > s.count) {
        s.top -= 1;
        s.row += 1;
    }
    return editor_action::redraw;
}

editor_action enter_key(editor_state& s) {
    if (s.count >= editor_max_lines) return editor_action::refused;
    auto l = static_cast<size_t>(s.line());
    auto cut = static_cast<size_t>(s.col - 1);
    // The tail is taken before the line is overwritten with its left part.
    std::string rest = field_of(s.lines[l].substr(std::min(cut, s.lines[l].size())));
    s.lines[l] = field_of(s.lines[l].substr(0, cut));
    // Blanks left of the cursor count in the length, while the new line's length is trimmed.
    s.length[l] = s.col - 1;
    insert_line(s, static_cast<int>(l) + 1, rest, trimmed_length(rest));
    s.row += 1;
    s.col = 1;
    // visible() already counts the new line, so a short text grows down the screen and scrolls
    // only once 22 rows are in use.
    if (s.row > s.visible()) {
        s.row = s.visible();
        s.top = clamp_top(s, s.top + 1);
    }
    return editor_action::redraw;
}

editor_action type_key(editor_state& s, char c) {
    auto l = static_cast<size_t>(s.line());
    // Column 73 is reached only on a line of 72 characters; typing there is ignored without the
    // beep that a refusal brings.
    if (s.col > editor_max_length) return editor_action::none;
    // A full line would push its last character off the field.
    if (s.length[l] >= editor_max_length) return editor_action::refused;
    std::string& text = s.lines[l];
    text.insert(static_cast<size_t>(s.col - 1), 1, c);
    // Drops the character pushed past the field, a blank because the line held fewer than 72.
    text.resize(editor_field);
    s.length[l] = std::min(s.length[l] + 1, editor_max_length);
    s.col += 1;
    return editor_action::reprint_line;
}
}  // namespace

editor_open_result editor_open(const std::vector<std::string>& file_lines, editor_state& s) {
    editor_open_result r;
    if (static_cast<int>(file_lines.size()) > editor_max_lines) {
        r.fault = editor_open_fault::too_many_lines;
        r.line = editor_max_lines + 1;
        return r;
    }
    // Built apart and assigned at the end, so a refusal halfway leaves the caller's buffer
    // untouched.
    editor_state fresh;
    for (const std::string& file_line : file_lines) {
        std::string text = expanded(file_line);
        size_t end = text.find_last_not_of(' ');
        // Measured without the cap of trimmed_length, which would report an overlong line as 72
        // and let it be cut.
        size_t used = end == std::string::npos ? 0 : end + 1;
        if (used > static_cast<size_t>(editor_max_length)) {
            r.fault = editor_open_fault::line_too_long;
            r.line = fresh.count + 1;
            return r;
        }
        insert_line(fresh, fresh.count + 1, field_of(text), trimmed_length(text));
    }
    // The handlers index the cursor's line without a check, so there must be at least one.
    if (fresh.count == 0) insert_line(fresh, 1, field_of(""), 0);
    s = fresh;
    return r;
}

editor_action editor_step(editor_state& s, const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        switch (static_cast<unsigned char>(key[1])) {
            case key::right: return move_right(s);
            case key::left: return move_left(s);
            case key::up: return move_vertically(s, -1);
            case key::down: return move_vertically(s, 1);
            default: return editor_action::none;
        }
    }
    if (key.size() != 1) return editor_action::none;
    char c = key[0];
    if (c == key::esc) return editor_action::leave;
    if (c == key::backspace) return backspace_key(s);
    if (c == key::enter) return enter_key(s);
    // Only printable ASCII is typed; a tab or a byte above 126 does nothing.
    if (c >= 32 && c <= 126) return type_key(s, c);
    return editor_action::none;
}

// Only the fields are returned, not the lengths, so blanks typed at the end of a line do not show
// as a change when two results are compared.
std::vector<std::string> editor_file_lines(const editor_state& s) {
    return std::vector<std::string>(s.lines.begin() + 1, s.lines.begin() + 1 + s.count);
}

}  // namespace miran::utilities
