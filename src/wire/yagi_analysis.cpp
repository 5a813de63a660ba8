// "Yagi Array Analysis": reflector, fed element and directors solved at once.
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

using platform::display_circle;
using platform::display_color;
using platform::display_fill_box;
using platform::red;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number;
using screen::enter_number_prompts;
using screen::number_mode;
using screen::number_prompt;
using screen::print_using;
using screen::show_input_error;
using screen::show_progress;
using screen::wait_for_esc;

namespace {

// Draws the fixed sketch above the input panel. The bars shorten along the boom: the reflector is
// 1.7 units tall, the fed element 1.5 and the directors 1.1.
void draw_yagi_screen() {
    const std::string title = "Yagi Array Analysis";
    draw_wire_title(title, 0.1f, 3.1f);
    draw_sketch_panel(0.1f, 3.7f, 3.1f, 6.7f);
    display_fill_box(0.491f, 4.35f, 0.509f, 6.05f, red);
    // The fed element is two bars with a gap from 5.1 to 5.3; the circle of radius 0.1 centred at
    // 5.2 fills it as the feed point.
    display_fill_box(0.939f, 4.45f, 0.959f, 5.1f, red);
    display_fill_box(0.939f, 5.3f, 0.959f, 5.95f, red);
    display_circle(0.949f, 5.2f, 0.1f, red);
    // Five directors are drawn whatever number is entered later; their centres run from x = 1.398
    // to 2.718, inside the panel's edge at 3.1.
    for (int i = 1; i <= 5; ++i) {
        const float x = 1.398f + 0.33f * static_cast<float>(i - 1);
        display_fill_box(x - 0.01f, 4.65f, x + 0.01f, 5.75f, red);
    }
    use_text_window();
    draw_panel(2, 29, 48, 10, "Yagi Array Input Data", 2);
    print_backup_status_line();
}

}  // namespace

// Runs passes of prompts, solution and results until Esc at a prompt returns. The typed values
// live outside both loops, so they survive a refusal and carry over into the next pass.
void run_yagi_array() {
    yagi_typed typed = yagi_screen_start();
    // Indexed from 1 without a bounds check: ten directors reach lengths_cm[12] and
    // spacings_cm[11], so both lists must already be that long here.
    std::vector<float>& lengths_cm = typed.in.lengths_cm;
    std::vector<float>& spacings_cm = typed.in.spacings_cm;
    for (;;) {
        draw_yagi_screen();
        yagi_input in;
        for (;;) {
            const std::string directors_prompt = std::string("Enter the number of directors (") + '\xF3' + "10): ";
            const std::vector<number_prompt> prompts = {
                {5, 30, "Enter the frequency (GHz): ", &typed.in.freq_ghz},
                {6, 30, directors_prompt, &typed.directors},
                {7, 30, "Enter the dipole radius (cm): ", &typed.in.radius_cm},
                {8, 30, "Enter number of PWS modes/dipole: ", &typed.modes},
                {9, 30, "Enter reflector length (cm): ", &lengths_cm[1]},
                {10, 30, "Enter fed element length (cm): ", &lengths_cm[2]},
                {10, 66, "Spacing: ", &spacings_cm[1]},
            };
            if (!enter_number_prompts(prompts)) return;
            in = yagi_from_typed(typed);
            // Judges the first screen only; director values are checked one by one below, once the
            // count is known to be good.
            if (yagi_array_status(in).ok()) break;
            show_input_error();
            for (int row = 5; row <= 10; ++row)
                blank_cells(static_cast<float>(row), 30, 48);
        }
        // Counts the reflector and fed element too; with no directors the loop below is skipped.
        const int e_count = in.directors + 2;
        for (int m = 1; m <= e_count - 2; ++m) {
            for (;;) {
                // The spacing goes below the length, in the column of the fed
                // element's spacing: with a two-digit director number both do not fit one row.
                blank_cells(11, 30, 48);
                blank_cells(12, 30, 48);
                if (escaped(enter_number(11, 30, "Enter director #" + std::to_string(m) + " length (cm): ",
                                         lengths_cm[static_cast<size_t>(m + 2)], number_mode::show_unless_zero)))
                    return;
                // Director m is element m + 2 and s(e) runs from element e to e + 1, so the gap
                // before it is s(m + 1): director 1 uses lengths_cm[3] and spacings_cm[2].
                if (escaped(enter_number(12, 66, "Spacing: ", spacings_cm[static_cast<size_t>(m + 1)],
                                         number_mode::show_unless_zero)))
                    return;
                // A refusal repeats this director alone; the earlier ones stand.
                if (yagi_director_status(m, lengths_cm[static_cast<size_t>(m + 2)],
                                         spacings_cm[static_cast<size_t>(m + 1)])
                        .ok())
                    break;
                show_input_error();
            }
        }

        draw_panel(15, 29, 48, 7, "Yagi Array Characteristics", 2);
        show_progress(18, 5, -1);
        in = yagi_from_typed(typed);
        // The director prompts wrote to typed alone, so in had to be converted again first. The
        // solver reports steps 0 to 10; the -1 before and 11 after lie outside that range and
        // bracket the run.
        const yagi_result r = solve_yagi_array(in, [](int step) { show_progress(18, 5, step); });
        // Dumped before the status is looked at, so a filled but singular matrix still reaches the
        // dump.
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        show_progress(18, 5, 11);
        display_color(white);
        if (r.status.ok()) {
            print_using(18, 30, "Input impedance=####.# #####.# !", {r.input_ohm.re, r.input_ohm.im, "\xEA"});
            print_using(19, 30, "Forward gain= ##.# dB", {r.forward_gain_db});
            print_using(20, 30, "Front-to-back ratio= ##.# dB", {r.front_to_back_db});
        } else {
            print_unsolvable(18, 30);
        }
        // Esc here starts another pass; it does not leave the analysis.
        wait_for_esc();
    }
}

}  // namespace miran::wire
