/*
 * Drives the editor's buffer without a screen: a state is opened from lines, single keys are
 * stepped into it, and the text, cursor and returned action are compared. Lines and columns count
 * from 1, and the cursor may stand one past the last character of a line. The tests go from
 * opening through moving and editing to saving, with the limits of 72 characters a line and 500
 * lines tested at and just past the edge. Refused operations must leave the buffer unchanged.
 */
#include "utilities/editor_buffer.h"

#include <gtest/gtest.h>

using namespace miran::utilities;

namespace {
// The explicit length of 2 is needed because these keys begin with a zero byte, where an ordinary
// C string would end.
const std::string right = std::string("\0M", 2), left = std::string("\0K", 2), up = std::string("\0H", 2),
                  down = std::string("\0P", 2);

// Cuts the field at the stored length, so the padding blanks stay out of the comparison.
std::string text_of(const editor_state& s, int line) {
    return s.lines[static_cast<size_t>(line)].substr(0, static_cast<size_t>(s.length[static_cast<size_t>(line)]));
}

editor_state opened(const std::vector<std::string>& lines) {
    editor_state s;
    EXPECT_EQ(editor_open(lines, s).fault, editor_open_fault::none);
    return s;
}

// Sends one key per character, so it suits typed text and control characters but not the two-byte
// arrow keys.
void press(editor_state& s, const std::string& keys) {
    for (char c : keys)
        editor_step(s, std::string(1, c));
}
}  // namespace

TEST(EditorOpen, FieldsTabsAndEmptyFiles) {
    editor_state s = opened({"abc", "\tx", ""});
    ASSERT_EQ(s.count, 3);
    for (int l = 1; l <= 3; ++l)
        EXPECT_EQ(s.lines[static_cast<size_t>(l)].size(), 73u);
    EXPECT_EQ(text_of(s, 1), "abc");
    EXPECT_EQ(text_of(s, 2), "      x");  // tab-led: six blanks in front
    EXPECT_EQ(s.length[3], 0);
    // An empty file is one blank line, so what is typed has a line to go to.
    editor_state e = opened({});
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.lines[1], std::string(73, ' '));
}

TEST(EditorOpen, RefusesWhatTheFieldsWouldCut) {
    struct row {
        std::vector<std::string> lines;
        editor_open_fault fault;
        int line;
    };
    std::vector<std::string> many(501, "x");
    // The line expected in a refusal is the first offending one, counted from 1: the 100-character
    // line is second, and 501 is the first line beyond the limit.
    const row rows[] = {
        {{std::string(72, 'a')}, editor_open_fault::none, 0},
        {{std::string(72, 'a') + "   "}, editor_open_fault::none, 0},  // trailing blanks are no text
        {{"ok", std::string(100, 'a')}, editor_open_fault::line_too_long, 2},
        {{"\t" + std::string(66, 'a')}, editor_open_fault::none, 0},  // 6 + 66 = 72
        {{"\t" + std::string(67, 'a')}, editor_open_fault::line_too_long, 1},
        {std::vector<std::string>(500, "x"), editor_open_fault::none, 0},
        {many, editor_open_fault::too_many_lines, 501},
    };
    for (const row& r : rows) {
        // Opening over a state that already holds text shows whether a refused open has touched
        // it.
        editor_state s = opened({"keep"});
        editor_open_result got = editor_open(r.lines, s);
        EXPECT_EQ(got.fault, r.fault) << r.lines.size() << " lines, first " << r.lines[0].size();
        if (r.fault != editor_open_fault::none) {
            EXPECT_EQ(got.line, r.line);
            EXPECT_EQ(text_of(s, 1), "keep");  // the state is left as it was
        }
    }
}

TEST(EditorKeys, CursorMovesAtTheEdges) {
    editor_state s = opened({"ab", "c"});
    EXPECT_EQ(editor_step(s, left), editor_action::none);  // line 1 column 1 stays
    EXPECT_EQ(s.col, 1);
    for (int i = 0; i < 3; ++i)
        editor_step(s, right);  // past the end of "ab": next line
    EXPECT_EQ(s.line(), 2);
    EXPECT_EQ(s.col, 1);
    editor_step(s, right);
    editor_step(s, right);  // past the end of the last line: column 1 of that line
    EXPECT_EQ(s.line(), 2);
    EXPECT_EQ(s.col, 1);
    editor_step(s, left);  // back to the end of the previous line
    EXPECT_EQ(s.line(), 1);
    EXPECT_EQ(s.col, 3);
    // Column 3 does not exist on "c", whose last place is its length plus one, so the cursor lands
    // on 2.
    editor_step(s, down);  // column kept within the shorter line
    EXPECT_EQ(s.line(), 2);
    EXPECT_EQ(s.col, 2);
    editor_step(s, down);
    EXPECT_EQ(s.line(), 2);
    editor_step(s, up);
    editor_step(s, up);
    EXPECT_EQ(s.line(), 1);
}

TEST(EditorKeys, ScrollsPastTheViewAndBack) {
    editor_state s = opened(std::vector<std::string>(30, "x"));
    for (int i = 0; i < 25; ++i)
        editor_step(s, down);
    // The view has 22 rows, and the line is top + row - 1: 5 + 22 - 1 = 26 after 25 steps down.
    EXPECT_EQ(s.row, 22);
    EXPECT_EQ(s.top, 5);
    EXPECT_EQ(s.line(), 26);
    for (int i = 0; i < 10; ++i)
        editor_step(s, down);
    // The top stops at 30 - 22 + 1 = 9, however many more Downs follow.
    EXPECT_EQ(s.top, 9);  // the last line stays on the last row
    EXPECT_EQ(s.line(), 30);
    for (int i = 0; i < 40; ++i)
        editor_step(s, up);
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.line(), 1);
}

TEST(EditorKeys, InsertBackspaceSplitJoin) {
    editor_state s = opened({"acd"});
    editor_step(s, right);
    EXPECT_EQ(editor_step(s, "b"), editor_action::reprint_line);
    EXPECT_EQ(text_of(s, 1), "abcd");
    EXPECT_EQ(s.col, 3);
    EXPECT_EQ(editor_step(s, "\r"), editor_action::redraw);  // split before "cd"
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(text_of(s, 1), "ab");
    EXPECT_EQ(text_of(s, 2), "cd");
    EXPECT_EQ(s.line(), 2);
    EXPECT_EQ(s.col, 1);
    EXPECT_EQ(editor_step(s, "\b"), editor_action::redraw);  // join them again
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(text_of(s, 1), "abcd");
    EXPECT_EQ(s.col, 3);
    // After the join the cursor stands between "ab" and "cd", so this removes the b, and the field
    // must be padded back to 73.
    editor_step(s, "\b");
    EXPECT_EQ(text_of(s, 1), "acd");
    EXPECT_EQ(s.lines[1].size(), 73u);
    editor_step(s, "\b");
    EXPECT_EQ(s.col, 1);
    EXPECT_EQ(editor_step(s, "\b"), editor_action::none);  // line 1 column 1: nothing
    EXPECT_EQ(text_of(s, 1), "cd");
}

TEST(EditorKeys, RefusesWhatWouldLoseText) {
    // A join beyond 72 characters keeps both lines whole.
    editor_state j = opened({std::string(40, 'a'), std::string(40, 'b')});
    editor_step(j, down);
    // The joined line would be 40 + 40 = 80 characters, over the limit of 72.
    EXPECT_EQ(editor_step(j, "\b"), editor_action::refused);
    EXPECT_EQ(j.count, 2);
    EXPECT_EQ(text_of(j, 1), std::string(40, 'a'));
    EXPECT_EQ(text_of(j, 2), std::string(40, 'b'));
    EXPECT_EQ(j.line(), 2);
    EXPECT_EQ(j.col, 1);
    // Typing into a full line pushes nothing off its end.
    editor_state t = opened({std::string(72, 'z')});
    // The cursor is at column 1, so an insert would push the last z out of the field.
    EXPECT_EQ(editor_step(t, "q"), editor_action::refused);
    EXPECT_EQ(text_of(t, 1), std::string(72, 'z'));
    // Enter with 500 lines held.
    editor_state e = opened(std::vector<std::string>(500, "x"));
    EXPECT_EQ(editor_step(e, "\r"), editor_action::refused);
    EXPECT_EQ(e.count, 500);
}

TEST(EditorKeys, OtherKeysDoNothing) {
    editor_state s = opened({"abc"});
    editor_step(s, right);
    // These are second bytes of two-byte keys that the buffer does not act on; text and cursor are
    // checked after the whole series.
    for (int number : {71, 79, 83, 59, 68, 133, 73, 81, 82}) {
        EXPECT_EQ(editor_step(s, std::string("\0", 1) + static_cast<char>(number)), editor_action::none) << number;
    }
    // A typed tab is ignored, although a tab at the start of a line is accepted and expanded when
    // a file is opened.
    for (char c : {'\t', '\x01', '\x7f'})
        EXPECT_EQ(editor_step(s, std::string(1, c)), editor_action::none);
    EXPECT_EQ(text_of(s, 1), "abc");
    EXPECT_EQ(s.col, 2);
    EXPECT_EQ(editor_step(s, "\x1b"), editor_action::leave);
}

TEST(EditorSave, WholeFieldsOfEveryLine) {
    editor_state s = opened({});
    // Typing works at once because an empty file opens as one blank line.
    press(s, "hello\rworld");
    std::vector<std::string> out = editor_file_lines(s);
    ASSERT_EQ(out.size(), 2u);
    // The padding is saved as well: 5 characters and 68 blanks make the full field of 73.
    EXPECT_EQ(out[0], "hello" + std::string(68, ' '));
    EXPECT_EQ(out[1], "world" + std::string(68, ' '));
}
