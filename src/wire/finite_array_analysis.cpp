// "Dipole Array Analysis": parallel dipoles anywhere in a plane, each with its
// own generator; active impedances, E- and H-plane patterns, plots and files.
#include <string>
#include <vector>

#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "plot/pattern_file.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"
#include "wire/wire_analyses.h"
#include "wire/wire_catalog.h"
#include "wire/wire_screen.h"
#include "wire/wire_solutions.h"

namespace miran::wire {

using files::file_write_lines;
using platform::blue;
using platform::display_color;
using platform::display_fill_box;
using platform::display_fill_circle;
using platform::display_line;
using platform::font_draw_text;
using platform::font_set_colour;
using platform::light_blue;
using platform::light_grey;
using platform::light_magenta;
using platform::red;
using platform::white;
using plot::enter_plot_range;
using plot::make_pattern;
using plot::pattern;
using plot::pattern_file_lines;
using plot::show_pattern_plot;
using screen::blank_cells;
using screen::draw_menu_box;
using screen::draw_panel;
using screen::enter_number_prompts;
using screen::enter_text;
using screen::number_mode;
using screen::number_prompt;
using screen::print_using;
using screen::select_menu_item;
using screen::show_input_error;
using screen::show_progress;
using screen::show_write_error;
using screen::text_mode;

namespace {

// Carried through one run of the analysis and passed by reference to its steps. The prompts write
// into typed, ask_data converts that to in, and solve_and_show turns in into patterns. Because
// typed outlives a solution, a second round of data entry starts from the values of the round
// before.
struct array_state {
    finite_array_typed typed = finite_array_screen_start();
    finite_array_input in;  // the last one asked for
    std::string plot_type = "P";
    std::string file_name;
    // Replaced by each solution. Its status decides whether the menu lets a pattern be plotted or
    // filed.
    array_patterns patterns;
};

// Centre at (f, d): a dot of radius 0.04 with an arm on either side reaching 0.2 out. At (1.5,
// 5.15) the arms cover x from 1.3 to 1.46 and from 1.54 to 1.7.
void draw_small_dipole(float f, float d) {
    display_fill_circle(f, d, 0.04f, light_blue);
    display_fill_box(f - 0.2f, d - 0.01f, f - 0.04f, d + 0.01f, light_blue);
    display_fill_box(f + 0.04f, d - 0.01f, f + 0.2f, d + 0.01f, light_blue);
}

void draw_array_screen() {
    const std::string title = "Dipole Array Analysis";
    draw_wire_title(title, 0.1f, 3.1f);
    draw_sketch_panel(0.1f, 3.7f, 3.1f, 6.7f);
    display_line(0.2f, 5.15f, 2.9f, 5.15f, red);
    display_line(2.9f, 5.15f, 2.8f, 5.05f, red);
    display_line(2.9f, 5.15f, 2.8f, 5.25f, red);
    display_line(1.15f, 3.75f, 1.85f, 6.55f, red);
    display_line(1.85f, 6.55f, 1.729f, 6.477f, red);
    display_line(1.85f, 6.55f, 1.923f, 6.43f, red);
    font_set_colour(blue);
    font_draw_text(2.9f, 5.55f, "x");
    font_draw_text(2.0f, 6.75f, "y");
    // Centre and four corners of a grid of pitch 0.7, rows shifted 0.15 per step.
    draw_small_dipole(1.5f, 5.15f);
    // Steps of 2 give -1 and 1, so the middle row and column are skipped. Row 1, column 1 lands at
    // (2.35, 5.85) and row -1, column -1 at (0.65, 4.45); the shift roughly follows the slanted y
    // axis.
    for (int row = -1; row <= 1; row += 2)
        for (int col = -1; col <= 1; col += 2)
            draw_small_dipole(1.5f + 0.7f * static_cast<float>(col) + 0.15f * static_cast<float>(row),
                              5.15f + 0.7f * static_cast<float>(row));
    use_text_window();
    draw_panel(2, 32, 46, 10, "Dipole Array Input Data", 2);
    print_backup_status_line();
}

// All data prompts, asked again until the engine takes them; false after Esc.
bool ask_data(array_state& s) {
    // A reference, so the prompts below change the stored state directly and rejected values are
    // still there when the questions come round again.
    finite_array_input& in = s.typed.in;
    for (;;) {
        // The character is joined on separately because a hex escape takes in all hex digits after
        // it: written in one literal, the 1 and 2 of "12" would become part of the escape.
        const std::string dipoles_prompt = std::string("Enter the number of dipoles (") + '\xF3' + "12): ";
        const std::vector<number_prompt> prompts = {
            {5, 33, "Enter the frequency (GHz): ", &in.freq_ghz},
            {6, 33, dipoles_prompt, &s.typed.dipoles},
            {7, 33, "Enter the dipole length (cm): ", &in.length_cm},
            {8, 33, "Enter dipole radius (cm): ", &in.radius_cm},
            {9, 33, "Enter the number of PWS modes/dipole (odd): ", &s.typed.modes},
            {10, 33, "Enter the generator resistance (\xEA): ", &in.generator_ohm, number_mode::show_always},
        };
        if (!enter_number_prompts(prompts)) return false;
        // The check has to pass before the dipole loop, which uses s.in.dipoles as its bound and
        // as an index into the table.
        s.in = finite_array_from_typed(s.typed);
        if (finite_array_status(s.in).ok()) break;
        show_input_error();
        // Rows 11 and 12 belong to the dipole questions below; they are cleared too, since an
        // earlier round may have left text there.
        for (int row = 5; row <= 12; ++row)
            blank_cells(static_cast<float>(row), 33, 45);
    }
    // Dipoles are numbered from 1 in the table as on the screen, so element 0 is not asked for.
    for (int i = 1; i <= s.in.dipoles; ++i) {
        // Points into the typed table, not into s.in, so what is entered here reaches the engine
        // through the conversion after the loop.
        array_dipole& d = in.table[static_cast<size_t>(i)];
        // A refused entry repeats the questions for this dipole alone; those already accepted
        // stand.
        for (;;) {
            blank_cells(11, 33, 45);
            blank_cells(12, 33, 45);
            const std::string coords_prompt = "Dipole #" + std::to_string(i) + ": coords (cm)   x= ";
            const std::vector<number_prompt> prompts = {
                {11, 33, coords_prompt, &d.x_cm, number_mode::show_always},
                {11, 70, "y= ", &d.y_cm, number_mode::show_always},
                {12, 44, "feed voltage Re= ", &d.feed_v.re, number_mode::show_always},
                {12, 69, "Im= ", &d.feed_v.im, number_mode::show_always},
            };
            if (!enter_number_prompts(prompts)) return false;
            if (array_dipole_status(i, d).ok()) break;
            show_input_error();
        }
    }
    // Converted a second time because the first conversion was made before the coordinates and
    // feed voltages were typed. Without it the solver would work on the old table.
    s.in = finite_array_from_typed(s.typed);
    return true;
}

// Solves s.in, prints the input impedances and then fills s.patterns. Call it after ask_data has
// returned true, as s.in is not checked again here.
void solve_and_show(array_state& s) {
    draw_panel(15, 32, 46, 8, "Dipole Input Impedances (\xEA)", 2);
    const int nd = s.in.dipoles;
    auto progress = [](int step) { show_progress(18, 5, step); };
    display_fill_box(2, 16, 29, 24.5f, light_grey);
    show_progress(18, 5, -1);
    const finite_array_solution sol = solve_finite_array(s.in, progress);
    // Depends on the lines being present and not on the status, so a matrix that was filled is
    // dumped even if its solution failed.
    if (!sol.matrix_lines.empty()) dump_impedance_matrix(sol.matrix_lines);
    display_color(white);
    for (int row = 18; row <= 23; ++row)
        blank_cells(static_cast<float>(row), 33, 45);
    if (sol.status.ok()) {
        // Two columns of six rows hold the maximum of 12: dipoles 1 to 6 go to rows 18 to 23 at
        // column 33, and 7 to 12 to the same rows at column 57. Dipole 7 gives 7 + 11 = 18.
        for (int i = 1; i <= nd; ++i) {
            const complex_d z = sol.input_ohm[static_cast<size_t>(i)];
            if (i <= 6)
                print_using(static_cast<float>(i + 17), 33, "Zin(#)=####.# #####.#", {i, z.re, z.im});
            else
                print_using(static_cast<float>(i + 11), 57, "Zin(##)=####.# #####.#", {i, z.re, z.im});
        }
    } else {
        print_unsolvable(18, 33);
    }

    // The patterns are a second stage reporting through the same callback, so the area is cleared
    // and the progress display started afresh.
    display_fill_box(2, 17, 29, 24.5f, light_grey);
    show_progress(18, 5, -1);
    // Also called when the solve failed, so that s.patterns never keeps the previous array's
    // result under the new data.
    s.patterns = finite_array_patterns(sol, progress);
    show_progress(18, 5, 11);
    show_progress(18, 5, 11);
}

pattern plane_pattern(const array_patterns& p, const std::vector<float>& levels, const char* title) {
    pattern out = make_pattern(array_pattern_points, title);
    out.angles_deg = p.angles_deg;
    out.levels_db = levels;
    return out;
}

// False after Esc at an option: the menu comes back on Plot Patterns.
bool plot_patterns(array_state& s) {
    display_fill_box(2, 16, 29, 24.5f, light_grey);
    draw_panel(18, 2, 25, 5, "Plot Options", 2);
    if (escaped(enter_text(21, 4, "Plot type (P/R): ", s.plot_type, text_mode::one_letter))) return false;
    // Local, so each plot starts again from 40 dB, while the plot type is kept in the state.
    float range_db = 40;
    if (!enter_plot_range(22, 4, range_db, 25)) return false;
    const pattern e = plane_pattern(s.patterns, s.patterns.e_db, "E-plane");
    const pattern h = plane_pattern(s.patterns, s.patterns.h_db, "H-plane");
    show_pattern_plot(s.plot_type, e, h, 2, range_db);
    return true;
}

void file_patterns(array_state& s) {
    display_fill_box(2, 16, 29, 24.5f, light_grey);
    draw_panel(18, 2, 25, 5, "File Options", 2);
    std::string plane = "E";
    if (escaped(enter_text(21, 4, "Write pattern (E/H):", plane, text_mode::one_letter))) return;
    // The suggested name follows the plane and replaces a name typed on an earlier visit.
    if (plane == "E") s.file_name = "EPAT.DAT";
    if (plane == "H") s.file_name = "HPAT.DAT";
    if (escaped(enter_text(22, 4, "Filename? ", s.file_name, text_mode::free_text))) return;
    std::vector<std::string> lines;
    if (plane == "E") lines = pattern_file_lines(s.patterns.angles_deg, s.patterns.e_db, array_pattern_points);
    if (plane == "H") lines = pattern_file_lines(s.patterns.angles_deg, s.patterns.h_db, array_pattern_points);
    if (!file_write_lines(s.file_name, lines)) show_write_error(s.file_name);
}

}  // namespace

// Data entry and a first solution come before the menu, so its actions have a result to work on.
// Esc during data entry ends the analysis, in the first round or a later one.
void run_finite_dipole_array() {
    array_state s;
    draw_array_screen();
    if (!ask_data(s)) return;
    solve_and_show(s);
    // An index into items, where 0 is the heading: 1 enters data, 2 plots and 3 files. A selection
    // of 0 after the menu means leave.
    int selection = 2;
    const std::vector<std::string> items = {"      Select Action", "    Enter Data", "    Plot Patterns",
                                            "    File Patterns"};
    for (;;) {
        use_text_window();
        draw_menu_box(17, 2, 3, 25, items, light_magenta);
        select_menu_item(17, 2, 3, 25, selection);
        if (selection == 0) return;
        if (selection == 1) {
            // Asked over the last results, which stay until the new solution replaces them.
            if (!ask_data(s)) return;
            solve_and_show(s);
            selection = 2;
        } else if (!s.patterns.status.ok()) {
            show_input_error();  // nothing was solved, so there is no pattern to show or write
        } else if (selection == 2) {
            // A finished plot moves the choice on to File Patterns; after Esc it stays at 2.
            if (plot_patterns(s)) selection = 3;
        } else {
            file_patterns(s);
        }
    }
}

}  // namespace miran::wire
