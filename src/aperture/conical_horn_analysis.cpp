/*
 * Runs the conical horn screen: it starts from the catalogue's defaults, asks for the entries,
 * prints three characteristics and fills the pattern store that the action loop plots or writes.
 * The entries and the store are locals of run_conical_horn, captured by reference, so each return
 * to data entry works on the same values. The characteristics come first because their status
 * decides whether the entries are accepted; only then are results printed and patterns computed.
 */
#include <string>

#include "aperture/aperture_analyses.h"
#include "aperture/aperture_catalog.h"
#include "aperture/conical_horn.h"
#include "aperture/horn_screen.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace miran::aperture {

using numeric::catalog_default;
using platform::display_color;
using platform::white;
using screen::number_prompt;
using screen::print_using;

namespace {

// Kept in centimetres, as typed: the prompts point straight at these fields, and in_metres
// converts a copy for each computation.
struct conical_horn_entries {
    float freq_ghz = 0;
    float radius_cm = 0;
    float length_cm = 0;
    float increment_deg = 2;
};

conical_horn_inputs in_metres(const conical_horn_entries& e) {
    return conical_horn_from_cm(e.freq_ghz, e.radius_cm, e.length_cm, e.increment_deg);
}

bool enter_and_compute(int kind, conical_horn_entries& e, horn_pattern_store& store) {
    const std::vector<number_prompt> prompts = {
        {5, 33, "Enter the frequency (GHz): ", &e.freq_ghz},
        {6, 33, "Enter aperture radius (cm): ", &e.radius_cm},
        {7, 33, "Enter axial horn length (to apex)(cm): ", &e.length_cm},
        {8, 33, "Enter pattern increment (deg): ", &e.increment_deg},
    };
    return enter_horn_data(prompts, [&] {
        const conical_horn_inputs in = in_metres(e);
        const conical_horn_results r = conical_horn_characteristics(kind, in);
        // False makes enter_horn_data show the input error and ask again. Nothing has been blanked
        // or stored yet, so the last accepted results and patterns survive a refusal.
        if (!r.status.ok()) return false;
        blank_horn_results();
        display_color(white);
        print_using(19, 33, "Maximum phase error is ###.#!", {r.phase_error_deg, "\xF8"});
        print_using(20, 33, "Optimum aperture radius is ###.# cm", {r.optimum_radius_cm});
        print_using(21, 33, "The directivity is ##.# dB", {r.directivity_db});
        // The status can be dropped: the patterns refuse what the characteristics refuse, and the
        // same inputs have just passed.
        conical_horn_patterns(kind, in, store, horn_progress);
        return true;
    });
}

// The entries the screen starts with: the defaults of the horn's description.
conical_horn_entries start_entries(int kind) {
    const char* name = kind == corrugated_conical ? "corrugated-horn" : "conical-horn";
    const auto d = [name](const char* input) { return catalog_default(aperture_catalog(), name, input); };
    conical_horn_entries e;
    e.freq_ghz = d("freq_ghz");
    e.radius_cm = d("radius_cm");
    e.length_cm = d("length_cm");
    e.increment_deg = d("increment_deg");
    return e;
}

}  // namespace

void run_conical_horn(int& horn_type) {
    // Values other than 2 run as the smooth horn, so the kind passed on is 1 or 2.
    const int kind = horn_type == corrugated_conical ? corrugated_conical : smooth_conical;
    conical_horn_entries entries = start_entries(kind);
    horn_pattern_store store;
    const std::string title = kind == corrugated_conical ? "Corrugated Conical Horn" : "Conical Horn";
    draw_horn_frame(title, kind == corrugated_conical ? horn_sketch::corrugated : horn_sketch::conical);
    // The pattern type keeps the last answer here, and the file panel follows it.
    run_horn_actions([&] { return enter_and_compute(kind, entries, store); }, store, false, "");
}

}  // namespace miran::aperture
