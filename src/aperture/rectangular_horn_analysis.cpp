/*
 * Drives the interactive screen for one of the three rectangular horns. run_rectangular_horn
 * settles the kind, loads catalogue defaults and hands run_horn_actions a callback,
 * enter_and_compute. That callback prompts for the entries, computes and prints the
 * characteristics, then fills the pattern store. The entries and the store belong to
 * run_rectangular_horn and are shared by reference, so typed values and patterns outlast each
 * callback.
 */
#include <string>

#include "aperture/aperture_analyses.h"
#include "aperture/aperture_catalog.h"
#include "aperture/horn_screen.h"
#include "aperture/rectangular_horn.h"
#include "platform/display.h"
#include "screen/screen.h"

namespace miran::aperture {

using numeric::catalog_default;
using platform::display_color;
using platform::white;
using screen::number_prompt;
using screen::print_using;

namespace {

// Lengths stay in centimetres, as typed; only in_metres converts them for the engine.
struct rectangular_horn_entries {
    float freq_ghz = 0;
    float b_cm = 0;
    float a_cm = 0;
    float length_cm = 0;
    float increment_deg = 2;
};

// The E-plane size (b) goes before the H-plane size (a). All five arguments are floats, so a swap
// would compile unnoticed.
rectangular_horn_inputs in_metres(const rectangular_horn_entries& e) {
    return rectangular_horn_from_cm(e.freq_ghz, e.b_cm, e.a_cm, e.length_cm, e.increment_deg);
}

void print_results(int kind, const rectangular_horn_results& r) {
    const std::string degree = "\xF8";
    display_color(white);
    if (kind == pyramidal) {
        print_using(19, 33, "Maximum E-plane phase error is ###.#!", {r.phase_error_e_deg, degree});
        print_using(20, 33, "Maximum H-plane phase error is ###.#!", {r.phase_error_h_deg, degree});
        print_using(21, 33, "Optimum E-plane dimension is ###.# cm", {r.optimum_e_cm});
        print_using(22, 33, "Optimum H-plane dimension is ###.# cm", {r.optimum_h_cm});
        print_using(23, 33, "The directivity is ##.# dB", {r.directivity_db});
        return;
    }
    // A sectoral horn flares in one plane, so only that plane's phase error and optimum are shown,
    // on three rows instead of five.
    const bool e_plane = kind == e_plane_sectoral;
    print_using(19, 33, "Maximum phase error is ###.#!", {e_plane ? r.phase_error_e_deg : r.phase_error_h_deg, degree});
    print_using(20, 33, e_plane ? "Optimum E-plane dimension is ###.# cm" : "Optimum H-plane dimension is ###.# cm",
                {e_plane ? r.optimum_e_cm : r.optimum_h_cm});
    print_using(21, 33, "The directivity is ##.# dB", {r.directivity_db});
}

// The five prompts until they are computable or Esc; true when computed.
bool enter_and_compute(int kind, rectangular_horn_entries& e, horn_pattern_store& store) {
    // Each prompt points into e, so typed values land there directly and the callback below reads
    // them through in_metres.
    const std::vector<number_prompt> prompts = {
        {5, 33, "Enter the frequency (GHz): ", &e.freq_ghz},
        {6, 33, "Enter E-plane aperture dimension (cm): ", &e.b_cm},
        {7, 33, "Enter H-plane aperture dimension (cm): ", &e.a_cm},
        {8, 33, "Enter axial horn length (to apex)(cm): ", &e.length_cm},
        {9, 33, "Enter pattern increment (deg): ", &e.increment_deg},
    };
    return enter_horn_data(prompts, [&] {
        const rectangular_horn_inputs in = in_metres(e);
        const rectangular_horn_results r = rectangular_horn_characteristics(kind, in);
        // Returning false before anything is blanked or printed keeps refused entries from
        // reaching the results area or the store.
        if (!r.status.ok()) return false;
        blank_horn_results();
        print_results(kind, r);
        // Takes the same inputs as the printed characteristics, so the stored patterns belong to
        // the numbers on screen.
        rectangular_horn_patterns(kind, in, store, horn_progress);
        return true;
    });
}

// The entries the screen starts with: the defaults of the horn's description.
rectangular_horn_entries start_entries(int kind) {
    // Any kind other than the two sectoral ones falls to the pyramidal horn, in line with the
    // fallback in run_rectangular_horn.
    const char* name = kind == e_plane_sectoral   ? "e-sectoral-horn"
                       : kind == h_plane_sectoral ? "h-sectoral-horn"
                                                  : "pyramidal-horn";
    const auto d = [name](const char* input) { return catalog_default(aperture_catalog(), name, input); };
    rectangular_horn_entries e;
    e.freq_ghz = d("freq_ghz");
    e.b_cm = d("e_plane_cm");
    e.a_cm = d("h_plane_cm");
    e.length_cm = d("length_cm");
    e.increment_deg = d("increment_deg");
    return e;
}

}  // namespace

void run_rectangular_horn(int& horn_type, std::string& item_text) {
    // A type outside 1 to 3 is run as pyramidal, for example 0 or 4 becomes 3; the caller's
    // horn_type is not changed.
    const int kind = horn_type >= 1 && horn_type <= 3 ? horn_type : pyramidal;
    rectangular_horn_entries entries = start_entries(kind);
    horn_pattern_store store;
    draw_horn_frame(item_text, horn_sketch::rectangular);
    run_horn_actions([&] { return enter_and_compute(kind, entries, store); }, store, true,
                     kind == h_plane_sectoral ? "H" : "E");
}

}  // namespace miran::aperture
