// Key sequences the fuzzer found that broke the buffer's rules.
#include <gtest/gtest.h>

#include "utilities/editor_buffer.h"

using namespace miran::utilities;

namespace {
const std::string down = std::string("\0P", 2), left = std::string("\0K", 2);

void press(editor_state& s, const std::vector<std::string>& keys) {
    for (const auto& k : keys)
        editor_step(s, k);
}
}  // namespace

// A typed trailing blank counts in the length; a join that dropped it from the
// length left the cursor past the end, and what was typed there was cut off by
// the next join.
TEST(EditorFuzzRegress, JoinAfterTypedTrailingBlankKeepsLaterText) {
    editor_state s;
    ASSERT_EQ(editor_open({"", "b"}, s).fault, editor_open_fault::none);
    press(s, {" ", "\r", "\b"});
    EXPECT_LE(s.col, s.length[static_cast<size_t>(s.line())] + 1);
    press(s, {"x", down, left, "\b"});
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.lines[1].substr(0, 3), " xb");
    EXPECT_EQ(s.length[1], 3);
}

// Joining the last line of a scrolled view kept the view's top, so its last
// row named a line past the end and the next Right arrow moved onto it.
TEST(EditorFuzzRegress, JoinAtEndOfScrolledViewKeepsViewOnTheBuffer) {
    editor_state s;
    ASSERT_EQ(editor_open({}, s).fault, editor_open_fault::none);
    press(s, std::vector<std::string>(23, "\r"));
    ASSERT_EQ(s.count, 24);
    ASSERT_GT(s.top, 1);
    press(s, {"\b"});
    EXPECT_EQ(s.count, 23);
    EXPECT_EQ(s.line(), 23);
    EXPECT_EQ(s.top + editor_view_rows - 1, s.count);
    press(s, {std::string("\0M", 2)});
    EXPECT_EQ(s.line(), 23);  // the last line: Right at its end stays on it
    EXPECT_EQ(s.col, 1);
}
