/*
 * Runs the parabolic reflector screen as a loop: draw the frame, ask for the dish, ask for the
 * feed, compute, print and wait for Esc. One reflector_entries object is passed by reference
 * through the prompts and survives each pass, so earlier answers are offered again. The prompts
 * repeat until the engine's own checks accept the entries. However the feed is specified, it ends
 * as an exponent in exponent_n, which in_metres reads for the computation.
 */
#include <string>
#include <vector>

#include "aperture/aperture_analyses.h"
#include "aperture/aperture_catalog.h"
#include "aperture/reflector.h"
#include "numeric/constants.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace miran::aperture {

using numeric::catalog_default;
using numeric::catalog_default_choice;
using platform::display_circle;
using platform::display_color;
using platform::display_fill_box;
using platform::display_paint;
using platform::display_palette_reset;
using platform::light_grey;
using platform::light_magenta;
using platform::red;
using platform::white;
using screen::blank_cells;
using screen::draw_centred_title_box;
using screen::draw_menu_box;
using screen::draw_panel;
using screen::draw_picture_box;
using screen::enter_number;
using screen::entry_status;
using screen::number_mode;
using screen::print_at;
using screen::print_using;
using screen::select_menu_item;
using screen::set_menu_window;
using screen::show_input_error;
using screen::wait_for_esc;

namespace konst = numeric::konst;

namespace {

// Values as typed, with lengths in centimetres. The exponent is a float because enter_number fills
// floats, and beamwidth_deg serves both the 3 dB and the 10 dB prompt.
struct reflector_entries {
    float freq_ghz = 0;
    float f_over_d = 0;
    float diameter_cm = 0;
    float roughness_cm = 0;
    float exponent_n = 0;
    float beamwidth_deg = 0;
    int feed_choice = 1;
};

// Also called from enter_dish before the feed is chosen; that is harmless because
// reflector_dish_check does not look at the exponent.
reflector_inputs in_metres(const reflector_entries& e) {
    reflector_inputs in = reflector_dish_from_cm(e.freq_ghz, e.f_over_d, e.diameter_cm, e.roughness_cm);
    in.exponent_n = feed_exponent_of(e.exponent_n);
    return in;
}

void draw_reflector_frame() {
    display_palette_reset();
    draw_centred_title_box("Parabolic Reflector", 0.15f, 3.5f, 6.7f);
    draw_picture_box(0.15f, 3.7f, 3.5f, 6.7f);
    // The two arcs meet at pi and together run from 2 to 4.2832 radians, which is 2 pi - 2, so the
    // dish outline is symmetric about its axis.
    display_circle(2.93f, 5.2f, 1.5f, red, 2.0f, konst::pi_f);
    display_circle(2.93f, 5.2f, 1.5f, red, konst::pi_f, 4.2832f);
    display_circle(2.33f, 5.2f, 1.0f, red, 0, 0, 4.0f);
    // The fill starts at the centre of the ellipse just drawn and is bounded by its red outline,
    // so it has to come after it.
    display_paint(2.33f, 5.2f, light_grey, red);
    set_menu_window();
    draw_panel(2, 32, 46, 8, "Input Data", 2);
    draw_panel(14, 32, 46, 8, "Reflector Characteristics", 2);
    display_color(white);
    // The padding makes 29 + 21 + 30 = 80 characters, a full row.
    print_at(25, 1, std::string(29, ' ') + "Esc to backup or quit" + std::string(30, ' '));
}

// The four dish prompts until the geometry is usable; false on Esc.
bool enter_dish(reflector_entries& e) {
    while (true) {
        display_color(white);
        entry_status status =
            enter_number(5, 33, "Enter the frequency (GHz): ", e.freq_ghz, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        status = enter_number(6, 33, "Enter the f/D ratio: ", e.f_over_d, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        status = enter_number(7, 33, "Enter the dish diameter (cm): ", e.diameter_cm, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        // Zero is a valid roughness, so it is shown; in the other three prompts zero only means
        // nothing usable has been entered.
        status = enter_number(8, 33, "Enter rms surface roughness (cm): ", e.roughness_cm, number_mode::show_always);
        if (status == entry_status::escaped) return false;
        // The four entries are judged together after the last prompt. On refusal their values are
        // kept, so only the wrong one needs retyping.
        if (reflector_dish_check(in_metres(e)).ok()) return true;
        show_input_error();
        for (int row = 5; row <= 8; ++row)
            blank_cells(static_cast<float>(row), 33, 46);
    }
}

// The feed menu and its prompt; false on Esc.
bool enter_feed(reflector_entries& e) {
    // The first item is the heading, so the choices count from 1: exponent, 3 dB, 10 dB. Zero
    // means Esc.
    const std::vector<std::string> items = {" Specify Feed Pattern As", "    COS(theta) ^ N", "    3 dB beamwidth",
                                            "    10 dB beamwidth"};
    draw_menu_box(17, 2, 3, 25, items, light_magenta);
    int choice = e.feed_choice;
    select_menu_item(17, 2, 3, 25, choice);
    if (choice == 0) return false;
    // Stored only after the Esc test, so backing out does not replace the remembered choice with
    // 0.
    e.feed_choice = choice;
    display_fill_box(2, 17, 29, 24.5f, light_grey);
    display_color(white);
    entry_status status = entry_status::entered;
    if (choice == 1) {
        while (true) {
            status = enter_number(9, 33, "Enter N (2, 4, 6, or 8): ", e.exponent_n, number_mode::show_unless_zero);
            if (status == entry_status::escaped) return false;
            if (feed_exponent_check(feed_exponent_of(e.exponent_n)).ok()) return true;
            // Cleared so the repeated prompt starts empty; a refused beamwidth, by contrast, is
            // kept in the loop further down.
            e.exponent_n = 0;
            show_input_error();
            blank_cells(9, 33, 46);
        }
    }
    // Only choices 2 and 3 get here, since the exponent loop above leaves only by returning.
    const bool ten_db = choice == 3;
    feed_exponent feed;
    while (true) {
        status = enter_number(9, 33, ten_db ? "Enter the 10 dB beamwidth (deg): " : "Enter the 3 dB beamwidth (deg): ",
                              e.beamwidth_deg, number_mode::show_unless_zero);
        if (status == entry_status::escaped) return false;
        feed = feed_exponent_from_beamwidth(e.beamwidth_deg, ten_db);
        if (feed.status.ok()) break;
        show_input_error();
        blank_cells(9, 33, 46);
    }
    // The derived exponent replaces any typed one and will be offered at the next N prompt. A 60
    // degree beamwidth gives 4 at 3 dB but 8 at 10 dB.
    e.exponent_n = static_cast<float>(feed.n);
    print_using(10, 33, "...will use N = #", {e.exponent_n});
    return true;
}

void print_results(const reflector_results& r) {
    display_color(white);
    print_using(17, 33, "Spillover efficiency = #.###", {r.spillover});
    print_using(18, 33, "Taper efficiency = #.###", {r.taper});
    print_using(19, 33, "Roughness efficiency = #.###", {r.roughness});
    // The product of the three efficiencies printed above it, apart from rounding.
    print_using(20, 33, "Aperture efficiency = #.###", {r.aperture});
    print_using(21, 33, "Directivity = ##.# dB", {r.directivity_db});
    print_using(22, 33, "3 dB beamwidth = ##.## deg", {r.beamwidth_deg});
}

// The entries the screen starts with: the defaults of the reflector's description.
reflector_entries start_entries() {
    const auto d = [](const char* input) { return catalog_default(aperture_catalog(), "reflector", input); };
    reflector_entries e;
    e.freq_ghz = d("freq_ghz");
    e.f_over_d = d("f_over_d");
    e.diameter_cm = d("diameter_cm");
    e.roughness_cm = d("roughness_cm");
    e.exponent_n = d("exponent_n");
    e.beamwidth_deg = d("feed_beamwidth_deg");
    // Must use the same numbering as the feed menu, where 1 is the exponent and 3 the 10 dB
    // beamwidth.
    e.feed_choice = catalog_default_choice(aperture_catalog(), "reflector", "feed");
    return e;
}

}  // namespace

void run_parabolic_reflector() {
    reflector_entries e = start_entries();
    while (true) {
        // Redrawn on each pass, before the prompts, to start from a fresh frame after results or a
        // refusal.
        draw_reflector_frame();
        if (!enter_dish(e)) return;
        if (!enter_feed(e)) return;
        const reflector_results r = reflector_characteristics(in_metres(e));
        // The entries have already passed their own checks, so a refusal here comes from the
        // computed result.
        if (!r.status.ok()) {
            // A dish with no beam left (too rough or too small) is asked again from the top.
            show_input_error();
            continue;
        }
        print_results(r);
        // Esc here returns to the dish prompts with the entries kept; a further Esc there leaves
        // the screen.
        wait_for_esc();
    }
}

}  // namespace miran::aperture
