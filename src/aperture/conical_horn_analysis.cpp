#include <string>

#include "aperture/aperture_analyses.h"
#include "aperture/conical_horn.h"
#include "aperture/horn_screen.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace {

struct conical_horn_entries {
    float freq_ghz = 0;
    float radius_cm = 0;
    float length_cm = 0;
    float increment_deg = 2;
};

conical_horn_inputs in_metres(const conical_horn_entries& e)
{
    conical_horn_inputs in;
    in.freq_ghz = e.freq_ghz;
    in.radius_m = e.radius_cm / 100.0f;
    in.length_m = e.length_cm / 100.0f;
    in.increment_deg = e.increment_deg;
    return in;
}

bool enter_and_compute(int kind, conical_horn_entries& e, horn_pattern_store& store)
{
    struct prompt {
        float row;
        const char* text;
        float* value;
    };
    const prompt prompts[] = {
        {5, "Enter the frequency (GHz): ", &e.freq_ghz},
        {6, "Enter aperture radius (cm): ", &e.radius_cm},
        {7, "Enter axial horn length (to apex)(cm): ", &e.length_cm},
        {8, "Enter pattern increment (deg): ", &e.increment_deg},
    };
    while (true) {
        display_color(white);
        float status = -1;
        for (const prompt& p : prompts) {
            enter_number(p.row, 33, p.text, *p.value, status, 2);
            if (status == 1) return false;
        }
        const conical_horn_inputs in = in_metres(e);
        conical_horn_results r;
        if (conical_horn_inputs_valid(in)) r = conical_horn_characteristics(kind, in);
        if (r.valid) {
            blank_horn_results();
            display_color(white);
            print_using(19, 33, "Maximum phase error is ###.#!", {r.phase_error_deg, "\xF8"});
            print_using(20, 33, "Optimum aperture radius is ###.# cm", {r.optimum_radius_cm});
            print_using(21, 33, "The directivity is ##.# dB", {r.directivity_db});
            conical_horn_patterns(kind, in, store, horn_progress);
            return true;
        }
        show_input_error();
        blank_horn_prompts();
    }
}

}  // namespace

void run_conical_horn(int& horn_type)
{
    const int kind = horn_type == corrugated_conical ? corrugated_conical : smooth_conical;
    conical_horn_entries entries;
    horn_pattern_store store;
    std::string plot_type = "P", pattern_type = "B", file_name;
    int choice = 1;

    const std::string title = kind == corrugated_conical ? "Corrugated Conical Horn" : "Conical Horn";
    draw_horn_frame(title, 1.75f, kind == corrugated_conical ? horn_sketch::corrugated : horn_sketch::conical);
    while (true) {
        if (choice == 1 && enter_and_compute(kind, entries, store)) choice = 2;
        int picked = choice;
        select_horn_action(picked);
        if (picked == 0) return;
        choice = picked;
        // The pattern type keeps the last answer here, and the file panel follows it.
        if (picked == 2) horn_plot_options(store, plot_type, pattern_type, false);
        if (picked == 3) horn_file_options(store, pattern_type == "H" ? "H" : "E", file_name);
    }
}
