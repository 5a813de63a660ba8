// "Rectangular Patch" and "Circular Patch" (probe fed): cavity model,
// impedance table, patterns and directivity.
#include <string>

#include "microstrip/microstrip_analyses.h"
#include "microstrip/microstrip_catalog.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_screen.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace miran::microstrip {

using numeric::catalog_default;
using platform::display_color;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number;
using screen::entry_status;
using screen::number_mode;
using screen::print_using;
using screen::show_input_error;

namespace {

// Keeps everything typed in one object that outlives each round of prompts, so the previous
// entries are what the next round offers.
struct probe_inputs : probe_patch_cm {
    float centre_ghz = 0;
};

// The prompts, checks and model; false on Esc at a prompt.
bool ask_patch(bool rect, probe_inputs& in, patch_cavity& model) {
    // Repeats the whole set of prompts until the model accepts the entries together. Esc returns
    // at once, leaving earlier answers already stored in the inputs but the model not recomputed.
    while (true) {
        entry_status status = entry_status::entered;
        if (rect) {
            status = enter_number(5, 33, "Enter the patch length (cm): ", in.length_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            status = enter_number(6, 33, "Enter the patch width (cm): ", in.width_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            status = enter_number(7, 33, "Enter the dielectric constant: ", in.eps_r, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            status =
                enter_number(8, 33, "Enter substrate thickness (cm): ", in.height_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            // The probe distance is shown even at 0 because 0 is a valid entry, the radiating edge
            // itself; for the other entries 0 is refused.
            status = enter_number(9, 33, "Enter probe distance from rad. edge (cm): ", in.probe_cm,
                                  number_mode::show_always);
            if (status == entry_status::escaped) return false;
        } else {
            status = enter_number(5, 33, "Enter the patch radius (cm): ", in.radius_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            status = enter_number(6, 33, "Enter the dielectric constant: ", in.eps_r, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            status =
                enter_number(7, 33, "Enter substrate thickness (cm): ", in.height_cm, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            // A distance of 0 or below is replaced by the radius before the prompt, which puts the
            // offered probe at the rim. A positive distance is kept when the radius changes: with
            // 2 cm kept and a new radius of 1.5 cm, accepting the offer puts the probe off the
            // patch, and the model refuses it.
            if (!(in.probe_cm > 0)) in.probe_cm = in.radius_cm;
            status =
                enter_number(8, 33, "Enter probe distance from center (cm): ", in.probe_cm, number_mode::show_always);
            if (status == entry_status::escaped) return false;
        }
        // The model is overwritten even by a refusal, but the function returns true only with an
        // accepted one, so impedance_table never starts from a refused model.
        model = probe_patch_cavity(rect, in);
        if (model.status.ok()) return true;
        show_input_error();
        // Covers the rectangle's five prompt rows, 5 to 9, and the circle's four, so no old answer
        // stays beside the new prompts.
        for (int row = 5; row <= 10; ++row)
            blank_cells(row, 33, 45);
    }
}

// The centre-frequency prompt and the seven-row table; false when Esc left
// an unusable centre frequency: the analysis ends.
bool impedance_table(const patch_cavity& model, const patch_geometry& g, probe_inputs& in) {
    draw_panel(13, 32, 46, 11, "Frequency (GHz)       Input Impedance    ", 2);
    display_color(white);
    // Each data entry starts again from the new model's resonance. A centre frequency typed for
    // the previous patch is dropped, as it could lie far from this one.
    in.centre_ghz = resonance_ghz(model);
    // The centre frequency also serves the patterns and the directivity.
    const auto usable = [&](float f) { return probe_table_check(model, f).ok() && patch_pattern_check(g, f).ok(); };
    if (!enter_centre_frequency(16, in.centre_ghz, usable)) return false;
    const probe_table table = probe_impedance_table(model, in.centre_ghz);
    // Row k = 1 lands on screen row 16 and replaces the prompt; k = 4 is the centre and k = 7 ends
    // at row 22. The rows span fr / Q either side of the centre: with fr = 3 GHz, Q = 30 and the
    // centre at 3, from 2.9 to 3.1 GHz.
    for (int k = 1; k <= 7; ++k) {
        blank_cells(15 + k, 33, 46);
        print_using(15 + k, 33, "   ###.###           (####.#) +j (#####.#)",
                    {table.rows[k].freq_ghz, table.rows[k].re_ohm, table.rows[k].im_ohm});
    }
    print_using(23, 33, " Approx. bandwidth (VSWR=2) = ##.#%", {model.bandwidth_percent});
    return true;
}

// The entries the screen starts with: the defaults of the patch's description
// (the circular patch's probe stands in for "the radius" until a distance is typed).
probe_inputs start_inputs(bool rect) {
    const char* name = rect ? "rect-patch" : "circ-patch";
    // Captures only the pointer to a string literal, which stays valid for the whole program.
    // Dimensions belonging to the other shape are not looked up and keep their initial values.
    const auto d = [name](const char* input) { return catalog_default(microstrip_catalog(), name, input); };
    probe_inputs in;
    if (rect) {
        in.length_cm = d("length_cm");
        in.width_cm = d("width_cm");
    } else {
        in.radius_cm = d("radius_cm");
    }
    in.eps_r = d("eps_r");
    in.height_cm = d("height_cm");
    in.probe_cm = d("probe_cm");
    return in;
}

}  // namespace

void run_probe_fed_patch(int& kind) {
    // Only kind 1 selects the rectangle; every other value runs the circular patch. kind is read
    // here and not changed.
    const bool rect = kind == 1;
    draw_patch_frame(rect ? "Rectangular Patch" : "Circular Patch", "( Probe Fed )", patch_sketch::probe_fed);
    probe_inputs in = start_inputs(rect);
    patch_cavity model;
    const auto geometry = [&] { return probe_patch_geometry(rect, in); };
    // The lambdas hold in and model by reference, which is sound because run_patch_analysis
    // returns before these locals go. ask_patch must run first, as it fills the model the table is
    // built from. Esc in either step ends the analysis, so half-changed entries never reach a plot
    // or a directivity.
    const auto enter_data = [&] {
        draw_panel(2, 32, 46, 8, "Input Data", 2);
        display_color(white);
        if (!ask_patch(rect, in, model)) return false;
        return impedance_table(model, geometry(), in);
    };
    // in.centre_ghz is passed by reference, so the frequency impedance_table stores later is the
    // one the next action uses.
    run_patch_analysis(enter_data, geometry, in.centre_ghz);
}

}  // namespace miran::microstrip
