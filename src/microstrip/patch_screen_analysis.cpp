/*
 * Draws the frame and layered sketches of the patch screens and runs their menu of actions. Data
 * entry comes first; after it, each menu choice either enters data again or hands the current
 * geometry and centre frequency to the pattern or directivity computation, whose result is plotted
 * or printed. A refused computation shows the input error and returns to the menu. The drawing of
 * the frame must come before the rest, since it leaves the menu coordinates in force.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "microstrip/patch_screen.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"

namespace miran::microstrip {

using platform::cyan;
using platform::display_box;
using platform::display_color;
using platform::display_fill_box;
using platform::display_line;
using platform::display_paint;
using platform::display_paint_tile;
using platform::display_palette_reset;
using platform::font_draw_text;
using platform::light_grey;
using platform::light_magenta;
using platform::red;
using platform::white;
using plot::make_pattern;
using plot::pattern;
using plot::show_pattern_plot;
using screen::blank_cells;
using screen::centred_text_x;
using screen::draw_centred_title_box;
using screen::draw_menu_box;
using screen::draw_picture_box;
using screen::enter_number;
using screen::entry_status;
using screen::number_mode;
using screen::print_using;
using screen::select_menu_item;
using screen::set_menu_window;
using screen::show_input_error;
using screen::show_progress;

namespace {

// The hatch of the substrates: four rows of plane bytes.
const std::vector<uint8_t> substrate_tile = {252, 255, 252, 252, 243, 255, 243, 243,
                                             207, 255, 207, 207, 63,  255, 63,  63};

// A slab seen from the front and the right: the front face from (x1, y1) to
// (x2, y2) and a top and side face set back by (dx, dy), outlined in cyan and hatched.
void draw_slab(float x1, float y1, float x2, float y2, float dx, float dy) {
    // The outlines come before the hatching because each paint call starts from a point inside a
    // face and takes the outline's cyan as its border. The two points are the centres of the front
    // and side faces: for the probe-fed slab, (1.55, 4.55) and (2.85, 4.95).
    display_box(x1, y1, x2, y2, cyan);
    display_line(x1, y2, x1 + dx, y2 + dy, cyan);
    display_line(x1 + dx, y2 + dy, x2 + dx, y2 + dy, cyan);
    display_line(x2, y2, x2 + dx, y2 + dy, cyan);
    display_line(x2 + dx, y2 + dy, x2 + dx, y1 + dy, cyan);
    display_line(x2, y1, x2 + dx, y1 + dy, cyan);
    display_paint_tile((x1 + x2) / 2, (y1 + y2) / 2, substrate_tile, cyan);
    display_paint_tile(x2 + dx / 2, (y1 + y2) / 2 + dy / 2, substrate_tile, cyan);
}

// A flat red rectangle lying on a top face: front edge x1..x2 at y, set back by (dx, dy).
void draw_flat_plate(float x1, float x2, float y, float dx, float dy) {
    display_line(x1, y, x2, y, red);
    display_line(x2, y, x2 + dx, y + dy, red);
    display_line(x2 + dx, y + dy, x1 + dx, y + dy, red);
    display_line(x1 + dx, y + dy, x1, y, red);
    // The start point is the centre of the slanted outline, half the setback along both axes. For
    // the probe-fed patch that is (1.7, 5.1); the four red edges must be closed first.
    display_paint((x1 + x2 + dx) / 2, y + dy / 2, red, red);
}

void draw_probe_fed_sketch() {
    draw_slab(0.5f, 4.4f, 2.6f, 4.7f, 0.5f, 0.8f);
    // The slab's top face runs from y = 4.7 at the front to 5.5 at the back, so a plate from 4.86
    // to 5.34 lies within it. Moving the slab means moving the plate, ground plane and probe as
    // well, since all coordinates are absolute.
    draw_flat_plate(1.05f, 2.05f, 4.86f, 0.3f, 0.48f);
    // Ground plane under the slab, the probe and its coaxial line.
    display_fill_box(0.5f, 4.33f, 2.6f, 4.4f, red);
    display_line(1.55f, 3.8f, 1.55f, 4.33f, red);
    display_box(1.45f, 3.8f, 1.65f, 4.3f, red);
}

void draw_aperture_coupled_sketch() {
    // Layers are drawn from the bottom up. The upper slab's front face, 4.31 to 4.56, falls across
    // the lower slab's top face, which reaches from 4.25 to 4.95, so the upper one has to come
    // later.
    draw_slab(0.5f, 4.0f, 2.6f, 4.25f, 0.45f, 0.7f);   // feed substrate
    display_fill_box(0.5f, 4.25f, 1.45f, 4.31f, red);  // ground plane with the slot
    // The gap from 1.45 to 1.65 between the two bars is the slot, centred on x = 1.55 like the
    // feed line below.
    display_fill_box(1.65f, 4.25f, 2.6f, 4.31f, red);
    draw_slab(0.5f, 4.31f, 2.6f, 4.56f, 0.45f, 0.7f);  // antenna substrate
    draw_flat_plate(1.05f, 2.05f, 4.7f, 0.25f, 0.4f);  // patch
    display_fill_box(1.5f, 3.9f, 1.6f, 4.0f, red);     // feed line end under the slab
    display_line(1.55f, 3.75f, 1.55f, 3.9f, red);
}

pattern plane_pattern(const patch_pattern_store& s, bool e_plane) {
    // Both sides count from 1, so indices carry over unchanged: 1 is -90 degrees, 91 boresight and
    // 181 is +90. Element 0 is not written.
    pattern p = make_pattern(181, e_plane ? "E-plane" : "H-plane");
    for (int i = 1; i <= 181; ++i) {
        p.angles_deg[static_cast<size_t>(i)] = s.angle_deg[i];
        p.levels_db[static_cast<size_t>(i)] = e_plane ? s.e_plane_db[i] : s.h_plane_db[i];
    }
    return p;
}

// Fits show_progress to the one-argument callback of the computations, passing the start value -1
// and the end value 11 through as they are.
void progress_box(int step) { show_progress(18, 5, step); }

}  // namespace

void draw_patch_frame(const std::string& title, const std::string& subtitle, patch_sketch sketch) {
    display_palette_reset();
    draw_centred_title_box(title, 0.15f, 3.5f, 6.2f);
    display_line(0.15f, 6.7f, 3.5f, 6.7f, white);
    font_draw_text(centred_text_x(0.15f, 3.5f, subtitle), 6.65f, subtitle);
    draw_picture_box(0.15f, 3.6f, 3.5f, 6.2f);
    if (sketch == patch_sketch::probe_fed)
        draw_probe_fed_sketch();
    else
        draw_aperture_coupled_sketch();
    // Comes after the sketch, which is laid out in the picture's own coordinates; the fills and
    // menu drawn later count in the menu window's.
    set_menu_window();
    display_color(white);
}

int select_patch_action(int choice) {
    // The heading takes index 0, so the item numbers 1 to 3 are also the action codes that
    // run_patch_analysis tests.
    const std::vector<std::string> items = {"      Select Action", "    Enter Data", "    Plot Patterns",
                                            "    Compute Directivity"};
    draw_menu_box(17, 2, 3, 25, items, light_magenta);
    select_menu_item(17, 2, 3, 25, choice);
    return choice;
}

void plot_patch_patterns(const patch_geometry& g, float freq_ghz) {
    // Covers the menu's area to make room for the progress box; select_patch_action draws the menu
    // again on the next turn.
    display_fill_box(2, 17, 29, 24.5f, light_grey);
    patch_pattern_store store;
    if (!patch_pattern_cuts(g, freq_ghz, store, progress_box).ok()) {
        show_input_error();
        return;
    }
    show_pattern_plot("P", plane_pattern(store, true), plane_pattern(store, false), 2, 30);
}

void print_patch_directivity(const patch_geometry& g, float freq_ghz) {
    display_fill_box(2, 17, 29, 24.5f, light_grey);
    const patch_directivity d = patch_directivity_db(g, freq_ghz, progress_box);
    if (!d.status.ok()) {
        show_input_error();
        return;
    }
    display_color(white);
    // Row 24 is just below the bandwidth line the probe-fed table prints at row 23, so neither
    // overwrites the other.
    print_using(24, 33, " Directivity = #.## dB", {d.db});
}

bool enter_centre_frequency(float row, float& centre_ghz, const std::function<bool(float)>& valid) {
    while (true) {
        entry_status status =
            enter_number(row, 33, "Enter center frequency (GHz): ", centre_ghz, number_mode::show_unless_zero);
        // Validity is tested before the key, so Esc on a usable value, such as the one offered,
        // accepts it. On a false return centre_ghz still holds the refused value.
        if (valid(centre_ghz)) return true;
        // Taken as Enter, Esc on a refused value would never get out.
        if (status == entry_status::escaped) return false;
        show_input_error();
        blank_cells(row, 33, 45);
    }
}

void run_patch_analysis(const std::function<bool()>& enter_data, const std::function<patch_geometry()>& geometry,
                        const float& centre_ghz) {
    if (!enter_data()) return;
    // The highlighted item leads through the usual sequence: plot after data entry, directivity
    // after a plot, data entry after the directivity. It advances even when the computation was
    // refused, as both action functions report that themselves and return nothing.
    int choice = 2;
    while (true) {
        const int action = select_patch_action(choice);
        if (action == 0) return;
        if (action == 1) {
            if (!enter_data()) return;
            choice = 2;
            continue;
        }
        // Patterns and directivity use the centre frequency last entered for the table.
        if (action == 2) {
            plot_patch_patterns(geometry(), centre_ghz);
            choice = 3;
        } else if (action == 3) {
            print_patch_directivity(geometry(), centre_ghz);
            choice = 1;
        }
    }
}

}  // namespace miran::microstrip
