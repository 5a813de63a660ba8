#include <algorithm>
#include <cfloat>
#include "platform/keyboard.h"
#include "screen/screen_steps.h"
#include "screen_fixture.h"

using namespace miran::numeric;
using namespace miran::platform;
using namespace miran::screen;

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

TEST(EnterNumber, AnUnchangedDefaultKeepsItsValueExactly) {
    // A preset resonance shows to seven digits; read back from them it would move the
    // table's frequencies by a few parts in ten million, and a high-Q patch's last digit.
    const float resonance = 1.5734663f;
    ASSERT_NE(parse_number_text("1.573466"), resonance);
    const struct {
        const char* keys;
        float expect;
    } cases[] = {{"<Enter>", resonance}, {"<Backspace>6<Enter>", resonance}, {"<Backspace>7<Enter>", 1.573467f}};
    for (const auto& c : cases) {
        start_screen(c.keys);
        float value = resonance;
        EXPECT_EQ(enter_number(10, 5, "Freq: ", value, number_mode::show_unless_zero), entered);
        EXPECT_EQ(value, c.expect) << c.keys;
    }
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

TEST(EnterNumber, ALongNumberScrollsAndOneCutAtTheLimitIsAskedAgain) {
    // 30 digits from column 73: the tail shows behind the marker, every digit is read.
    start_screen(std::string(29, '9') + "8<Enter>");
    float value = 0;
    const int beeps = beep_count();
    EXPECT_EQ(enter_number(3, 70, "N= ", value, number_mode::start_empty), entered);
    EXPECT_FLOAT_EQ(value, 1e30f);
    EXPECT_EQ(screen_row(3).substr(69), "N= \u25c4999998 ");  // the cursor's cell 80 blank again
    EXPECT_EQ(beep_count(), beeps);

    // Past the limit the keys are refused; Enter brings the input-error box and the
    // field again with its text, so the cut value is never taken.
    std::vector<std::vector<uint8_t>> shown;
    start_recording_screen("1." + std::string(field_max_chars + 1, '0') + "<Enter><Backspace>5<Enter>", shown);
    value = 7;
    EXPECT_EQ(enter_number(3, 5, "N= ", value, number_mode::start_empty), entered);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shows_input_error(shown[0]));
    EXPECT_FLOAT_EQ(value, 1);
}

TEST(EnterNumber, RunsPastThePanelsEdgeAndGivesTheEdgeBackWhenErased) {
    // The circular patch's probe distance at column 72 of a panel whose inner edge
    // lies in column 78: a number runs on to column 79 (the cursor in 80), over the
    // edge as the classic screens have it; the 1E39 cm default (the largest float,
    // 12 characters) shows its tail. Every cell blanked again is the panel as it was.
    struct long_case {
        int backspaces;
        const char* typed;
        float expect;
        const char* shown;  // the field after Enter, columns 72 on
    } cases[] = {
        {0, "", FLT_MAX,
         "\x11"
         "823E+38"},
        {4, "", 3.402823f, "3.402823"},
        {6, "", 3.4028f, "3.4028"},
        {6, "9", 3.40289f, "3.40289"},  // typed on past where the border stop was
        {12, "5", 5, "5"},
        {12, "0.3800000", 0.38f, "0.3800000"},  // its tail while typed, whole once the cursor is gone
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
        const std::vector<uint8_t> before = framebuffer_copy();
        float value = FLT_MAX;
        EXPECT_EQ(enter_number(8, 33, "Enter probe distance from center (cm): ", value, number_mode::show_unless_zero),
                  entered);
        EXPECT_FLOAT_EQ(value, c.expect) << c.backspaces << " backspaces";
        const int shown_cols = static_cast<int>(std::string(c.shown).size());
        std::string shown;
        for (int col = 72; col < 72 + shown_cols; ++col)
            shown += static_cast<char>(display_cell_char(8, col));
        EXPECT_EQ(shown, c.shown) << c.backspaces << " backspaces";
        const std::vector<uint8_t> after = framebuffer_copy();
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                // Only the prompt and the field change, and past the edge (columns 79
                // and 80) only the cells the number still covers.
                const bool row_8_field =
                    y / cell_height == 7 && x / cell_width >= 32 && x / cell_width < std::max(78, 71 + shown_cols);
                const size_t i = static_cast<size_t>(y * screen_width + x);
                if (!row_8_field) {
                    ASSERT_EQ(after[i], before[i])
                        << "debris at pixel " << x << ", " << y << " after " << c.backspaces << " backspaces";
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

TEST(EnterText, ALongNameScrollsWithinThePanelAndLeavesItWhole) {
    // "File Options" panel: right edge at 29, inner outline at 28.6 (pixel 221),
    // so the field shows columns 14..26 (the cursor in 27) and scrolls past them.
    start_screen(std::string("abcdefghijklmnopqrstuvwxyz") + "<Enter>");
    clear_and_fill();
    draw_panel(15, 2, 25, 7.2f, "File Options", 2);
    display_color(white);
    const std::vector<uint8_t> before = framebuffer_copy();
    const int beeps = beep_count();
    std::string name;
    EXPECT_EQ(enter_text(21, 4, "Filename? ", name, text_mode::free_text), entered);
    EXPECT_EQ(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(beep_count(), beeps);
    std::string tail;
    for (int col = 14; col <= 27; ++col)
        tail += static_cast<char>(display_cell_char(21, col));
    EXPECT_EQ(tail, "\x11OPQRSTUVWXYZ ");
    const std::vector<uint8_t> after = framebuffer_copy();
    for (int y = 0; y < screen_height; ++y)
        for (int x = 27 * cell_width; x < screen_width; ++x) {
            const size_t i = static_cast<size_t>(y * screen_width + x);
            ASSERT_EQ(after[i], before[i]) << "debris at pixel " << x << ", " << y;
        }

    // A name cut at the limit is asked again, not used shortened.
    std::vector<std::vector<uint8_t>> shown;
    start_recording_screen(std::string(field_max_chars + 1, 'a') + "<Enter><Backspace>b<Enter>", shown);
    name.clear();
    EXPECT_EQ(enter_text(21, 4, "Filename? ", name, text_mode::free_text), entered);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shows_input_error(shown[0]));
    EXPECT_EQ(name, std::string(field_max_chars - 1, 'A') + "B");
}

TEST(EnterText, ScrollsBeforeATextModeBoxLine) {
    // The editor's box: the vertical line 179 in column 58.
    start_screen(std::string(40, 'x') + "<Enter>");
    display_text_mode();
    display_color(white, blue);
    print_at(12, 22, "\xB3");
    print_at(12, 58, "\xB3");
    std::string name;
    EXPECT_EQ(enter_text(12, 26, "Enter filename: ", name, text_mode::free_text), entered);
    EXPECT_EQ(name, std::string(40, 'X'));  // shown in columns 42..56, the cursor's cell 57
    EXPECT_EQ(display_cell_char(12, 42), 0x11);
    EXPECT_EQ(display_cell_char(12, 57), ' ');
    EXPECT_EQ(display_cell_char(12, 58), 0xB3);
}
