// "Aperture Coupled Patch": slot-fed patch impedance, bandwidth, front-to-back
// ratio, patterns and directivity.
#include <string>

#include "microstrip/aperture_coupled.h"
#include "microstrip/microstrip_analyses.h"
#include "microstrip/microstrip_catalog.h"
#include "microstrip/patch_screen.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace miran::microstrip {

using numeric::catalog_default;
using platform::display_color;
using platform::white;
using screen::blank_cells;
using screen::draw_panel;
using screen::enter_number_prompts;
using screen::number_prompt;
using screen::print_at;
using screen::print_using;
using screen::show_input_error;

namespace {

// The screen's copy of the entries, in centimetres as typed. The prompts write into it through
// pointers, so one object has to live through the whole analysis. centre_ghz is not asked with the
// dimensions: impedance_table fills it later.
struct aperture_entries : aperture_patch_cm {
    float centre_ghz = 0;
};

// Only the centimetre base part of e is converted; centre_ghz takes no part in it.
aperture_patch_inputs in_metres(const aperture_entries& e) { return aperture_patch_from_cm(e); }

// Repeats the prompts until aperture_patch_statics accepts the entries, and returns false as soon
// as enter_number_prompts does. On true, s belongs to exactly the entries in e, so the two must be
// passed on together.
bool ask_entries(aperture_entries& e, aperture_patch_static& s) {
    while (true) {
        const std::vector<number_prompt> prompts = {
            {5, 33, "Antenna subs. dielectric constant: ", &e.eps_r},
            {6, 33, "Antenna subs. thickness (cm): ", &e.height_cm},
            {7, 33, "Patch length (cm): ", &e.length_cm},
            {7, 61, "width: ", &e.width_cm},
            {8, 33, "Feed subs. dielectric constant: ", &e.feed_eps_r},
            {9, 33, "Feed subs. thickness (cm): ", &e.feed_height_cm},
            {10, 33, "Slot length (cm): ", &e.slot_length_cm},
            {10, 61, "width: ", &e.slot_width_cm},
            {11, 33, "Feedline width (cm): ", &e.feed_width_cm},
            {11, 61, "stub length: ", &e.stub_length_cm},
        };
        if (!enter_number_prompts(prompts)) return false;
        s = aperture_patch_statics(in_metres(e));
        if (s.status.ok()) return true;
        show_input_error();
        for (int row = 5; row <= 10; ++row)
            blank_cells(row, 33, 45);
    }
}

patch_geometry geometry_of(const aperture_entries& e) { return aperture_patch_geometry(in_metres(e)); }

// False when Esc left an unusable centre frequency: the analysis ends.
bool impedance_table(aperture_entries& e, const aperture_patch_static& s) {
    draw_panel(14, 32, 46, 10, "Frequency (GHz)       Input Impedance    ", 2);
    display_color(white);
    // Start from the model's own centre on each new set of dimensions, so a frequency typed for
    // the previous patch is not carried over.
    e.centre_ghz = s.preset_centre_ghz;
    // The centre frequency also serves the patterns and the directivity.
    const auto usable = [&](float f) {
        // Both checks are needed: a frequency good enough for the table may still be refused by
        // the patterns, which use the same value later.
        return aperture_table_check(s, f).ok() && patch_pattern_check(geometry_of(e), f).ok();
    };
    if (!enter_centre_frequency(17, e.centre_ghz, usable)) return false;
    const aperture_table table = aperture_impedance_table(in_metres(e), s, e.centre_ghz);
    for (int k = 1; k <= 5; ++k) {
        const aperture_row& row = table.rows[k];
        // Table rows count from 1, so row 1 lands on screen row 17, the row number given to
        // enter_centre_frequency, and must be blanked before the table is written over it.
        blank_cells(16 + k, 33, 46);
        if (row.in_range)
            print_using(16 + k, 33, "   ###.###           (####.#) +j (#####.#)",
                        {row.freq_ghz, row.re_ohm, row.im_ohm});
        else
            print_using(16 + k, 33, "   ###.###           out of range", {row.freq_ghz});
    }
    print_using(22, 33, " Approx. bandwidth (VSWR=2) = ##.#%", {s.bandwidth_percent});
    if (table.has_front_to_back)
        print_using(23, 33, " Front-to-back ratio = ## dB", {table.front_to_back_db});
    else
        print_at(23, 33, " Front-to-back ratio = out of range");
    return true;
}

// The entries the screen starts with: the defaults of the patch's description.
aperture_entries start_entries() {
    // The input names below must match those declared in the catalog for "aperture-patch";
    // renaming one there means renaming it here.
    const auto d = [](const char* input) { return catalog_default(microstrip_catalog(), "aperture-patch", input); };
    aperture_entries e;
    e.eps_r = d("eps_r");
    e.height_cm = d("height_cm");
    e.length_cm = d("length_cm");
    e.width_cm = d("width_cm");
    e.feed_eps_r = d("feed_eps_r");
    e.feed_height_cm = d("feed_height_cm");
    e.slot_length_cm = d("slot_length_cm");
    e.slot_width_cm = d("slot_width_cm");
    e.feed_width_cm = d("feed_width_cm");
    e.stub_length_cm = d("stub_length_cm");
    return e;
}

}  // namespace

// Runs the screen by handing run_patch_analysis two callbacks and the centre frequency. Both
// callbacks refer to the local e, so the geometry is worked out from the latest entries at each
// call and not from the defaults.
void run_aperture_coupled_patch() {
    draw_patch_frame("Rectangular Patch", "(Aperture Coupled)", patch_sketch::aperture_coupled);
    aperture_entries e = start_entries();
    aperture_patch_static s;
    const auto enter_data = [&] {
        draw_panel(2, 32, 46, 9, "Input Data", 2);
        display_color(white);
        // The table needs the s that ask_entries fills, so the order is fixed, and leaving either
        // step makes enter_data false.
        if (!ask_entries(e, s)) return false;
        return impedance_table(e, s);
    };
    run_patch_analysis(
        enter_data, [&] { return geometry_of(e); }, e.centre_ghz);
}

}  // namespace miran::microstrip
