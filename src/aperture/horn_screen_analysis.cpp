/*
 * Draws the screen that the horn analyses share and drives it. run_horn_actions is the controller:
 * it runs data entry, then alternates between the menu and the plot or file panel until Esc. The
 * pattern store is only read here; the compute callback given to enter_horn_data fills it. Plot
 * type, pattern type and file name are locals of run_horn_actions passed by reference, so an
 * answer is still there at the next visit to a panel.
 */
#include "aperture/horn_screen.h"

#include <vector>

#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "plot/pattern_file.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"

namespace miran::aperture {

using files::file_write_lines;
using platform::display_box;
using platform::display_circle;
using platform::display_color;
using platform::display_fill_box;
using platform::display_line;
using platform::display_paint;
using platform::display_palette_reset;
using platform::light_grey;
using platform::light_magenta;
using platform::red;
using platform::white;
using plot::enter_plot_range;
using plot::pattern;
using plot::pattern_file_lines;
using plot::show_pattern_plot;
using screen::blank_cells;
using screen::draw_centred_title_box;
using screen::draw_menu_box;
using screen::draw_panel;
using screen::draw_picture_box;
using screen::enter_number_prompts;
using screen::enter_text;
using screen::entry_status;
using screen::number_prompt;
using screen::print_at;
using screen::select_menu_item;
using screen::set_menu_window;
using screen::show_input_error;
using screen::show_progress;
using screen::show_write_error;
using screen::text_mode;

namespace {

// The sketches use the picture's own small coordinates, while the panels and text use rows and
// columns, so this must run between the two.
void use_text_window() {
    set_menu_window();
    display_color(white);
}

void sketch_rectangular_horn() {
    // Feed waveguide, the four flare edges and the aperture face in perspective.
    display_box(0.45f, 4.95f, 1.05f, 5.35f, red);
    // The w values belong to the waveguide mouth at x = 1.05 and the a values to the aperture at x
    // = 2.6. The depths shift the far edges to the right and up to give the perspective.
    const float wx = 1.05f, w_lo = 4.95f, w_hi = 5.35f, w_depth = 0.12f;
    const float ax = 2.6f, a_lo = 4.2f, a_hi = 6.0f, a_depth = 0.5f;
    display_line(0.45f, w_hi, 0.45f + w_depth, w_hi + w_depth, red);
    display_line(wx, w_hi, wx + w_depth, w_hi + w_depth, red);
    display_line(0.45f + w_depth, w_hi + w_depth, wx + w_depth, w_hi + w_depth, red);
    display_line(wx, w_lo, ax, a_lo, red);
    display_line(wx, w_hi, ax, a_hi, red);
    display_line(wx + w_depth, w_hi + w_depth, ax + a_depth, a_hi + a_depth * 0.5f, red);
    display_line(ax, a_lo, ax + a_depth, a_lo + a_depth * 0.5f, red);
    display_line(ax, a_lo, ax, a_hi, red);
    display_line(ax, a_hi, ax + a_depth, a_hi + a_depth * 0.5f, red);
    display_line(ax + a_depth, a_lo + a_depth * 0.5f, ax + a_depth, a_hi + a_depth * 0.5f, red);
    // The fill spreads to the red border, so the four edges of the aperture face must be drawn
    // first. The seed (2.85, 5.2) lies inside, as the face spans 4.325 to 6.125 at that x.
    display_paint(ax + a_depth * 0.5f, 5.2f, light_grey, red);
}

void sketch_conical_horn(bool corrugated) {
    const float cx = 2.85f, cy = 5.15f, half_height = 1.03f;  // the aperture ellipse's y radius
    display_box(0.45f, 4.95f, 1.05f, 5.35f, red);
    // The two walls run from the waveguide's corners to the bottom and top of the aperture
    // ellipse, at y = 4.12 and 6.18.
    display_line(1.05f, 4.95f, cx, cy - half_height, red);
    display_line(1.05f, 5.35f, cx, cy + half_height, red);
    display_circle(cx, cy, 0.75f, red, 0, 0, 3.0f);
    display_paint(cx, cy, light_grey, red);
    if (corrugated) {
        // Short slanted strokes along both walls stand for the corrugations.
        for (int i = 0; i < 19; ++i) {
            // The half step centres each stroke in one of 19 equal slots, so f runs from about
            // 0.026 to 0.974 and no stroke falls on the throat or the rim. Even strokes go on the
            // upper wall and odd ones on the lower.
            const float f = (static_cast<float>(i) + 0.5f) / 19.0f;
            const bool upper = i % 2 == 0;
            const float x = 1.05f + f * (cx - 1.05f);
            // The point is interpolated along the wall's own line; the stroke then leans back
            // towards the feed and in towards the axis. The end points here must match the wall
            // lines drawn above.
            const float y = upper ? 5.35f + f * (cy + half_height - 5.35f) : 4.95f + f * (cy - half_height - 4.95f);
            display_line(x, y, x - 0.06f, upper ? y - 0.1f : y + 0.1f, red);
        }
    }
}

}  // namespace

void draw_horn_frame(const std::string& title, horn_sketch sketch) {
    display_palette_reset();
    draw_centred_title_box(title, 0.15f, 3.5f, 6.7f);
    draw_picture_box(0.15f, 3.7f, 3.5f, 6.7f);
    if (sketch == horn_sketch::rectangular)
        sketch_rectangular_horn();
    else
        sketch_conical_horn(sketch == horn_sketch::corrugated);
    use_text_window();
    draw_panel(2, 32, 46, 10, "Input Data", 2);
    draw_panel(16, 32, 46, 7, "Horn Characteristics", 2);
    display_color(white);
    print_at(25, 1,
             std::string("           Use \x18\x19 and Enter for menus;         ") +
                 " Esc to backup or quit           ");
}

void blank_horn_results() {
    for (int row = 19; row <= 23; ++row)
        blank_cells(static_cast<float>(row), 33, 43);
}

void blank_horn_prompts() {
    for (int row = 5; row <= 10; ++row)
        blank_cells(static_cast<float>(row), 33, 45);
}

// The loop ends only by Esc or by a compute that accepts the entries. The entries are not reset
// between rounds, since the prompts hold pointers to the caller's values.
bool enter_horn_data(const std::vector<number_prompt>& prompts, const std::function<bool()>& compute) {
    while (true) {
        display_color(white);
        if (!enter_number_prompts(prompts)) return false;
        if (compute()) return true;
        show_input_error();
        blank_horn_prompts();
    }
}

void horn_progress(int step) { show_progress(18, 4, step); }

void select_horn_action(int& choice) {
    // The first string is the heading, so the menu's choices 1 to 3 match the indices of the other
    // three.
    const std::vector<std::string> items = {"      Select Action", "    Enter Data", "    Plot Options",
                                            "    File Options"};
    display_fill_box(2, 16, 29, 24.5f, light_grey);
    draw_menu_box(17, 2, 3, 25, items, light_magenta);
    select_menu_item(17, 2, 3, 25, choice);
    // Paints over the menu so that the panel drawn next in the same place starts on a blank area.
    display_fill_box(2, 17, 29, 24.5f, light_grey);
    display_color(white);
}

namespace {
pattern plane_pattern(const horn_pattern_store& store, bool e_plane) {
    pattern p;
    p.angles_deg = store.angles_deg;
    p.levels_db = e_plane ? store.e_plane_db : store.h_plane_db;
    p.count = store.count;
    p.title = e_plane ? "E-plane" : "H-plane";
    // Leaving data entry by Esc before anything was computed still allows a plot to be chosen. The
    // arrays then get one zero element, while count stays 0.
    if (p.angles_deg.empty()) p.angles_deg.assign(1, 0.0f);
    if (p.levels_db.empty()) p.levels_db.assign(1, 0.0f);
    return p;
}
}  // namespace

void horn_plot_options(const horn_pattern_store& store, std::string& plot_type, std::string& pattern_type,
                       bool reset_pattern_type) {
    draw_panel(16, 2, 25, 7, "Plot Options", 2);
    display_color(white);
    entry_status status = enter_text(19, 4, "Plot type (P/R): ", plot_type, text_mode::one_letter);
    if (status == entry_status::escaped) return;
    // Set after the plot type is answered, so an Esc at the first prompt leaves the previous
    // pattern type in place.
    if (reset_pattern_type) pattern_type = "B";
    status = enter_text(20, 4, "Pattern type (E/H/B):", pattern_type, text_mode::one_letter);
    if (status == entry_status::escaped) return;
    // The range starts from 40 dB at each visit, unlike the plot and pattern types, which the
    // caller keeps.
    float range_db = 40;
    if (!enter_plot_range(21, 4, range_db, 24)) return;
    const pattern e_plane = plane_pattern(store, true);
    const pattern h_plane = plane_pattern(store, false);
    // "H" puts the H-plane first and draws one curve. "B" keeps the E-plane first and draws both.
    // Both patterns are passed in either case, and count tells how many are wanted.
    const bool h_first = pattern_type == "H";
    const pattern& first = h_first ? h_plane : e_plane;
    const pattern& second = h_first ? e_plane : h_plane;
    const int count = pattern_type == "B" ? 2 : 1;
    show_pattern_plot(plot_type, first, second, count, range_db);
}

void horn_file_options(const horn_pattern_store& store, const std::string& preset_letter, std::string& file_name) {
    draw_panel(16, 2, 25, 7, "File Options", 2);
    display_color(white);
    entry_status status = entry_status::entered;
    std::string letter = preset_letter;
    status = enter_text(19, 4, "Write pattern (E/H):", letter, text_mode::one_letter);
    if (status == entry_status::escaped) return;
    // The plane's default name replaces the one kept from an earlier visit before the prompt
    // offers it, so the name follows the letter.
    if (letter == "E") file_name = "EPAT.DAT";
    if (letter == "H") file_name = "HPAT.DAT";
    status = enter_text(20, 4, "Filename? ", file_name, text_mode::free_text);
    if (status == entry_status::escaped) return;
    std::vector<std::string> lines;
    if (letter == "E" || letter == "H")
        lines = pattern_file_lines(store.angles_deg, letter == "E" ? store.e_plane_db : store.h_plane_db, store.count);
    if (!file_write_lines(file_name, lines)) show_write_error(file_name);
}

void run_horn_actions(const std::function<bool()>& enter_data, const horn_pattern_store& store, bool reset_pattern_type,
                      const std::string& file_letter) {
    std::string plot_type = "P", pattern_type = "B", file_name;
    int choice = 1;
    while (true) {
        // choice starts at 1, so data entry runs before the menu is first shown. After a success
        // the menu opens on Plot Options; after Esc it opens on Enter Data. Picking 2 or 3 makes
        // the next menu open on that same item.
        if (choice == 1 && enter_data()) choice = 2;
        int picked = choice;
        select_horn_action(picked);
        if (picked == 0) return;
        choice = picked;
        if (picked == 2) horn_plot_options(store, plot_type, pattern_type, reset_pattern_type);
        if (picked == 3) {
            // Without a fixed letter the file panel follows the last plot: "H" offers the H-plane,
            // while "E" and "B" offer the E-plane.
            const std::string letter = file_letter.empty() ? (pattern_type == "H" ? "H" : "E") : file_letter;
            horn_file_options(store, letter, file_name);
        }
    }
}

}  // namespace miran::aperture
