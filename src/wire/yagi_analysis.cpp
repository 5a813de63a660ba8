// "Yagi Array Analysis": reflector, fed element and directors solved at once.
#include <cmath>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "numeric/math_functions.h"
#include "wire/wire_analyses.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace {

void draw_yagi_screen() {
    const std::string title = "Yagi Array Analysis";
    draw_wire_title(title, 0.1f, 3.1f, 1.8f - static_cast<float>(title.size()) * 0.135f / 2);
    draw_sketch_panel(0.1f, 3.7f, 3.1f, 6.7f);
    display_fill_box(0.491f, 4.35f, 0.509f, 6.05f, red);
    display_fill_box(0.939f, 4.45f, 0.959f, 5.1f, red);
    display_fill_box(0.939f, 5.3f, 0.959f, 5.95f, red);
    display_circle(0.949f, 5.2f, 0.1f, red);
    for (int i = 1; i <= 5; ++i) {
        const float x = 1.398f + 0.33f * static_cast<float>(i - 1);
        display_fill_box(x - 0.01f, 4.65f, x + 0.01f, 5.75f, red);
    }
    use_text_window();
    draw_panel(2, 29, 48, 10, "Yagi Array Input Data", 2);
    print_backup_status_line();
}

// A ratio in dB for a field of the given picture; an infinite ratio (an
// exact null) shows as the largest value the field holds.
float ratio_db(float ratio, float field_max) {
    if (std::isinf(ratio)) return field_max;
    const float v = 10 * log10_approx(ratio);
    return std::isfinite(v) ? v : field_max;
}

}  // namespace

void run_yagi_array() {
    float freq_ghz = 0, directors = 0, radius_cm = 0, modes = 1;
    std::vector<float> lengths_cm(max_yagi_elements + 1, 0.0f);
    std::vector<float> spacings_cm(max_yagi_elements + 1, 0.0f);
    for (;;) {
        draw_yagi_screen();
        entry_status status = entry_status::entered;
        for (;;) {
            status = enter_number(5, 30, "Enter the frequency (GHz): ", freq_ghz, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status = enter_number(6, 30,
                                  "Enter the number of directors (\xF3"
                                  "10): ",
                                  directors, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status = enter_number(7, 30, "Enter the dipole radius (cm): ", radius_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status = enter_number(8, 30, "Enter number of PWS modes/dipole: ", modes, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status = enter_number(9, 30, "Enter reflector length (cm): ", lengths_cm[1], number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status =
                enter_number(10, 30, "Enter fed element length (cm): ", lengths_cm[2], number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            status = enter_number(10, 66, "Spacing: ", spacings_cm[1], number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            // Element lengths must be positive, or the segments have no length.
            if (freq_ghz > 0 && radius_cm > 0 && is_whole_in(directors, 0, max_yagi_elements - 2) &&
                is_whole_in(modes, 1, max_yagi_modes) && (directors + 2) * modes <= max_yagi_modes &&
                spacings_cm[1] > 0 && lengths_cm[1] > 0 && lengths_cm[2] > 0)
                break;
            show_input_error();
            for (int row = 5; row <= 10; ++row)
                blank_cells(static_cast<float>(row), 30, 48);
        }
        const int e_count = static_cast<int>(directors) + 2;
        for (int m = 1; m <= e_count - 2; ++m) {
            for (;;) {
                blank_cells(11, 30, 48);
                status = enter_number(11, 30, "Enter director #" + std::to_string(m) + " length (cm): ",
                                      lengths_cm[static_cast<size_t>(m + 2)], number_mode::show_unless_zero);
                if (status == entry_status::escaped) return;
                status = enter_number(11, 66, "Spacing: ", spacings_cm[static_cast<size_t>(m + 1)],
                                      number_mode::show_unless_zero);
                if (status == entry_status::escaped) return;
                if (lengths_cm[static_cast<size_t>(m + 2)] > 0) break;
                show_input_error();
            }
        }

        draw_panel(15, 29, 48, 7, "Yagi Array Characteristics", 2);
        yagi_input in;
        in.freq_ghz = freq_ghz;
        in.radius_cm = radius_cm;
        in.elements = e_count;
        in.modes_per_element = static_cast<int>(modes);
        in.lengths_cm = lengths_cm;
        in.spacings_cm = spacings_cm;
        show_progress(18, 5, -1);
        const auto r = solve_yagi_array(in, [](int step) { show_progress(18, 5, step); });
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        show_progress(18, 5, 11);
        display_color(white);
        if (r.solved) {
            print_using(18, 30, "Input impedance=####.# #####.# !", {r.input_ohm.re, r.input_ohm.im, "\xEA"});
            print_using(19, 30, "Forward gain= ##.# dB", {ratio_db(r.forward_gain, 99.9f)});
            print_using(20, 30, "Front-to-back ratio= ##.# dB", {ratio_db(r.front_to_back, 99.9f)});
        } else {
            print_unsolvable(18, 30);
        }
        wait_for_esc();
    }
}
