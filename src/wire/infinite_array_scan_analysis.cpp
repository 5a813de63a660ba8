// "Infinite Dipole Array": scan impedance against elevation in one azimuth plane.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/screen.h"
#include "wire/infinite_array.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"

namespace miran::wire {

using platform::display_color;
using platform::display_fill_box;
using platform::display_get;
using platform::display_image;
using platform::display_line;
using platform::display_put;
using platform::display_view_reset;
using platform::display_window_reset;
using platform::light_blue;
using platform::light_grey;
using platform::light_red;
using platform::put_mode;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number_prompts;
using screen::number_prompt;
using screen::print_at;
using screen::print_using;
using screen::scroll_until_esc;
using screen::show_input_error;
using screen::show_progress;

namespace {

// The panel shows seven angles at a time: print_scan_row, shift_scan_rows_up and the scroll limits
// all assume rows 18 to 24, so changing this number alone would leave the fixed pixel move in
// shift_scan_rows_up wrong.
constexpr int result_rows = 7;  // rows 18 to 24 of the result panel

// One computed angle, kept so that scrolling can reprint it without solving again; z brings its
// own status and blind flag, which choose the text shown.
struct scan_row {
    float theta_deg = 0;
    scan_impedance z;
};

void draw_array_sketch() {
    draw_sketch_panel(0.15f, 3.7f, 3.5f, 6.7f);
    display_line(0.2f, 5.2f, 3.0f, 5.2f, light_red);
    display_line(3.0f, 5.2f, 2.9f, 5.1f, light_red);
    display_line(3.0f, 5.2f, 2.9f, 5.3f, light_red);
    display_line(1.25f, 3.8f, 1.95f, 6.6f, light_red);
    display_line(1.95f, 6.6f, 1.829f, 6.527f, light_red);
    display_line(1.95f, 6.6f, 2.023f, 6.48f, light_red);
    // Each step of j moves a row 0.35 up and 0.0875 right, a lean of 0.25 that matches the slanted
    // axis above (0.7 across for 2.8 up), so the columns run parallel to it. The 7 by 7 grid is
    // centred on (1.6, 5.2), halfway along that axis.
    for (int j = -3; j <= 3; ++j)
        for (int k = -3; k <= 3; ++k) {
            const float x = 1.6f + 0.35f * static_cast<float>(k) + 0.0875f * static_cast<float>(j);
            const float y = 5.2f + 0.35f * static_cast<float>(j);
            display_fill_box(x - 0.06f, y - 0.01f, x + 0.06f, y + 0.01f, light_blue);
        }
}

void draw_array_frame() {
    const std::string title = "Infinite Dipole Array";
    display_view_reset();
    draw_wire_title(title, 0.15f, 3.5f);
    draw_array_sketch();
    use_text_window();
    draw_panel(2, 29, 47, 11, "Input Data for Infinite Printed Dipole Array", 2);
    print_backup_status_line();
    display_color(white);
}

// Blanks the row first, because "blind" is shorter than an impedance and would leave the old
// digits standing. The blind flag is tested before the status, so a blind angle reads "blind"
// whatever its status says.
void print_scan_row(float row, const scan_row& r) {
    display_color(white);
    blank_cells(row, 30, 45);  // inside the panel's double right edge
    if (r.z.blind)
        print_using(row, 33, "   ###.#           blind", {r.theta_deg});
    else if (!r.z.status.ok())
        print_using(row, 33, "   ###.#           cannot be solved", {r.theta_deg});
    else
        print_using(row, 33, "   ###.#           (#####.#) +j (#####.#)", {r.theta_deg, r.z.z.re, r.z.z.im});
}

// Rows first .. first + 6 of the list (from 0) on rows 18 to 24.
void print_scan_window(const std::vector<scan_row>& rows, int first) {
    for (int i = 0; i < result_rows; ++i) {
        const int n = first + i;
        // A list shorter than the panel leaves the remaining screen rows untouched.
        if (n < static_cast<int>(rows.size())) print_scan_row(18 + i, rows[static_cast<size_t>(n)]);
    }
}

// Moves the list rows 19 to 24 up by one row as they stand on the screen, so
// that each new angle prints only its own row (columns 30 to 75, inside the
// panel's edges); the window is pixels for the move, menu units after it.
void shift_scan_rows_up() {
    constexpr int cell_w = 8, cell_h = 14;
    display_window_reset();
    // With 8 by 14 pixel cells this takes x 232 to 599 and y 252 to 335, and puts it back at y
    // 238, the top of row 18. Row 24 keeps its old text until the caller prints over it.
    const display_image rows = display_get(29 * cell_w, 18 * cell_h, 75 * cell_w - 1, 24 * cell_h - 1);
    display_put(29 * cell_w, 17 * cell_h, rows, put_mode::pset);
    use_text_window();
}

// The prompts write straight into in, so refused values stay there for the next round. Returns
// false only when the prompts are abandoned, and true only once infinite_array_status accepts the
// whole set.
bool ask_inputs(infinite_array_inputs& in) {
    const std::string phi_prompt = std::string("Enter azimuth (") + '\xED' + ") scan angle (deg): ";
    const std::string step_prompt = std::string("Enter ") + '\xE9' + " step (deg): ";
    while (true) {
        const std::vector<number_prompt> prompts = {
            {5, 30, "Enter the E-plane spacing (cm): ", &in.e_spacing_cm},
            {6, 30, "Enter the H-plane spacing (cm): ", &in.h_spacing_cm},
            {7, 30, "Enter the dipole length (cm): ", &in.length_cm},
            {8, 30, "Enter the dipole width (cm): ", &in.width_cm},
            {9, 30, "Enter the substrate thickness (cm): ", &in.thickness_cm},
            {10, 30, "Enter the substrate dielectric constant: ", &in.er},
            {11, 30, "Enter the frequency (GHz): ", &in.freq_ghz},
            {12, 30, phi_prompt, &in.phi_deg},
            {13, 30, step_prompt, &in.step_deg},
        };
        if (!enter_number_prompts(prompts)) return false;
        if (infinite_array_status(in).ok()) return true;
        show_input_error();
        for (int row = 5; row <= 13; ++row)
            blank_cells(row, 30, 45);
    }
}

}  // namespace

void run_infinite_dipole_array() {
    // Declared outside the loop, so a new pass starts from the values of the last one.
    infinite_array_inputs in = infinite_array_screen_start();
    while (true) {
        draw_array_frame();
        if (!ask_inputs(in)) return;
        // Must precede the results panel, whose bottom outline runs through row 25 and would be
        // painted over.
        display_fill_box(1, 24.93f, 80.88f, 25.93f, light_grey);
        draw_panel(15, 29, 47, 9, "Scan Angle          Input Impedance", 2);
        const int ns = scan_angle_count(in.step_deg);
        std::vector<scan_row> rows;
        rows.reserve(static_cast<size_t>(ns));
        for (int n = 1; n <= ns; ++n) {
            scan_row r;
            // Multiplying by the index rather than adding the step keeps rounding errors from
            // piling up: with a step of 5, n = 4 gives 15 degrees.
            r.theta_deg = static_cast<float>(n - 1) * in.step_deg;
            r.z = infinite_array_at(in, r.theta_deg, [](int step) { show_progress(18, 5, step); });
            rows.push_back(r);
            // The first seven angles fill rows 18 to 24 in turn (n = 3 goes to row 20). From n = 8
            // on, the rows move up first and the new angle takes row 24, replacing the copy left
            // there.
            if (n > result_rows) shift_scan_rows_up();
            print_scan_row(static_cast<float>(std::min(n, result_rows) + 17), r);
        }
        // The whole list scrolls, from the last seven shown.
        const int last_first = ns > result_rows ? ns - result_rows : 0;
        // The results panel's bottom outline runs through row 25 from column 29:
        // the hint stands left of it, one cell clear.
        if (last_first > 0) {
            display_color(white);
            print_at(25, 1, std::string(" ") + '\x18' + '\x19' + " to scroll the results  ");
        }
        // Scrolling starts at last_first because those rows are already on the screen: 19 angles
        // give 12, which is list rows 12 to 18 counted from 0.
        scroll_until_esc(last_first, 0, last_first, [&rows](int first) { print_scan_window(rows, first); });
    }
}

}  // namespace miran::wire
