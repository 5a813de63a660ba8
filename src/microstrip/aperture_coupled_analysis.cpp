// "Aperture Coupled Patch": slot-fed patch impedance, bandwidth, front-to-back
// ratio, patterns and directivity.
#include <string>

#include "microstrip/aperture_coupled.h"
#include "microstrip/microstrip_analyses.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_screen.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace {

struct aperture_entries {
    float ea = 0, da_cm = 0, length_cm = 0, width_cm = 0, ef = 0, df_cm = 0;
    float slot_length_cm = 0, slot_width_cm = 0, feed_width_cm = 0, stub_cm = 0;
    float centre_ghz = 0;
};

aperture_patch_inputs in_metres(const aperture_entries& e) {
    return {e.ea,          e.da_cm / 100,          e.length_cm / 100,     e.width_cm / 100,      e.ef,
            e.df_cm / 100, e.slot_length_cm / 100, e.slot_width_cm / 100, e.feed_width_cm / 100, e.stub_cm / 100};
}

bool ask_entries(aperture_entries& e, aperture_patch_static& s) {
    while (true) {
        const std::vector<number_prompt> prompts = {
            {5, 33, "Antenna subs. dielectric constant: ", &e.ea}, {6, 33, "Antenna subs. thickness (cm): ", &e.da_cm},
            {7, 33, "Patch length (cm): ", &e.length_cm},          {7, 61, "width: ", &e.width_cm},
            {8, 33, "Feed subs. dielectric constant: ", &e.ef},    {9, 33, "Feed subs. thickness (cm): ", &e.df_cm},
            {10, 33, "Slot length (cm): ", &e.slot_length_cm},     {10, 61, "width: ", &e.slot_width_cm},
            {11, 33, "Feedline width (cm): ", &e.feed_width_cm},   {11, 61, "stub length: ", &e.stub_cm},
        };
        if (!enter_number_prompts(prompts)) return false;
        bool positive = true;
        for (const number_prompt& p : prompts)
            positive = positive && *p.value > 0;
        if (positive) {
            s = aperture_patch_statics(in_metres(e));
            if (aperture_patch_statics_usable(s)) return true;
        }
        show_input_error();
        for (int row = 5; row <= 10; ++row)
            blank_cells(row, 33, 45);
    }
}

// False when Esc left an unusable centre frequency: the analysis ends.
bool impedance_table(aperture_entries& e, const aperture_patch_static& s) {
    draw_panel(14, 32, 46, 10, "Frequency (GHz)       Input Impedance    ", 2);
    display_color(white);
    e.centre_ghz = s.preset_centre_ghz;
    if (!enter_centre_frequency(17, e.centre_ghz, [&s](float f) { return aperture_table_centre_valid(s, f); }))
        return false;
    aperture_row rows[6];
    aperture_impedance_table(in_metres(e), s, e.centre_ghz, rows);
    for (int k = 1; k <= 5; ++k) {
        blank_cells(16 + k, 33, 46);
        if (rows[k].in_range)
            print_using(16 + k, 33, "   ###.###           (####.#) +j (#####.#)",
                        {rows[k].freq_ghz, rows[k].re_ohm, rows[k].im_ohm});
        else
            print_using(16 + k, 33, "   ###.###           out of range", {rows[k].freq_ghz});
    }
    print_using(22, 33, " Approx. bandwidth (VSWR=2) = ##.#%", {patch_bandwidth_percent(s.q)});
    float fb_db = 0;
    if (aperture_front_to_back_db(s, rows[3], fb_db))
        print_using(23, 33, " Front-to-back ratio = ## dB", {fb_db});
    else
        print_at(23, 33, " Front-to-back ratio = out of range");
    return true;
}

}  // namespace

void run_aperture_coupled_patch() {
    draw_patch_frame("Rectangular Patch", "(Aperture Coupled)", patch_sketch::aperture_coupled);
    aperture_entries e;
    aperture_patch_static s;
    const auto enter_data = [&] {
        draw_panel(2, 32, 46, 9, "Input Data", 2);
        display_color(white);
        if (!ask_entries(e, s)) return false;
        return impedance_table(e, s);
    };
    const auto geometry = [&] {
        patch_geometry g;
        g.length_m = e.length_cm / 100;
        g.width_m = e.width_cm / 100;
        return g;
    };
    run_patch_analysis(enter_data, geometry, e.centre_ghz);
}
