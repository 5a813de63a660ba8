// The two-level main menu and the dispatch to every analysis.
#include "aperture/aperture_analyses.h"
#include "arrays/arrays_analyses.h"
#include "lines/lines_analyses.h"
#include "microstrip/microstrip_analyses.h"
#include "platform/display.h"
#include "plot/plot_analyses.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "utilities/utilities_analyses.h"
#include "wire/wire_analyses.h"

namespace miran::shell {

using aperture::run_conical_horn;
using aperture::run_parabolic_reflector;
using aperture::run_rectangular_horn;
using arrays::run_grating_lobe_diagram;
using arrays::run_linear_array;
using arrays::run_planar_array;
using lines::tlawg;
using microstrip::run_aperture_coupled_patch;
using microstrip::run_probe_fed_patch;
using platform::blue;
using platform::display_cls;
using platform::display_color;
using platform::display_graphics_mode;
using platform::display_in_text_mode;
using platform::display_palette_reset;
using platform::display_view_reset;
using platform::light_blue;
using platform::light_red;
using platform::white;
using plot::run_plot_data_file;
using screen::clear_and_fill;
using screen::draw_menu_box;
using screen::print_status_line;
using screen::select_menu_item;
using screen::set_menu_window;
using utilities::run_directory_listing;
using utilities::run_text_editor;
using wire::run_dipole_analysis;
using wire::run_dipole_rcs;
using wire::run_finite_dipole_array;
using wire::run_folded_dipole;
using wire::run_infinite_dipole_array;
using wire::run_lpda_design;
using wire::run_yagi_array;

namespace {
constexpr float main_top = 5, main_left = 10;
constexpr float sub_top = 11, sub_left = 22;

// n counts the items without the title in items[0]: seven strings give n = 6. It is taken before
// the move, which may leave items empty. The list must hold at least a title, or n would be -1.
menu_table table(std::vector<std::string> items, int width) {
    int n = static_cast<int>(items.size()) - 1;
    return {std::move(items), n, width};
}

// Needs set_menu_window in force, since clear_and_fill paints in menu coordinates. The menu box
// and status line come after that fill, which would cover them.
void draw_main_screen(const menu_table& main) {
    display_cls();
    clear_and_fill();
    draw_menu_box(main_top, main_left, main.n, main.width, main.items, light_blue);
    print_status_line();
}
}  // namespace

// An item's place in the list is its category number in submenu_table and dispatch_analysis:
// Aperture Antennas is items[3], and both handle it as case 3. Reordering here means renumbering
// the cases there.
menu_table main_menu_table() {
    return table({"* * *   MAIN MENU   * * *", "Wire Antennas", "Array Antennas", "Aperture Antennas",
                  "Microstrip Antennas", "Trans. Lines & Waveguides", "Utilities"},
                 25);
}

// The order within each list is the item number dispatch_analysis receives, so the two must change
// together.
menu_table submenu_table(int category) {
    switch (category) {
        case 1:
            return table({"* * * Wire Antennas * * *", "Dipole Antenna Analysis", "Dipole RCS Analysis",
                          "Folded Dipole Analysis", "Yagi Array Analysis", "LPDA  Design"},
                         25);
        case 2:
            return table({" * *  Array  Antennas  * *", "Linear Array Pattern", "Planar Array Pattern",
                          "Grating Lobe Diagram", "Finite Dipole Array Analysis", "Infinite Dipole Array Analysis"},
                         25);
        case 3:
            return table({"*  Aperture Antennas  *", "E-plane Sectoral Horn", "H-plane Sectoral Horn", "Pyramidal Horn",
                          "Conical Horn", "Corrugated Conical Horn", "Parabolic Reflector"},
                         25);
        case 4:
            return table({"*  Microstrip Antennas  *", "Rectangular Patch", "Circular Patch", "Aperture Coupled Patch"},
                         25);
        case 5:
            return table({" Trans. Lines & Waveguides ", "Microstrip Line", "Stripline", "Coaxial Line",
                          "Two-Wire Line", "Rectangular Waveguide", "Surface Waveguide"},
                         30);
        case 6: return table({"     * * *   Utilities   * * *", "Plot Data File", "Edit File", "Directory"}, 25);
        default: return table({""}, 25);
    }
}

// An item or category outside the ranges tested here runs nothing. When the analysis returns,
// main_menu_loop puts the display state back for the menus.
void dispatch_analysis(int category, int item, std::string& item_text) {
    int number = item;
    switch (category) {
        case 1: {
            // Follows the order of the submenu, shifted by one because the title takes items[0]:
            // item 4, Yagi Array Analysis, calls wire[3]. A new entry also needs the upper limit
            // of the test raised.
            void (*const wire[])() = {run_dipole_analysis, run_dipole_rcs, run_folded_dipole, run_yagi_array,
                                      run_lpda_design};
            if (item >= 1 && item <= 5) wire[item - 1]();
            break;
        }
        case 2: {
            void (*const arrays[])() = {run_linear_array, run_planar_array, run_grating_lobe_diagram,
                                        run_finite_dipole_array, run_infinite_dipole_array};
            if (item >= 1 && item <= 5) arrays[item - 1]();
            break;
        }
        case 3:
            if (item >= 1 && item <= 3) {
                run_rectangular_horn(number, item_text);
            } else if (item == 4 || item == 5) {
                // Items 4 and 5, Conical Horn and Corrugated Conical Horn, become kinds 1 and 2.
                int kind = item - 3;
                run_conical_horn(kind);
            } else if (item == 6) {
                run_parabolic_reflector();
            }
            break;
        case 4:
            if (item == 1 || item == 2)
                run_probe_fed_patch(number);
            else if (item == 3)
                run_aperture_coupled_patch();
            break;
        case 5:
            if (item >= 1 && item <= 6) tlawg(number, item_text);
            break;
        case 6:
            if (item == 1)
                run_plot_data_file();
            else if (item == 2)
                run_text_editor();
            else if (item == 3)
                run_directory_listing();
            break;
        default: break;
    }
}

void main_menu_loop() {
    set_menu_window();
    // Declared outside the loop, so after a submenu is left with Esc the bar starts on the
    // category last opened. It never restarts at 0, since 0 returns below.
    int main_choice = 1;
    menu_table main = main_menu_table();
    for (;;) {
        draw_main_screen(main);
        select_menu_item(main_top, main_left, main.n, main.width, main_choice);
        if (main_choice == 0) {
            display_cls();
            return;
        }
        // Built afresh on each visit, so texts rewritten by an analysis last only until the
        // submenu is left.
        menu_table sub = submenu_table(main_choice);
        int sub_choice = 1;
        for (;;) {
            draw_menu_box(sub_top, sub_left, sub.n, sub.width, sub.items, light_red);
            select_menu_item(sub_top, sub_left, sub.n, sub.width, sub_choice);
            // Back to the outer loop, whose draw_main_screen wipes the submenu box.
            if (sub_choice == 0) break;
            // The analysis works on a copy of the item's text that is stored back after it
            // returns, so a changed text shows when the submenu is next drawn.
            std::string item_text = sub.items[static_cast<size_t>(sub_choice)];
            dispatch_analysis(main_choice, sub_choice, item_text);
            sub.items[static_cast<size_t>(sub_choice)] = item_text;
            // Whatever the analysis left (text mode, a plot's palette, a view)
            // must not show through the menus.
            if (display_in_text_mode()) display_graphics_mode();
            display_palette_reset();
            display_view_reset();
            // Needed before draw_main_screen, because an analysis may have set other coordinates,
            // as draw_title_box does with its window of 0 to 10 by 0 to 7.5.
            set_menu_window();
            display_color(white, blue);
            // The inner loop draws only the submenu box, so the main screen beneath it must be
            // rebuilt here.
            draw_main_screen(main);
        }
    }
}

}  // namespace miran::shell
