// "LPDA Design": the design table, sigma and tau, and the dipole list.
#include <algorithm>
#include <string>
#include <vector>

#include "numeric/format.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "wire/lpda.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"

namespace miran::wire {

using numeric::format_picture;
using platform::blue;
using platform::display_color;
using platform::display_fill_box;
using platform::display_line;
using platform::red;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number_prompts;
using screen::number_prompt;
using screen::print_at;
using screen::print_using;
using screen::scroll_until_esc;
using screen::show_input_error;

namespace {

constexpr int table_rows = 12;    // rows 13 to 24 of the table panel
constexpr size_t row_cells = 43;  // columns 36 to 78, inside the table panel's outline

void draw_lpda_sketch() {
    draw_sketch_panel(0.15f, 3.7f, 3.5f, 6.7f);
    const float gaps[6] = {0, 0.449f, 0.389f, 0.336f, 0.291f, 0.251f};
    const float lengths[6] = {1.43f, 1.23f, 1.07f, 0.92f, 0.8f, 0.69f};
    float x[6];
    float sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += gaps[i];
        x[i] = 1.0f + sum;
        display_fill_box(x[i] - 0.01f, 5.25f, x[i] + 0.01f, 5.2f + lengths[i] / 2, red);
        display_fill_box(x[i] - 0.01f, 5.2f - lengths[i] / 2, x[i] + 0.01f, 5.15f, red);
    }
    float c = 0.055f;
    for (int i = 0; i < 5; ++i) {
        display_line(x[i], 5.2f + c, x[i + 1], 5.2f - c, blue);
        display_line(x[i], 5.2f - c, x[i + 1], 5.2f + c, blue);
        c = -c;
    }
    display_line(x[5], 5.2f + c, x[5] + 0.4f, 5.2f + c, blue);
    display_line(x[5], 5.2f - c, x[5] + 0.4f, 5.2f - c, blue);
}

void draw_lpda_frame() {
    const std::string title = "LPDA Design";
    draw_wire_title(title, 0.15f, 3.5f);
    draw_lpda_sketch();
    use_text_window();
    draw_panel(2, 32, 46, 6, "Input Data", 2);
    draw_panel(10, 32, 46, 13, "Dipole #  Spacing(cm)  Length(cm)  Radius(cm)", 2);
    print_backup_status_line();
}

std::string dipole_row_text(const std::vector<lpda_dipole>& d, int n) {
    const lpda_dipole& x = d[static_cast<size_t>(n - 1)];
    return format_picture("##       ###.###      ###.##       #.##", {n, x.spacing_cm, x.length_cm, x.radius_cm});
}

// The table panel's double bottom outline (y 24.3 and 24.5) runs through row
// 24: a row printed there takes it out under its own cells, so it is drawn
// again under each blank of that row.
void redraw_bottom_outline_under_blanks(int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        const float x = static_cast<float>(col) + static_cast<float>(i);
        display_line(x, 24.3f, x + 0.9f, 24.3f, white);
        display_line(x, 24.5f, x + 0.9f, 24.5f, white);
    }
}

// Rows first + 1 .. first + 12 of the list on rows 13 to 24; only the cells a
// row's text takes (width: the widest row) are blanked, so the panel's edges stay.
void print_dipole_rows(const std::vector<lpda_dipole>& d, int first, size_t width) {
    display_color(white);
    for (int r = 0; r < table_rows; ++r) {
        const int n = first + r + 1;
        if (n > static_cast<int>(d.size())) continue;
        const int row = 13 + r;
        std::string text = dipole_row_text(d, n);
        text.resize(width, ' ');
        print_at(row, 36, text);
        if (row == 24) redraw_bottom_outline_under_blanks(36, text);
    }
}

// Waits for Esc; Up and Down scroll a list longer than the panel one row at a time.
void show_dipoles(const std::vector<lpda_dipole>& d) {
    const int count = static_cast<int>(d.size());
    const int last_first = count > table_rows ? count - table_rows : 0;
    size_t width = 0;
    for (int n = 1; n <= count; ++n)
        width = std::max(width, dipole_row_text(d, n).size());
    // A row of overflowing fields ("%" forms) would run past the panel and wrap onto
    // the rows below; it stops at the panel's inner edge (the batch mode has every digit).
    width = std::min(width, row_cells);
    print_dipole_rows(d, 0, width);
    if (last_first > 0)
        print_centred_status_line(std::string("Use ") + '\x18' + '\x19' +
                                  " to scroll the dipoles;    Esc to backup or quit");
    scroll_until_esc(0, 0, last_first, [&d, width](int first) { print_dipole_rows(d, first, width); });
}

}  // namespace

void run_lpda_design() {
    lpda_input in = lpda_screen_start();
    while (true) {
        draw_lpda_frame();
        lpda_design design;
        while (true) {
            const std::vector<number_prompt> prompts = {
                {5, 33, "Enter the lower frequency (GHz): ", &in.lower_freq_ghz},
                {6, 33, "Enter the upper frequency (GHz): ", &in.upper_freq_ghz},
                {7, 33, "Enter the desired gain (8 to 12 dB): ", &in.gain_db},
                {8, 33, "Enter the largest dipole radius (cm): ", &in.radius_cm},
            };
            if (!enter_number_prompts(prompts)) return;
            design = design_lpda(in);
            if (design.status.ok()) break;
            show_input_error();
            for (int row = 5; row <= 8; ++row)
                blank_cells(row, 33, 46);
        }
        draw_panel(17, 6, 16, 2, "", 1);
        display_color(white);
        print_using(18, 10, "! = #.###", {std::string(1, '\xE5'), design.factors.sigma});
        print_using(19, 10, "! = #.###", {std::string(1, '\xE7'), design.factors.tau});
        show_dipoles(design.dipoles);
    }
}

}  // namespace miran::wire
