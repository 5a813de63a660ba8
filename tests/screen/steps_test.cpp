/*
 * Feeds single keys to the menu and text-entry steps and checks what comes back. menu_step gets
 * its whole input as arguments, so its table rows are independent of one another. entry_step
 * updates the entry_state passed to it, so each call in an entry test builds on the text and
 * cursor left by the one before, and reordering them changes the results.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "screen/screen_steps.h"

using namespace miran::numeric;
using namespace miran::screen;

namespace {
const std::string up = key_extended(key::up), down = key_extended(key::down);
}

TEST(MenuStep, MovesWrapsChoosesAndBacksOut) {
    struct row {
        int current, n;
        std::string key;
        int expect;
        menu_action action;
    };
    // Items count from 1: Down from 6 of 6 gives 1, Up from 1 gives 6. With one item the wrap
    // lands on itself, yet still reports moved.
    const row rows[] = {
        {1, 6, down, 2, menu_action::moved},
        {1, 6, up, 6, menu_action::moved},
        {6, 6, down, 1, menu_action::moved},
        {3, 6, up, 2, menu_action::moved},
        {1, 1, up, 1, menu_action::moved},
        {1, 1, down, 1, menu_action::moved},
        {4, 6, "\r", 4, menu_action::chosen},
        {4, 6, "\x1b", 4, menu_action::backed_out},
        {4, 6, "x", 4, menu_action::none},
        {4, 6, key_extended(key::left), 4, menu_action::none},
        {4, 6, key_extended(key::pgdn), 4, menu_action::none},
    };
    for (const row& r : rows) {
        menu_result got = menu_step(r.current, r.n, r.key);
        EXPECT_EQ(got.current, r.expect) << "from " << r.current << " of " << r.n;
        EXPECT_EQ(got.action, r.action) << "from " << r.current << " of " << r.n;
    }
}

TEST(EntryStep, TypesErasesAndEnds) {
    entry_state s{"", 10};
    EXPECT_EQ(entry_step(s, "\b").action, entry_action::erased);  // empty: nothing taken back
    EXPECT_EQ(s.cursor_col, 10);
    entry_result r = entry_step(s, "7");
    EXPECT_EQ(r.action, entry_action::typed);
    EXPECT_EQ(r.paint_col, 10);
    EXPECT_EQ(r.paint_char, '7');
    EXPECT_EQ(s.text, "7");
    EXPECT_EQ(s.cursor_col, 11);
    r = entry_step(s, "\b");
    EXPECT_EQ(r.paint_col, 11);  // the cursor cell is blanked
    EXPECT_EQ(r.paint_char, ' ');
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.cursor_col, 10);
    // Extended keys must not leak into the text as characters.
    EXPECT_EQ(entry_step(s, key_extended(key::left)).action, entry_action::none);
    EXPECT_EQ(entry_step(s, key_extended(key::f1)).action, entry_action::none);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(entry_step(s, "\r").action, entry_action::entered);
    EXPECT_EQ(entry_step(s, "\x1b").action, entry_action::escaped);
}

TEST(EntryStep, TypingGoesOnPastTheLastColumnUpToTheLimit) {
    // The third value, 27, is the last column; six characters from column 25 leave the cursor at
    // 31.
    entry_state s{"", 25, 27};
    for (char c : std::string("abcdef"))
        EXPECT_EQ(entry_step(s, std::string(1, c)).action, entry_action::typed);
    EXPECT_EQ(s.text, "abcdef");  // nothing dropped at the field's edge
    EXPECT_EQ(s.cursor_col, 31);
    // Fills the text directly to one below the limit, so "y" takes the last place.
    s.text.resize(field_max_chars - 1, 'x');
    EXPECT_EQ(entry_step(s, "y").action, entry_action::typed);
    // Reaching the limit exactly is not a cut; only the refused "q" sets the flag.
    EXPECT_FALSE(s.cut);
    EXPECT_EQ(entry_step(s, "q").action, entry_action::refused);
    EXPECT_TRUE(s.cut);
    EXPECT_EQ(s.text.size(), field_max_chars);
    EXPECT_EQ(s.text.back(), 'y');
    // Erasing "y" frees one place, so typing works again after a refusal.
    entry_step(s, "\b");
    EXPECT_EQ(entry_step(s, "z").action, entry_action::typed);
    EXPECT_EQ(s.text.back(), 'z');
}
