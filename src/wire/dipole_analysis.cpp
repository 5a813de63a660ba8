// "Dipole Antenna" and "Dipole  RCS": one straight wire on the moment-method
// kernel, driven by a generator or by a plane wave.
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "wire/pws_kernel.h"
#include "wire/wire_analyses.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace {

constexpr char omega[] = "\xEA";

struct wire_inputs {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius_cm = 0;
    float modes = 1;
    std::string loads_answer = "N";
};

void draw_wire_screen(const std::string& title, float panel_height, float modes) {
    draw_wire_title(title, 0.15f, 3.5f, 1.8f - static_cast<float>(title.size()) * 0.135f / 2);
    draw_segmented_wire(modes);
    draw_panel(2, 32, 46, panel_height, "Dipole Input Data", 2);
    print_backup_status_line();
}

// Frequency, length, radius and modes, asked until they pass; false after Esc.
bool ask_wire(wire_inputs& in) {
    for (;;) {
        entry_status status =
            enter_number(5, 33, "Enter the frequency (GHz): ", in.freq_ghz, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        status = enter_number(6, 33, "Enter the dipole length (cm): ", in.length_cm, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        status = enter_number(7, 33, "Enter the dipole radius (cm): ", in.radius_cm, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        status = enter_number(8, 33, "Enter number of PWS modes: ", in.modes, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        // A zero radius puts the logarithm of zero into the self impedance.
        if (in.freq_ghz > 0 && in.length_cm > 0 && in.radius_cm > 0 &&
            is_whole_in(in.modes, 1, max_straight_wire_modes))
            return true;
        show_input_error();
        for (int row = 5; row <= 8; ++row)
            blank_cells(static_cast<float>(row), 33, 46);
    }
}

// The load of every mode at one row, real part then imaginary part; false after Esc.
bool ask_loads(float row, int n, std::vector<complex_f>& loads) {
    for (int i = 1; i <= n; ++i) {
        entry_status status = entry_status::entered;
        complex_f& load = loads[static_cast<size_t>(i)];
        blank_cells(row, 33, 46);
        status =
            enter_number(row, 33, "Enter load #" + number_with_sign_space(static_cast<float>(i)) + ": Re: ", load.re,
                         number_mode::show_always);
        if (status == entry_status::escaped) return false;
        status = enter_number(row, 62, " Im: ", load.im, number_mode::show_always);
        if (status == entry_status::escaped) return false;
    }
    return true;
}

}  // namespace

void run_dipole_analysis() {
    wire_inputs in;
    for (;;) {
        draw_wire_screen("Dipole Antenna", 9, in.modes);
        if (!ask_wire(in)) return;
        const int n = static_cast<int>(in.modes);
        draw_segmented_wire(in.modes);
        std::vector<complex_f> loads(static_cast<size_t>(n + 1));
        float gen = static_cast<float>((n + 1) / 2);
        entry_status status = entry_status::entered;
        for (;;) {
            status = enter_number(9, 33, "Enter mode number of generator: ", gen, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return;
            if (is_whole_in(gen, 1, static_cast<float>(n))) break;
            show_input_error();
            blank_cells(9, 33, 46);
        }
        status = enter_text(10, 33, "Lumped loads (Y/N)?: ", in.loads_answer, text_mode::one_letter);
        if (status == entry_status::escaped) return;
        if (in.loads_answer != "N" && !ask_loads(10, n, loads)) return;

        draw_panel(14, 32, 46, 8.4f, "Dipole Antenna Characteristics", 2);
        const float k = wave_number_rad_per_m(in.freq_ghz);
        const float length_m = in.length_cm / 100;
        print_segment_caution_if_short(16, k, length_m / (in.modes + 1));
        const auto r = solve_straight_dipole(length_m, in.radius_cm / 100, n, static_cast<int>(gen), k, loads);
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        display_color(white);
        if (r.solved) {
            print_using(17, 33, "Dipole input impedance=####.#  ####.# !",
                        {r.input_impedance_ohm.re, r.input_impedance_ohm.im, omega});
            print_using(18, 33, "Dipole gain=##.# dB", {r.gain_db});
            print_using(19, 33, "Efficiency=### %", {r.efficiency_percent});
        } else {
            print_unsolvable(17, 33);
        }
        wait_for_esc();
    }
}

void run_dipole_rcs() {
    wire_inputs in;
    float incidence_deg = 0;
    float scattering_deg = 0;
    for (;;) {
        draw_wire_screen("Dipole  RCS", 11, in.modes);
        if (!ask_wire(in)) return;
        const int n = static_cast<int>(in.modes);
        draw_segmented_wire(in.modes);
        std::vector<complex_f> loads(static_cast<size_t>(n + 1));
        entry_status status = enter_text(9, 33, "Lumped loads (Y/N)?: ", in.loads_answer, text_mode::one_letter);
        if (status == entry_status::escaped) return;
        if (in.loads_answer != "N" && !ask_loads(9, n, loads)) return;
        status = enter_number(10, 33, "Enter incidence angle (deg): ", incidence_deg, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return;
        status = enter_number(11, 33, "Enter scattering angle (deg): ", scattering_deg, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return;

        draw_panel(16, 32, 46, 6.4f, "Dipole Radar Cross Section", 2);
        const float k = static_cast<float>(6.2831853 / static_cast<double>(0.3f / in.freq_ghz));
        print_segment_caution_if_short(18, k, in.length_cm / 100 / (in.modes + 1));
        const auto r = solve_dipole_rcs(in.freq_ghz, in.length_cm, in.radius_cm, n, loads, incidence_deg * 0.0174533f,
                                        scattering_deg * 0.0174533f);
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        display_color(white);
        if (r.solved) {
            print_using(19, 33, "Dipole RCS = ####.# dBsm", {r.rcs_dbsm});
            print_using(20, 33, "Dipole RCS = ####.# dB/wvl", {r.rcs_db_per_wvl});
        } else {
            print_unsolvable(19, 33);
        }
        wait_for_esc();
    }
}
