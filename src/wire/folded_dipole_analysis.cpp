// "Folded Dipole": antenna mode on the kernel plus the two-wire stub mode.
#include <string>

#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

using platform::display_color;
using platform::display_fill_box;
using platform::display_line;
using platform::red;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number_prompts;
using screen::number_prompt;
using screen::print_using;
using screen::show_input_error;
using screen::wait_for_esc;

namespace {

// The left conductor is drawn in two pieces, with a gap from 4.75 to 4.95 where the two feed leads
// come in from the left. The right one is unbroken, and short lines join the two at both ends.
void draw_folded_screen() {
    const std::string title = "Folded Dipole";
    draw_wire_title(title, 0.15f, 3.5f);
    draw_sketch_panel(0.15f, 3.0f, 3.5f, 6.7f);
    display_fill_box(1.67f, 4.95f, 1.7f, 6.25f, red);
    display_fill_box(1.67f, 3.45f, 1.7f, 4.75f, red);
    display_fill_box(1.9f, 3.45f, 1.93f, 6.25f, red);
    display_line(1.7f, 6.25f, 1.9f, 6.25f, red);
    display_line(1.7f, 3.45f, 1.9f, 3.45f, red);
    display_line(1.3f, 4.95f, 1.7f, 4.95f, red);
    display_line(1.3f, 4.75f, 1.7f, 4.75f, red);
    use_text_window();
    draw_panel(2, 32, 46, 9, "Folded Dipole Input Data", 2);
    print_backup_status_line();
}

}  // namespace

void run_folded_dipole() {
    // Kept outside the loop so that the next round offers the values last typed.
    folded_dipole_typed typed = folded_dipole_screen_start();
    for (;;) {
        draw_folded_screen();
        // Declared outside the prompt loop because the solver needs the accepted input after that
        // loop ends.
        folded_dipole_input in;
        for (;;) {
            const std::vector<number_prompt> prompts = {
                {5, 33, "Enter the frequency (GHz): ", &typed.in.freq_ghz},
                {6, 33, "Enter the dipole length (cm): ", &typed.in.length_cm},
                {7, 33, "Enter the first conductor radius (cm): ", &typed.in.radius1_cm},
                {8, 33, "Enter the second conductor radius (cm): ", &typed.in.radius2_cm},
                {9, 33, "Enter the conductor separation (cm): ", &typed.in.separation_cm},
                {10, 33, "Enter number of PWS modes: ", &typed.modes},
            };
            // The way out of the analysis: Esc at the prompts returns, whereas Esc under the
            // results leads back to them.
            if (!enter_number_prompts(prompts)) return;
            in = folded_dipole_from_typed(typed);
            if (folded_dipole_status(in).ok()) break;
            show_input_error();
            // Clears the six prompt rows before they are asked again.
            for (int row = 5; row <= 10; ++row)
                blank_cells(static_cast<float>(row), 33, 46);
        }

        draw_panel(14, 32, 46, 8, "Folded Dipole Characteristics", 2);
        const folded_dipole_result r = solve_folded_dipole(in);
        // The caution and the matrix dump do not look at the status, so they can accompany a
        // failed solution as well as a good one.
        if (r.short_segments) print_segment_caution(16);
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        display_color(white);
        if (r.status.ok()) {
            // The results are read after the status check alone. In the masks below, the closing !
            // is a one-character string field, filled by the last argument with the unit sign.
            print_using(17, 33, "Equivalent radius=#.#### cm", {r.equivalent_radius_cm});
            print_using(18, 33, "Isolated dipole impedance=####.## #####.## !",
                        {r.isolated_ohm.re, r.isolated_ohm.im, "\xEA"});
            print_using(19, 33, "T-line characteristic impedance=####.# !", {r.line_impedance_ohm, "\xEA"});
            print_using(20, 33, "Folded dipole input impedance=####.#  ####.# !",
                        {r.folded_ohm.re, r.folded_ohm.im, "\xEA"});
        } else {
            print_unsolvable(17, 33);
        }
        // Holds the results on the screen; after Esc the outer loop redraws it and asks for data
        // again.
        wait_for_esc();
    }
}

}  // namespace miran::wire
