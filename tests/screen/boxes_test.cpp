/*
 * Draws message boxes, a progress bar, panels and title boxes on a headless screen and reads the
 * result back as pixels or text rows. The drawing tests call start_screen first, since it installs
 * the backend, the fonts and the menu window that attr_at needs to turn menu units into pixels.
 * The status line is checked as a plain string and needs no screen.
 */
#include "platform/keyboard.h"
#include "screen_fixture.h"

using namespace miran::platform;
using namespace miran::screen;

namespace {
int attr_at(float x, float y) {
    int px = 0, py = 0;
    display_to_pixel(x, y, px, py);
    return display_point(px, py);
}

// Fills the area of the fixed messages, (25, 12)-(52, 18), with a panel, digits and a slanting red
// line, so that a box restored even slightly wrong shows up as a pixel difference.
void busy_screen() {
    clear_and_fill();
    draw_panel(3, 5, 60, 18, "Results", 2);
    display_color(white);
    for (int row = 10; row <= 20; ++row)
        print_at(static_cast<float>(row), 20, "0123456789012345678901234567890123");
    display_line(1, 1, 80, 25, red);
}
}  // namespace

TEST(FixedMessages, RestoreTheScreenExactlyAndBeep) {
    void (*const shows[])() = {show_input_error, show_file_not_found, [] { show_read_error(3, 800); },
                               [] { show_write_error("A-VERY-LONG-FILE-NAME-THAT-GOES-ON.DAT"); }};
    for (auto show : shows) {
        start_screen("");
        busy_screen();
        std::vector<uint8_t> before = framebuffer_copy();
        int beeps = beep_count();
        show();
        EXPECT_EQ(beep_count(), beeps + 1);
        EXPECT_TRUE(framebuffer_copy() == before);
        EXPECT_EQ(display_current_color(), white);
    }
}

TEST(MessageBox, WithoutDelayWaitsForEsc) {
    // The box must take the five keys up to Esc. Had it closed on Enter, key_wait would return Esc
    // instead of Q.
    start_screen("abc<Enter><Esc>Q");
    clear_and_fill();
    show_message_box(5, 10, 30, 2, {" First line", " Second line"}, light_green, 0);
    EXPECT_EQ(attr_at(11, 8.5f), light_green);  // the box stays for the caller to remove
    EXPECT_EQ(attr_at(10, 5), blue);            // outline
    EXPECT_EQ(key_wait(), "Q");                 // the keys before Esc were read and ignored
}

TEST(Progress, FillsTenCellsThenErases) {
    start_screen("");
    clear_and_fill();
    show_progress(8, 30, -1);
    auto cell_colour = [](int i) { return attr_at(35.5f + static_cast<float>(i), 11.5f); };
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(cell_colour(i), light_grey) << i;
    // Empty cells and the erased area both read light grey, so this frame colour is what shows
    // that an empty bar was drawn at all.
    EXPECT_EQ(attr_at(31, 9), light_magenta);
    show_progress(8, 30, 4);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(cell_colour(i), i <= 4 ? yellow : light_grey) << i;
    show_progress(8, 30, 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(cell_colour(i), yellow) << i;
    show_progress(8, 30, 11);
    for (float y = 8.1f; y < 14; y += 0.5f)
        for (float x = 30.1f; x < 52; x += 0.5f)
            ASSERT_EQ(attr_at(x, y), light_grey) << x << "," << y;
}

TEST(Panel, StylesAndCentredTitle) {
    start_screen("");
    clear_and_fill();
    draw_panel(3, 10, 30, 10, "Input Data", 2);
    EXPECT_EQ(attr_at(10, 3), white);
    EXPECT_EQ(attr_at(10.45f, 3.25f), white);  // the inner outline
    EXPECT_EQ(attr_at(12, 8), blue);
    EXPECT_EQ(screen_row(4).substr(20, 10), "Input Data");  // column 11 + (30 - 10) / 2
    // Drawn over the first panel, so the old outline and title must both be covered.
    draw_panel(3, 10, 30, 10, "", 0);
    EXPECT_EQ(attr_at(10, 3), light_grey);
    EXPECT_EQ(screen_row(4).find_first_not_of(' '), std::string::npos);
}

TEST(StatusLine, EightyCharactersWithArrows) {
    const std::string& s = status_line_text();
    ASSERT_EQ(s.size(), 80u);
    EXPECT_EQ(s.substr(0, 13), "         Use ");
    // The arrows are one byte each, so the size of 80 counts screen columns.
    EXPECT_EQ(s.substr(13, 2), "\x18\x19");
    EXPECT_EQ(s.substr(15), " to choose;    Enter to select;    Esc to backup or quit         ");
}

TEST(TitleBox, TitlesStandCentredOnTheirDrawnWidth) {
    const struct {
        const char* title;
        float left, right;
    } cases[] = {
        {"Dipole Antenna", 0.15f, 3.5f},
        {"Yagi Array Analysis", 0.1f, 3.1f},
        {"Corrugated Conical Horn", 0.15f, 3.5f},
        {"LPDA Design", 0.15f, 3.5f},
    };
    for (const auto& c : cases) {
        start_screen("");
        draw_centred_title_box(c.title, c.left, c.right, 6.7f);
        int x1 = 0, y_top = 0, x2 = 0, y_bottom = 0;
        // Converted after the draw, because the scan below needs 7.2 to lie above 6.7, while in
        // the menu window set by start_screen y grows downward.
        display_to_pixel(c.left, 7.2f, x1, y_top);
        display_to_pixel(c.right, 6.7f, x2, y_bottom);
        // The white of the title inside the box's outline.
        int ink_left = screen_width, ink_right = -1;
        for (int y = y_top + 2; y <= y_bottom - 2; ++y)
            for (int x = x1 + 2; x <= x2 - 2; ++x)
                if (display_point(x, y) == white) {
                    ink_left = std::min(ink_left, x);
                    ink_right = std::max(ink_right, x);
                }
        // With no white pixel found, ink_left is still screen_width and ink_right -1, which fails
        // here.
        ASSERT_LE(ink_left, ink_right) << c.title;
        const int margin_left = ink_left - x1, margin_right = x2 - ink_right;
        // Margins of 30 and 32 pixels pass, 30 and 33 do not.
        EXPECT_LE(std::abs(margin_left - margin_right), 2) << c.title << ": " << margin_left << " | " << margin_right;
    }
}
