/*
 * Plays key scripts into enter_number and enter_text and checks the value, the status, the field
 * on the screen and the beeps. The value passed in is both the default and the result, so each
 * case sets it before the call. Number entry can refuse a text and ask again, and the tests for
 * that use a recording screen that collects the message boxes. Others compare the framebuffer
 * before and after, to show that a long entry stays inside its field.
 */
#include <cfloat>
#include "platform/keyboard.h"
#include "screen_fixture.h"

namespace {
// One entry: the keys played, how the default is offered, the value before, and the value and
// status expected after.
struct number_case {
    const char* keys;
    number_mode mode;
    float start;
    float expect;
    entry_status status;
};

void expect_number(const number_case& c) {
    start_screen(c.keys);
    float value = c.start;
    const entry_status status = enter_number(10, 5, "Value: ", value, c.mode);
    EXPECT_FLOAT_EQ(value, c.expect) << "keys " << c.keys;
    EXPECT_EQ(status, c.status) << "keys " << c.keys;
}

constexpr auto entered = entry_status::entered, escaped = entry_status::escaped;
// Starting empty ignores the old value, so a bare Enter turns 42 into 0. The second mode offers
// the old value unless it is 0, and the third offers a 0 as well.
constexpr auto empty = number_mode::start_empty, unless_zero = number_mode::show_unless_zero,
               always = number_mode::show_always;
}  // namespace

TEST(EnterNumber, ValuesModesAndStatus) {
    const number_case cases[] = {
        {"<Enter>", unless_zero, 0, 0, entered},                // 0: empty field
        {"<Enter>", unless_zero, 3.14159f, 3.14159f, entered},  // unchanged default
        {"<Enter>", always, 0, 0, entered},
        {"<Enter>", empty, 42, 0, entered},
        {"<Enter>", unless_zero, -1.5e-7f, -1.5e-7f, entered},  // exponent-form default reads back
        {"1e-3<Enter>", empty, 0, 0.001f, entered},
        {"<Backspace><Backspace>5<Enter>", empty, 0, 5, entered},
        {"<Backspace>7<Enter>", unless_zero, 25, 27, entered},  // the default is edited
        {"65<Esc>", empty, 0, 65, escaped},                     // Esc still reads what was typed
        {"1<Left>2<F3>3<Enter>", empty, 0, 123, entered},       // cursor and function keys type nothing
    };
    for (const number_case& c : cases)
        expect_number(c);
}

TEST(EnterNumber, WellFormedNumbersReadAsTyped) {
    // The letter D works as an exponent sign, so 1D2 is 100. Blanks are skipped even between
    // digits, and a field of nothing but blanks reads as 0.
    const struct {
        const char* keys;
        float expect;
    } cases[] = {
        {"+5", 5},          {".5", 0.5f}, {"5.", 5},       {"1E3", 1000},      {"1e-3", 0.001f},
        {"  -2.5 ", -2.5f}, {"1D2", 100}, {"1 000", 1000}, {"-.25e+1", -2.5f}, {"   ", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> shown;
        start_recording_screen(std::string(c.keys) + "<Enter>", shown);
        // No case expects 99, so a value left untouched would be noticed.
        float value = 99;
        EXPECT_EQ(enter_number(10, 5, "Value: ", value, number_mode::start_empty), entered) << c.keys;
        EXPECT_FLOAT_EQ(value, c.expect) << c.keys;
        EXPECT_TRUE(shown.empty()) << c.keys << ": no message box";
    }
}

TEST(EnterNumber, TextThatIsNotANumberIsAskedAgainWithTheTextKept) {
    // Each text, typed after the default "0", is refused with the input-error
    // box; the field comes back holding it, so the keys after edit what was typed.
    const struct {
        const char* typed;
        // The default 0 stays in front of what was typed: 5O stands in the field as 05O, and one
        // Backspace and a 0 make it 050, which reads as 50.
        const char* mend;  // keys after the refusal
        float expect;
    } cases[] = {
        {"-20", "<Backspace><Backspace><Backspace><Backspace>-20", -20},  // "0-20"
        {"1.2.3", "<Backspace><Backspace>", 1.2f},
        {"--5", "<Backspace><Backspace><Backspace>5", 5},
        {"1e", "3", 1000},
        {"5O", "<Backspace>0", 50},
        {"abc", "<Backspace><Backspace><Backspace>", 0},
        {"12abc", "<Backspace><Backspace><Backspace>", 12},
        {"-", "<Backspace>.5", 0.5f},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<uint8_t>> shown;
        // The first Enter is refused and the second accepted, so exactly one box must have been
        // shown.
        start_recording_screen(std::string(c.typed) + "<Enter>" + c.mend + "<Enter>", shown);
        float value = 0;
        const entry_status status = enter_number(10, 5, "Value: ", value, number_mode::show_always);
        EXPECT_EQ(status, entered) << c.typed;
        EXPECT_FLOAT_EQ(value, c.expect) << c.typed;
        // Stops the test when there is no box, because the next check reads shown[0].
        ASSERT_EQ(shown.size(), 1u) << c.typed << ": one box";
        EXPECT_TRUE(shows_input_error(shown[0])) << c.typed;
    }
}

TEST(EnterNumber, RefusedTextStaysInTheFieldAndEscKeepsTheValue) {
    std::vector<std::vector<uint8_t>> shown;
    start_recording_screen("-20<Enter><Esc>", shown);
    float value = 0;
    // Esc normally still takes over what was typed, but here the field holds 0-20, so the old
    // value stays.
    EXPECT_EQ(enter_number(10, 5, "Value: ", value, number_mode::show_always), escaped);
    EXPECT_EQ(value, 0) << "a text that is not a number is not read on Esc either";
    // The trailing blank is the cell where the cursor stood. Columns count from 1 and the string
    // from 0, so column 5 is position 4.
    EXPECT_EQ(screen_row(10).substr(4, 12), "Value: 0-20 ");
    // The one box comes from Enter; leaving with Esc shows none.
    EXPECT_EQ(shown.size(), 1u);
}

TEST(EnterNumber, ShowsPromptDefaultAndLeavesNoCursor) {
    start_screen("<Enter>");
    float value = 0.5f;
    EXPECT_EQ(enter_number(10, 5, "Freq (GHz): ", value, number_mode::show_unless_zero), entered);
    std::string row = screen_row(10);
    // The prompt takes 12 characters from column 5 and the number 2, without a zero before the
    // point, so the cursor had stood in column 19, position 18 of the string.
    EXPECT_EQ(row.substr(4, 14), "Freq (GHz): .5");
    EXPECT_EQ(row.substr(18, 1), " ");  // the block cursor is gone
}

TEST(EnterNumber, TypingStopsAtTheLastColumnWithABeep) {
    // The prompt fills columns 70 to 72, so 7 of the 30 nines fit and the other 23 are refused.
    start_screen(std::string(30, '9') + "<Enter>");
    float value = 0;
    const int beeps = beep_count();
    EXPECT_EQ(enter_number(3, 70, "N= ", value, number_mode::start_empty), entered);
    EXPECT_FLOAT_EQ(value, 9999999.0f);  // columns 73 to 79; 80 holds the cursor
    EXPECT_EQ(screen_row(3).substr(69, 10), "N= 9999999");
    EXPECT_EQ(beep_count(), beeps + 23);  // one for every key refused
}

TEST(EnterNumber, ADefaultLongerThanTheFieldShowsItsTailAndLeavesThePanelWhole) {
    // The circular patch's probe distance offered as a radius of 1E39 cm (the largest float):
    // 12 characters where 6 fit; it ran past column 80 and wrapped onto the next row.
    struct long_case {
        // Backspace works on the whole text and not only on the visible tail: 4 of them cut
        // 3.402823E+38 to 3.402823, and 12 empty the field.
        int backspaces;
        const char* typed;
        float expect;
        // Character 0x11, a left-pointing triangle, marks text hidden on the left and uses one of
        // the 6 places, leaving 5 for the tail. It is a literal of its own because a hex escape
        // would also swallow the digits that follow it.
        const char* shown;  // the field after Enter, from its first column
    } cases[] = {
        {0, "", FLT_MAX,
         "\x11"
         "3E+38 "},
        {4, "", 3.402823f,
         "\x11"
         "02823 "},
        {6, "", 3.4028f, "3.4028 "},   // fits: shown whole again
        {6, "9", 3.4028f, "3.4028 "},  // no room to type
        {12, "5", 5, "5      "},
    };
    for (const auto& c : cases) {
        start_screen(std::string() +
                     [&] {
                         std::string k;
                         for (int i = 0; i < c.backspaces; ++i)
                             k += "<Backspace>";
                         return k;
                     }() +
                     c.typed + "<Enter>");
        clear_and_fill();
        draw_panel(2, 32, 46, 8, "Input Data", 2);
        display_color(white);
        // Taken with the panel drawn but before the prompt, so outside the field's row any
        // difference comes from the entry.
        const std::vector<uint8_t> before = framebuffer_copy();
        float value = FLT_MAX;
        EXPECT_EQ(enter_number(8, 33, "Enter probe distance from center (cm): ", value, number_mode::show_unless_zero),
                  entered);
        EXPECT_FLOAT_EQ(value, c.expect) << c.backspaces << " backspaces";
        std::string shown;
        // The prompt's 39 characters start in column 33, so the field starts in column 72. Its 6
        // places end at 77, and column 78 is for the cursor, blank once the entry is over.
        for (int col = 72; col <= 78; ++col)
            shown += static_cast<char>(display_cell_char(8, col));
        EXPECT_EQ(shown, c.shown) << c.backspaces << " backspaces";
        const std::vector<uint8_t> after = framebuffer_copy();
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                // Only the prompt and the field (columns 33 to 78 of row 8) change.
                const bool row_8_field = y / cell_height == 7 && x / cell_width >= 32 && x / cell_width < 78;
                // The framebuffer is one run of bytes, row after row. Rows and columns of text
                // count from 0 in the line above, so 7 is row 8 and 32 is column 33.
                const size_t i = static_cast<size_t>(y * screen_width + x);
                if (!row_8_field) {
                    ASSERT_EQ(after[i], before[i]) << "debris at pixel " << x << ", " << y;
                }
            }
    }
}

TEST(EnterText, AnswersNamesAndUpperCase) {
    struct text_case {
        const char* keys;
        text_mode mode;
        const char* start;
        const char* expect;
        entry_status status;
    };
    // Typed characters are added after the default. In the one-letter mode the answer is then cut
    // to its first character, so YN stays Y until the old letter is removed. Letters come back in
    // upper case, those of the default too.
    const text_case cases[] = {
        {"N<Enter>", text_mode::one_letter, "Y", "Y", entered},  // only the first character survives
        {"<Backspace>N<Enter>", text_mode::one_letter, "Y", "N", entered},
        {"<Enter>", text_mode::one_letter, "yes", "Y", entered},
        {"epat.dat<Enter>", text_mode::free_text, "", "EPAT.DAT", entered},
        {"<Backspace><Backspace><Backspace>ini<Enter>", text_mode::free_text, "A.DAT", "A.INI", entered},
        {"x<Esc>", text_mode::free_text, "", "X", escaped},
    };
    for (const text_case& c : cases) {
        start_screen(c.keys);
        std::string text = c.start;
        EXPECT_EQ(enter_text(12, 26, "Name: ", text, c.mode), c.status) << "keys " << c.keys;
        EXPECT_EQ(text, c.expect) << "keys " << c.keys;
    }
}

TEST(EnterText, FinalTextShownWithoutCursor) {
    start_screen("abc<Enter>");
    std::string text = "zz";
    EXPECT_EQ(enter_text(12, 26, "Name: ", text, text_mode::free_text), entered);
    // The default zz is kept and also shown in upper case. The three blanks after the text prove
    // that the cursor was erased.
    EXPECT_EQ(screen_row(12).substr(25, 14), "Name: ZZABC   ");
}

TEST(EnterText, StopsAtThePanelsInnerEdgeAndLeavesItWhole) {
    // "File Options" panel: right edge at 29, inner outline at 28.6 (pixel 221),
    // so the cursor stops in column 27 and the text fills 14..26.
    start_screen(std::string("abcdefghijklmnopqrstuvwxyz") + "<Enter>");
    clear_and_fill();
    // The entry call is given no width, so the panel has to be on the screen before it for the
    // text to stop at its edge.
    draw_panel(15, 2, 25, 7.2f, "File Options", 2);
    display_color(white);
    const std::vector<uint8_t> before = framebuffer_copy();
    const int beeps = beep_count();
    std::string name;
    EXPECT_EQ(enter_text(21, 4, "Filename? ", name, text_mode::free_text), entered);
    EXPECT_EQ(name, "ABCDEFGHIJKLM");
    // The 10 characters of the prompt start in column 4, so the field starts in column 14. Columns
    // 14 to 26 hold 13 of the 26 letters, and each of the other 13 beeps.
    EXPECT_EQ(beep_count(), beeps + 13);
    const std::vector<uint8_t> after = framebuffer_copy();
    // Compares from the first pixel of column 28 to the right edge, over the full height. Column
    // 27 is left out because the cursor stood there.
    for (int y = 0; y < screen_height; ++y)
        for (int x = 27 * cell_width; x < screen_width; ++x) {
            const size_t i = static_cast<size_t>(y * screen_width + x);
            ASSERT_EQ(after[i], before[i]) << "debris at pixel " << x << ", " << y;
        }
}

TEST(EnterText, StopsAtATextModeBoxLine) {
    // The editor's box: the vertical line 179 in column 58.
    start_screen(std::string(40, 'x') + "<Enter>");
    // Box lines are characters in text mode and not pixels, so the limit here is a cell holding
    // character 179.
    display_text_mode();
    display_color(white, blue);
    print_at(12, 22, "\xB3");
    print_at(12, 58, "\xB3");
    std::string name;
    EXPECT_EQ(enter_text(12, 26, "Enter filename: ", name, text_mode::free_text), entered);
    // The prompt's 16 characters start in column 26, so the field starts in column 42 and takes 15
    // of the 40 letters.
    EXPECT_EQ(name, std::string(15, 'X'));  // columns 42..56; the cursor stops in 57
    // The refused keys must not overwrite the line either.
    EXPECT_EQ(display_cell_char(12, 58), 0xB3);
}
