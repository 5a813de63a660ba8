// "Dipole Antenna" and "Dipole  RCS": one straight wire on the moment-method
// kernel, driven by a generator or by a plane wave.
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/screen.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

using numeric::number_with_sign_space;
using platform::display_color;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number;
using screen::enter_number_prompts;
using screen::enter_text;
using screen::number_mode;
using screen::number_prompt;
using screen::print_using;
using screen::show_input_error;
using screen::text_mode;
using screen::wait_for_esc;

namespace {

// Runs two interactive screens for a straight wire: one gives the impedance, gain and efficiency
// of a driven dipole, the other its radar cross section. Both go through the same round: draw the
// screen, ask for the wire, the loads and the excitation, check each group with its status
// function, solve, print, and wait for Esc. The next round offers the wire data typed before. Esc
// at any question leaves the analysis.
constexpr char omega[] = "\xEA";

// Lives outside the round loop, so the wire and the answer about loads carry over from one round
// to the next.
struct wire_inputs {
    straight_wire_typed wire;
    std::string loads_answer = "N";
};

// Only the wire is given a value here; the answer about loads keeps its default "N".
wire_inputs screen_start(const char* analysis) { return {straight_wire_screen_start(analysis)}; }

void draw_wire_screen(const std::string& title, float panel_height, float modes) {
    draw_wire_title(title, 0.15f, 3.5f);
    draw_segmented_wire(modes);
    draw_panel(2, 32, 46, panel_height, "Dipole Input Data", 2);
    print_backup_status_line();
}

// Frequency, length, radius and modes, asked until the engine takes them; false after Esc.
bool ask_wire(straight_wire_typed& in) {
    for (;;) {
        // The prompts point into `in`, so the answers land there directly and are still there when
        // the questions are repeated.
        const std::vector<number_prompt> prompts = {
            {5, 33, "Enter the frequency (GHz): ", &in.freq_ghz},
            {6, 33, "Enter the dipole length (cm): ", &in.length_cm},
            {7, 33, "Enter the dipole radius (cm): ", &in.radius_cm},
            {8, 33, "Enter number of PWS modes: ", &in.modes},
        };
        if (!enter_number_prompts(prompts)) return false;
        // The four values are judged together, so one bad value brings all four questions back.
        if (straight_wire_status(in.freq_ghz, in.length_cm, in.radius_cm, in.modes).ok()) return true;
        show_input_error();
        for (int row = 5; row <= 8; ++row)
            blank_cells(static_cast<float>(row), 33, 46);
    }
}

// The load of every mode at one row, real part then imaginary part, asked again
// until the engine takes them all; false after Esc.
bool ask_loads(float row, int n, std::vector<complex_f>& loads) {
    for (;;) {
        for (int i = 1; i <= n; ++i) {
            complex_f& load = loads[static_cast<size_t>(i)];
            // All loads share one row, so it is cleared before each. The callers pass the row of
            // the Y/N question, which the first load therefore replaces.
            blank_cells(row, 33, 46);
            if (escaped(enter_number(row, 33, "Enter load #" + number_with_sign_space(static_cast<float>(i)) + ": Re: ",
                                     load.re, number_mode::show_always)))
                return false;
            if (escaped(enter_number(row, 62, " Im: ", load.im, number_mode::show_always))) return false;
        }
        // Checked only once all are entered; a refusal starts again at load 1, with the values
        // typed so far still in place.
        if (loads_status(loads, n).ok()) return true;
        show_input_error();
    }
}

}  // namespace

void run_dipole_analysis() {
    wire_inputs in = screen_start("dipole");
    for (;;) {
        draw_wire_screen("Dipole Antenna", 9, in.wire.modes);
        if (!ask_wire(in.wire)) return;
        draw_segmented_wire(in.wire.modes);
        // A first build without a generator, to learn the number of modes and the generator mode
        // to propose.
        dipole_input d = dipole_from_typed(in.wire, std::nullopt);
        const int n = d.modes;
        auto generator = static_cast<float>(d.generator_mode);
        for (;;) {
            if (escaped(
                    enter_number(9, 33, "Enter mode number of generator: ", generator, number_mode::show_unless_zero)))
                return;
            // The mode number is checked against the n of this wire, so the wire has to be settled
            // before this question.
            if (generator_mode_status(generator, n).ok()) break;
            show_input_error();
            blank_cells(9, 33, 46);
        }
        // Built again with the accepted generator. This replaces the whole input, so the loads are
        // set after it.
        d = dipole_from_typed(in.wire, generator);
        // One zero load per mode plus the unused entry 0: 5 modes give 6 entries. With the answer
        // "N" they stay zero.
        d.loads_ohm.assign(static_cast<size_t>(n + 1), {});
        if (escaped(enter_text(10, 33, "Lumped loads (Y/N)?: ", in.loads_answer, text_mode::one_letter))) return;
        // Any answer other than "N" leads to the loads.
        if (in.loads_answer != "N" && !ask_loads(10, n, d.loads_ohm)) return;

        draw_panel(14, 32, 46, 8.4f, "Dipole Antenna Characteristics", 2);
        const dipole_result r = solve_dipole(d);
        if (r.short_segments) print_segment_caution(16);
        // The matrix is written out only when the solver returned lines for it.
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        display_color(white);
        if (r.status.ok()) {
            // The ! field takes the unit sign from `omega`; the two number fields take the real
            // and the imaginary part.
            print_using(17, 33, "Dipole input impedance=####.#  ####.# !", {r.input_ohm.re, r.input_ohm.im, omega});
            print_using(18, 33, "Dipole gain=##.# dB", {r.gain_db});
            print_using(19, 33, "Efficiency=### %", {r.efficiency_percent});
        } else {
            // Without a valid solution the message takes the place of the results, and the round
            // still ends by waiting for Esc.
            print_unsolvable(17, 33);
        }
        wait_for_esc();
    }
}

void run_dipole_rcs() {
    wire_inputs in = screen_start("dipole-rcs");
    // The angles are declared outside the loop, so later rounds offer the last ones typed.
    float incidence_deg = wire_screen_default("dipole-rcs", "incidence_deg");
    float scattering_deg = wire_screen_default("dipole-rcs", "scattering_deg");
    for (;;) {
        draw_wire_screen("Dipole  RCS", 11, in.wire.modes);
        if (!ask_wire(in.wire)) return;
        draw_segmented_wire(in.wire.modes);
        // Only the number of modes is used from this build; the zero angles merely fill the
        // arguments.
        const int n = dipole_rcs_from_typed(in.wire, 0, 0).modes;
        // New in each round: loads typed for an earlier wire are not carried over, as the number
        // of modes may differ.
        std::vector<complex_f> loads(static_cast<size_t>(n + 1));
        if (escaped(enter_text(9, 33, "Lumped loads (Y/N)?: ", in.loads_answer, text_mode::one_letter))) return;
        if (in.loads_answer != "N" && !ask_loads(9, n, loads)) return;
        for (;;) {
            if (escaped(enter_number(10, 33, "Enter incidence angle (deg): ", incidence_deg,
                                     number_mode::show_unless_zero)))
                return;
            if (escaped(enter_number(11, 33, "Enter scattering angle (deg): ", scattering_deg,
                                     number_mode::show_unless_zero)))
                return;
            // Both angles are checked as a pair, and a refusal clears both rows and asks for both
            // again.
            if (rcs_angles_status(incidence_deg, scattering_deg).ok()) break;
            show_input_error();
            blank_cells(10, 33, 46);
            blank_cells(11, 33, 46);
        }

        draw_panel(16, 32, 46, 6.4f, "Dipole Radar Cross Section", 2);
        dipole_rcs_input d = dipole_rcs_from_typed(in.wire, incidence_deg, scattering_deg);
        // The input has just been built from the wire and the angles, so the loads gathered
        // earlier are added here, before solving.
        d.loads_ohm = loads;
        const dipole_rcs_result r = solve_dipole_rcs(d);
        if (r.short_segments) print_segment_caution(18);
        if (!r.matrix_lines.empty()) dump_impedance_matrix(r.matrix_lines);
        display_color(white);
        if (r.status.ok()) {
            print_using(19, 33, "Dipole RCS = ####.# dBsm", {r.rcs_dbsm});
            print_using(20, 33, "Dipole RCS = ####.# dB/wvl", {r.rcs_db_per_wvl});
        } else {
            print_unsolvable(19, 33);
        }
        wait_for_esc();
    }
}

}  // namespace miran::wire
