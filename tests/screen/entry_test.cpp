#include "screen_fixture.h"

namespace {
struct number_case {
    const char* keys;
    int mode;
    float start;
    float expect;
    float status;
};

void expect_number(const number_case& c) {
    start_screen(c.keys);
    float value = c.start, status = 0;
    enter_number(10, 5, "Value: ", value, status, c.mode);
    EXPECT_FLOAT_EQ(value, c.expect) << "keys " << c.keys;
    EXPECT_EQ(status, c.status) << "keys " << c.keys;
}
}  // namespace

TEST(EnterNumber, ValuesModesAndStatus) {
    const number_case cases[] = {
        {"<Enter>", 2, 0, 0, -1},                // mode 2 with 0: empty field
        {"<Enter>", 2, 3.14159f, 3.14159f, -1},  // unchanged default
        {"<Enter>", 3, 0, 0, -1},
        {"<Enter>", 1, 42, 0, -1},               // mode 1 starts empty
        {"<Enter>", 2, -1.5e-7f, -1.5e-7f, -1},  // exponent-form default reads back
        {"1e-3<Enter>", 1, 0, 0.001f, -1},
        {"12abc<Enter>", 1, 0, 12, -1},
        {"abc<Enter>", 1, 0, 0, -1},
        {"<Backspace><Backspace>5<Enter>", 1, 0, 5, -1},
        {"<Backspace>7<Enter>", 2, 25, 27, -1},   // the default is edited
        {"65<Esc>", 1, 0, 65, 1},                 // Esc still reads what was typed
        {"1<Left>2<F3>3<Enter>", 1, 0, 123, -1},  // cursor and function keys type nothing
    };
    for (const number_case& c : cases)
        expect_number(c);
}

TEST(EnterNumber, ShowsPromptDefaultAndLeavesNoCursor) {
    start_screen("<Enter>");
    float value = 0.5f, status = 0;
    enter_number(10, 5, "Freq (GHz): ", value, status, 2);
    std::string row = screen_row(10);
    EXPECT_EQ(row.substr(4, 14), "Freq (GHz): .5");
    EXPECT_EQ(row.substr(18, 1), " ");  // the block cursor is gone
}

TEST(EnterNumber, TypingStopsAtTheLastColumn) {
    start_screen(std::string(30, '9') + "<Enter>");
    float value = 0, status = 0;
    enter_number(3, 70, "N= ", value, status, 1);
    EXPECT_FLOAT_EQ(value, 9999999.0f);  // columns 73 to 79; 80 holds the cursor
    EXPECT_EQ(screen_row(3).substr(69, 10), "N= 9999999");
}

TEST(EnterText, AnswersNamesAndUpperCase) {
    struct text_case {
        const char* keys;
        int mode;
        const char* start;
        const char* expect;
        float status;
    };
    const text_case cases[] = {
        {"N<Enter>", 1, "Y", "Y", -1},  // only the first character survives
        {"<Backspace>N<Enter>", 1, "Y", "N", -1},
        {"<Enter>", 1, "yes", "Y", -1},
        {"epat.dat<Enter>", 0, "", "EPAT.DAT", -1},
        {"<Backspace><Backspace><Backspace>ini<Enter>", 2, "A.DAT", "A.INI", -1},
        {"x<Esc>", 0, "", "X", 1},
    };
    for (const text_case& c : cases) {
        start_screen(c.keys);
        std::string text = c.start;
        float status = 0;
        enter_text(12, 26, "Name: ", text, status, c.mode);
        EXPECT_EQ(text, c.expect) << "keys " << c.keys;
        EXPECT_EQ(status, c.status) << "keys " << c.keys;
    }
}

TEST(EnterText, FinalTextShownWithoutCursor) {
    start_screen("abc<Enter>");
    std::string text = "zz";
    float status = 0;
    enter_text(12, 26, "Name: ", text, status, 0);
    EXPECT_EQ(screen_row(12).substr(25, 14), "Name: ZZABC   ");
}
