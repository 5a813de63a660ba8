// The line and waveguide calculator: one screen for the six menu items.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/lines_analyses.h"
#include "lines/lines_catalog.h"
#include "lines/surface_wave.h"
#include "platform/display.h"
#include "platform/fontb.h"
#include "screen/screen.h"

namespace miran::lines {

using numeric::catalog_default;
using numeric::catalog_default_choice;
using numeric::number_with_sign_space;
using numeric::outcome;
using platform::cyan;
using platform::display_box;
using platform::display_circle;
using platform::display_color;
using platform::display_fill_box;
using platform::display_fill_circle;
using platform::display_line;
using platform::display_paint_tile;
using platform::light_magenta;
using platform::red;
using platform::white;
using screen::blank_cells;
using screen::choose_menu_item;
using screen::draw_centred_title_box;
using screen::draw_panel;
using screen::draw_picture_box;
using screen::draw_title_box;
using screen::enter_number;
using screen::enter_text;
using screen::entry_status;
using screen::number_mode;
using screen::print_at;
using screen::print_line;
using screen::print_using;
using screen::scroll_until_esc;
using screen::set_menu_window;
using screen::show_input_error;
using screen::show_progress;
using screen::text_mode;
using screen::wait_for_esc;

namespace {

const std::vector<uint8_t> hatch_tile = {252, 255, 252, 252, 243, 255, 243, 243, 207, 255, 207, 207, 63, 255, 63, 63};
const std::string omega = "\xEA";
const std::string beta_sign = "\xE1";
// Left text column shared by the prompts, the results and the blanking, so blank_cells clears
// exactly where the text was written. A width of 43 from here reaches column 76, panel_cells
// reaches column 78.
constexpr float col = 34;
constexpr int panel_cells = 45;  // columns 34 to 78, inside the panel's outline

// Everything typed stays here while the user stays in the calculator.
struct tlawg_inputs {
    // Fields are shared between calculators: w_cm serves microstrip and stripline, z0_ohm both
    // designs, and f_ghz the full-wave, waveguide and surface-wave screens. The loss dialog keeps
    // its own frequency in loss_f_ghz and leaves f_ghz alone.
    float eps_r = 0, h_cm = 0, w_cm = 0, f_ghz = 0, z0_ohm = 0;
    float b_cm = 0, t_cm = 0;          // stripline spacing and thickness
    float inner_cm = 0, outer_cm = 0;  // coaxial radii
    float diameter_cm = 0, separation_cm = 0;
    float wg_width_cm = 0, wg_height_cm = 0;
    float slab_cm = 0;
    float loss_f_ghz = 0, tan_delta = 0, sigma = 0;
    // Counts from 1 and is handed back to the menu as its current item. Microstrip has three items
    // and stripline two; one run of tlawg serves a single calculator, so a 3 from microstrip does
    // not reach the stripline menu.
    int method = 1;     // analysis-or-design item
    // Index into conductor_table() as well as the menu item, since entry 0 of that table is used
    // as the menu's heading.
    int conductor = 1;  // conductor menu item
};

// What the calculator starts with: the defaults of the line catalog's descriptions.
tlawg_inputs start_values() {
    // Looks a default up by the analysis and input names of the catalog, so the strings below have
    // to match the names used there. A field shared by several calculators gets a single default:
    // stripline, for example, starts with microstrip's eps_r and width.
    const auto d = [](const char* analysis, const char* input) {
        return catalog_default(lines_catalog(), analysis, input);
    };
    tlawg_inputs in;
    in.eps_r = d("microstrip", "eps_r");
    in.h_cm = d("microstrip", "height_cm");
    in.w_cm = d("microstrip", "width_cm");
    in.f_ghz = d("microstrip-full-wave", "freq_ghz");
    in.z0_ohm = d("microstrip-design", "z0_ohm");
    in.b_cm = d("stripline", "spacing_cm");
    in.t_cm = d("stripline", "thickness_cm");
    in.inner_cm = d("coaxial-line", "inner_radius_cm");
    in.outer_cm = d("coaxial-line", "outer_radius_cm");
    in.diameter_cm = d("two-wire-line", "diameter_cm");
    in.separation_cm = d("two-wire-line", "separation_cm");
    in.wg_width_cm = d("waveguide", "width_cm");
    in.wg_height_cm = d("waveguide", "height_cm");
    in.slab_cm = d("surface-wave", "thickness_cm");
    in.loss_f_ghz = d("microstrip", "freq_ghz");
    in.tan_delta = d("microstrip", "tan_delta");
    in.sigma = d("microstrip", "conductivity_s_per_m");
    in.conductor = catalog_default_choice(lines_catalog(), "microstrip", "conductor");
    return in;
}

// done: wait for Esc and start over; restart: start over at once (Esc already read); leave: to the main menu.
enum class next_step { done, restart, leave };

// Draws the cross-section of the chosen line inside the picture box, so draw_frame calls it after
// that box. In each sketch the outline is closed before the hatch is painted, and the paint call
// names the outline's colour and starts from a point inside it.
void draw_sketch(int choice) {
    const float cx = 1.83f, cy = 5.2f;
    auto substrate = [] {
        display_box(0.63f, 5.0f, 3.03f, 5.4f, cyan);
        display_paint_tile(1.83f, 5.2f, hatch_tile, cyan);
    };
    switch (choice) {
        case 1:
        case 6:
            substrate();
            // The conductors go on after the hatch. In the stripline sketch the centre strip
            // covers 1.63 to 2.03 by 5.19 to 5.21, which contains the hatch's starting point
            // (1.83, 5.2), so drawing the strip first would put that point on red.
            display_fill_box(0.63f, 5.0f, 3.03f, 5.02f, red);
            // The strip on top belongs to microstrip alone; the surface-wave slab is the same
            // grounded substrate left bare.
            if (choice == 1) display_fill_box(1.63f, 5.4f, 2.03f, 5.42f, red);
            break;
        case 2:
            substrate();
            display_fill_box(0.63f, 5.0f, 3.03f, 5.02f, red);
            display_fill_box(0.63f, 5.38f, 3.03f, 5.4f, red);
            display_fill_box(1.63f, 5.19f, 2.03f, 5.21f, red);
            break;
        case 3:
            display_circle(cx, cy, 1.0f, red);
            display_circle(cx, cy, 1.02f, red);
            display_fill_circle(cx, cy, 0.3f, red);
            // The hatch starts off centre because the centre lies in the filled inner conductor:
            // 0.5 falls between its radius 0.3 and the outer conductor's 1.0.
            display_paint_tile(cx + 0.5f, cy, hatch_tile, red);
            break;
        case 4:
            display_fill_circle(cx - 0.5f, cy, 0.2f, red);
            display_fill_circle(cx + 0.5f, cy, 0.2f, red);
            display_circle(cx, cy, 1.4f, red, 0, 0, 0.6f);
            // The wires reach from 0.3 to 0.7 on either side of the centre, so the centre itself
            // is free for the hatch to start from.
            display_paint_tile(cx, cy, hatch_tile, red);
            break;
        case 5:
            display_box(cx - 1.2f, cy - 0.6f, cx + 1.2f, cy + 0.6f, red);
            display_box(cx - 1.19f, cy - 0.58f, cx + 1.19f, cy + 0.58f, red);
            display_paint_tile(cx, cy, hatch_tile, red);
            break;
        default: break;
    }
}

// Redraws the whole screen and is called at the start of each pass of tlawg's loop, before any
// prompt. The menu window and the panel are set up last, and the dialogs then write into that
// panel.
void draw_frame(int choice, const std::string& title) {
    if (choice == 5)
        draw_title_box(title, 0.15f, 3.5f, 6.7f, 0.24f);
    else
        draw_centred_title_box(title, 0.15f, 3.5f, 6.7f);
    draw_picture_box(0.15f, 3.6f, 3.5f, 6.7f);
    display_color(white);
    print_at(25, 1,
             std::string("           Use ") + '\x18' + '\x19' + " and Enter for menus;         " +
                 " Esc to backup or quit           ");
    draw_sketch(choice);
    set_menu_window();
    draw_panel(2, 32, 46, 19, " ", 1);
    display_color(white);
}

// A menu over the screen, put back after; 0 after Esc.
int choose(float top, float left, int width, const std::vector<std::string>& items, int current) {
    // The first string is the menu's heading, not a choice, hence the count of size - 1. The
    // number returned is therefore also the index of the chosen string in items.
    return choose_menu_item(top, left, int(items.size()) - 1, width, items, light_magenta, current);
}

// false after Esc.
bool ask(float row, const std::string& prompt, float& value, number_mode mode = number_mode::show_unless_zero) {
    display_color(white);
    // The value goes in by reference to a field of tlawg_inputs, so an entry that a later check
    // refuses is still there when the prompt comes back. Whatever status is not an escape counts
    // as an answer.
    return enter_number(row, col, prompt, value, mode) != entry_status::escaped;
}

// Clears the prompt rows after a refused set of inputs. The screens put their input prompts in
// rows 3 to 6 and their results from row 7 down; a screen with a prompt further down would need
// this range widened.
void refuse_inputs() {
    show_input_error();
    display_color(white);
    for (int row = 3; row <= 6; ++row)
        blank_cells(float(row), col, 43);
}

// Asks a calculation's inputs until they pass its tests; false after Esc.
template <class Ask, class Valid>
bool ask_until_valid(Ask ask_all, Valid valid) {
    // There is no limit on attempts: the loop ends with accepted inputs or with Esc. Callers chain
    // their prompts with &&, so Esc at one prompt skips the rest. In most screens valid also does
    // the calculation and leaves the result in the caller's variable, ready for use once this
    // returns true.
    for (;;) {
        if (!ask_all()) return false;
        if (valid()) return true;
        refuse_inputs();
    }
}

const std::string prompt_eps_r = "Enter the dielectric constant: ";
const std::string prompt_h = "Enter the substrate thickness (cm): ";
const std::string prompt_f = "Enter the frequency (GHz): ";
// Uses omega while it is being initialised, so omega must stay defined above it: strings at
// namespace scope in one source file are initialised in the order of their definitions.
const std::string prompt_z0 = "Enter characteristic impedance (" + omega + "): ";
const std::string prompt_conductivity = "Enter the conductivity (mhos/m): ";

// What the attenuation dialog hands back: the loss inputs for the attenuation function and the
// first of the three rows for its results. It is filled in only when the dialog ends with wanted =
// true.
struct loss_answer {
    loss_inputs loss;
    int result_row = 0;  // R + 3
};

// The attenuation question, frequency, loss tangent and conductor. Returns leave after Esc,
// done with wanted = false when the answer is not Y.
next_step attenuation_dialog(int row, bool ask_frequency, tlawg_inputs& in, bool& wanted, loss_answer& out) {
    // Cleared first, so that Esc or a refusal further down leaves the caller with no calculation
    // to do.
    wanted = false;
    std::string answer = "N";
    display_color(white);
    const entry_status status =
        enter_text(float(row), col, "Calculate attenuation (Y/N)? ", answer, text_mode::one_letter);
    if (status == entry_status::escaped) return next_step::leave;
    if (answer != "Y") return next_step::done;
    // The next prompt is written over the question in the same row. The question's last mark
    // stands in column 61 and the answer in column 63, while the frequency prompt ends at column
    // 60, so without this the end of the question would stay visible.
    blank_cells(float(row), 58, 10);
    // Used as it stands by the waveguide, whose frequency was already typed with its dimensions;
    // the other lines replace it with the answer below.
    float f_ghz = in.f_ghz;
    if (ask_frequency) {
        for (;;) {
            if (!ask(float(row), prompt_f, in.loss_f_ghz)) return next_step::leave;
            // Checked on its own, so that a bad frequency is asked again by itself and not
            // together with the rest of the dialog.
            if (check_loss_frequency(in.loss_f_ghz).ok()) break;
            show_input_error();
            blank_cells(float(row), col, 43);
        }
        f_ghz = in.loss_f_ghz;
        // The frequency took a row of its own, so what follows moves down by one. row is the
        // function's own copy; the caller's base row does not change.
        ++row;
    }
    if (!ask(float(row), "Enter the dielectric loss tangent: ", in.tan_delta)) return next_step::leave;
    const std::vector<conductor>& table = conductor_table();
    std::vector<std::string> items;
    for (const conductor& c : table)
        items.push_back(c.name);
    // Entry 0 of the table supplies the heading, which makes the menu's answer a direct index into
    // the table, with 0 left free to mean Esc.
    const int sel = choose(10, 25, 25, items, in.conductor);
    if (sel == 0) return next_step::leave;
    // Stored after the test for Esc, so leaving the menu does not overwrite the remembered
    // conductor.
    in.conductor = sel;
    float sigma = table[size_t(sel)].conductivity_s_per_m;
    // Item 6 is the conductor whose conductivity is typed by hand. The number is tied to the order
    // of conductor_table(), so inserting or moving an entry there means changing it here.
    if (sel == 6) {
        for (;;) {
            // Starts again from the last accepted value at each attempt. The typed number goes to
            // the local sigma and reaches in.sigma after the check, so a refused one is not
            // remembered.
            sigma = in.sigma;
            if (!ask(float(row + 1), prompt_conductivity, sigma, number_mode::start_empty)) return next_step::leave;
            if (check_conductivity(sigma).ok()) break;
            show_input_error();
            blank_cells(float(row + 1), col, 43);
        }
        in.sigma = sigma;
    }
    display_color(white);
    // A typed form longer than the exponent form would leave its tail standing after it; the
    // panel's outline in column 79 stays.
    blank_cells(float(row + 1), col, panel_cells);
    // Shows the conductivity for a conductor picked from the table too, where nothing was asked in
    // this row; for a typed value it replaces the entry with the exponent form.
    print_using(float(row + 1), col, prompt_conductivity + "#.###^^^^", {sigma});
    out.loss = {f_ghz, in.tan_delta, sigma};
    // Leaves one empty row below the conductivity. With a base row of 10 and the frequency asked,
    // row is 11 here, the conductivity stands in row 12 and the results in rows 14 to 16. For the
    // waveguide, base 15 without the frequency, the results take rows 18 to 20.
    out.result_row = row + 3;
    wanted = true;
    return next_step::done;
}

// Writes three consecutive rows from the given one. The engines return dB/m and losses_per_cm
// converts; its roughness factor is left at the default of 1, so the conductor loss is printed
// without any increase for roughness.
void print_attenuation(int row, const attenuation_db_per_m& a) {
    display_color(white);
    const losses_db_per_cm l = losses_per_cm(a);
    print_using(float(row), col, "Atten. due to conductor =##.#### dB/cm", {l.conductor});
    print_using(float(row + 1), col, "Atten. due to dielectric=##.#### dB/cm", {l.dielectric});
    print_using(float(row + 2), col, "Total attenuation       =##.#### dB/cm", {l.total});
}

// Refused losses: the dialog is asked again from its question.
void refuse_losses(int base_row) {
    // The caller has to loop back to the dialog after this: the function reports the error and
    // clears the rows, but asks nothing itself.
    show_input_error();
    display_color(white);
    // Seven rows cover the dialog at its longest. From base row 10 the frequency is in row 10, the
    // loss tangent in 11, the conductivity in 12 and the last result row is 16, which is base_row
    // + 6.
    for (int row = base_row; row <= base_row + 6; ++row)
        blank_cells(float(row), col, panel_cells);
}

// Closed-form lines share the dialog and the three result lines.
template <class Loss>
next_step finish_with_losses(int base_row, bool ask_frequency, tlawg_inputs& in, Loss loss) {
    // loss turns the dialog's answers into an attenuation. If it is refused, the whole dialog
    // starts again from the Y/N question with the earlier answers still in in. A declined question
    // returns done, so tlawg still waits for Esc and the line's results stay readable.
    for (;;) {
        bool wanted = false;
        loss_answer la;
        if (attenuation_dialog(base_row, ask_frequency, in, wanted, la) == next_step::leave) return next_step::leave;
        if (!wanted) return next_step::done;
        const attenuation_db_per_m a = loss(la);
        if (a.status.ok()) {
            print_attenuation(la.result_row, a);
            return next_step::done;
        }
        refuse_losses(base_row);
    }
}

// Serves both the closed-form and the full-wave analysis. The outer loop repeats only when a
// full-wave run fails after its inputs passed the check; the closed-form path returns on its first
// pass.
next_step microstrip_analysis_screen(tlawg_inputs& in, bool full) {
    for (;;) {
        microstrip_line line;
        const bool ok = ask_until_valid(
            [&] {
                return ask(3, prompt_eps_r, in.eps_r) && ask(4, prompt_h, in.h_cm) &&
                       ask(5, "Enter the line width (cm): ", in.w_cm) && (!full || ask(6, prompt_f, in.f_ghz));
            },
            [&] {
                // The full-wave inputs are merely checked here and the solver runs after the
                // prompts are finished. The closed form is calculated on the spot, and its status
                // serves as the check.
                if (full) return check_microstrip_full_wave_cm(in.h_cm, in.w_cm, in.eps_r, in.f_ghz).ok();
                line = microstrip_analysis_cm(in.eps_r, in.h_cm, in.w_cm);
                return line.status.ok();
            });
        if (!ok) return next_step::leave;
        if (!full) {
            print_using(7, col, "The effective dielectric constant is ##.##", {line.eps_eff});
            print_using(8, col, "The characteristic impedance is ###.# !", {line.z0_ohm, omega});
            // The lambda refers to line and in without copying them; both outlive the call,
            // because finish_with_losses has finished with it when it returns.
            return finish_with_losses(
                10, true, in, [&](const loss_answer& la) { return microstrip_attenuation(line, in.eps_r, la.loss); });
        }
        // The progress display is called with -1 before the run, with the solver's step during it
        // and with 11 afterwards. The last call comes before the status is examined, so a failed
        // run gets it as well.
        show_progress(18, 5, -1);
        // eps_r is taken by non-const reference, so whatever value the solver leaves in it stays
        // in in.eps_r and is what the next prompt starts from.
        const full_wave_result r = microstrip_full_wave_cm(
            in.h_cm, in.w_cm, in.eps_r, in.f_ghz,
            [](int step, float x, float f) {
                show_progress(18, 5, step);
                print_using(17, col, "(eef=##.####, function=###.###^^^^)", {x, f});
            },
            // Under the evaluation line, where it cannot run past the last column.
            [](const std::string& message) { print_at(18, col, message); });
        show_progress(18, 5, 11);
        display_color(white);
        if (!r.status.ok()) {
            // Besides the prompt rows, the evaluation line in row 17 and the solver's message in
            // row 18 have to go before the inputs are asked again. After a successful run they are
            // left on the screen.
            refuse_inputs();
            blank_cells(17, col, 43);
            blank_cells(18, col, 43);
            continue;
        }
        print_using(8, col, "The effective dielectric constant is ##.##", {r.eps_eff});
        print_using(9, col, "The characteristic impedance is ###.# !", {r.z0_ohm, omega});
        return next_step::done;
    }
}

next_step microstrip(tlawg_inputs& in) {
    const int m = choose(16, 2, 25,
                         {"  Analysis  or  Design", " Approximate Analysis (Zo)", " Design                  (find w)",
                          " Full-wave Analysis      (Zo)"},
                         in.method);
    if (m == 0) return next_step::leave;
    in.method = m;
    // Items 1 and 3 are analyses that differ in the full flag; item 2, the design, continues
    // below.
    if (m == 1 || m == 3) return microstrip_analysis_screen(in, m == 3);
    microstrip_line line;
    const bool ok = ask_until_valid(
        [&] {
            return ask(3, prompt_eps_r, in.eps_r) && ask(4, prompt_h, in.h_cm) &&
                   ask(5, prompt_z0, in.z0_ohm, number_mode::start_empty);
        },
        [&] {
            // The designed line is kept whole, not just its width, because the attenuation below
            // is calculated from it in the same way as for an analysed line.
            line = microstrip_design_cm(in.eps_r, in.h_cm, in.z0_ohm);
            return line.status.ok();
        });
    if (!ok) return next_step::leave;
    print_using(7, col, "Effective dielectric constant= ##.##", {line.eps_eff});
    print_using(8, col, "The line width is ##.##### cm", {width_cm_of(line.width_m)});
    return finish_with_losses(10, true, in,
                              [&](const loss_answer& la) { return microstrip_attenuation(line, in.eps_r, la.loss); });
}

// Analysis and design both fill the same line variable and print in rows 8 and 9, so the loss
// dialog at the end does not need to know which of them ran, apart from its starting row.
next_step stripline_screen(tlawg_inputs& in) {
    const int m =
        choose(17, 2, 25, {"  Analysis  or  Design", " Analysis   (find Zo)", " Design      (find w)"}, in.method);
    if (m == 0) return next_step::leave;
    in.method = m;
    const std::string prompt_b = "Enter the ground plane spacing (cm): ";
    stripline line;
    if (m == 1) {
        const bool ok = ask_until_valid(
            [&] {
                return ask(3, prompt_eps_r, in.eps_r) && ask(4, prompt_b, in.b_cm) &&
                       ask(5, "Enter the conductor width (cm): ", in.w_cm) &&
                       ask(6, "Enter the conductor thickness (cm): ", in.t_cm);
            },
            [&] {
                line = stripline_analysis_cm(in.eps_r, in.b_cm, in.w_cm, in.t_cm);
                return line.status.ok();
            });
        if (!ok) return next_step::leave;
        print_using(8, col, "The characteristic impedance is ###.# !", {line.z0_ohm, omega});
        print_using(9, col, "Higher order mode cutoff at ###.# GHz", {line.cutoff_ghz});
    } else {
        const bool ok = ask_until_valid(
            [&] {
                return ask(3, prompt_eps_r, in.eps_r) && ask(4, prompt_b, in.b_cm) &&
                       ask(5, "Enter the strip thickness (cm): ", in.t_cm) && ask(6, prompt_z0, in.z0_ohm);
            },
            [&] {
                line = stripline_design_cm(in.eps_r, in.b_cm, in.t_cm, in.z0_ohm);
                return line.status.ok();
            });
        if (!ok) return next_step::leave;
        print_using(8, col, "The line width is ##.#### cm", {width_cm_of(line.width_m)});
        print_using(9, col, "Higher order mode cutoff at ###.# GHz", {line.cutoff_ghz});
    }
    // With the frequency asked, the loss results land in rows 15 to 17 after an analysis and in
    // rows 14 to 16 after a design.
    return finish_with_losses(m == 1 ? 11 : 10, true, in,
                              [&](const loss_answer& la) { return stripline_attenuation(line, in.eps_r, la.loss); });
}

next_step coaxial_screen(tlawg_inputs& in) {
    two_conductor_line line;
    const bool ok = ask_until_valid(
        [&] {
            return ask(3, prompt_eps_r, in.eps_r) && ask(4, "Enter the inner radius (cm): ", in.inner_cm) &&
                   ask(5, "Enter the outer radius (cm): ", in.outer_cm);
        },
        [&] {
            line = coaxial_line_cm(in.eps_r, in.inner_cm, in.outer_cm);
            return line.status.ok();
        });
    if (!ok) return next_step::leave;
    print_using(7, col, "The characteristic impedance is ###.# !", {line.z0_ohm, omega});
    print_using(8, col, "Higher order mode cutoff at ###.# GHz", {line.cutoff_ghz});
    return finish_with_losses(10, true, in, [&](const loss_answer& la) {
        // Takes the dimensions again together with the impedance calculated from them, so the two
        // must belong together. They do: the loss dialog changes only the loss frequency, loss
        // tangent, conductor and conductivity in in.
        return coaxial_attenuation_cm(in.eps_r, in.inner_cm, in.outer_cm, line.z0_ohm, la.loss);
    });
}

next_step two_wire_screen(tlawg_inputs& in) {
    two_conductor_line line;
    const bool ok = ask_until_valid(
        [&] {
            return ask(3, prompt_eps_r, in.eps_r) && ask(4, "Enter the conductor diameter (cm): ", in.diameter_cm) &&
                   ask(5, "Enter the conductor separation (cm): ", in.separation_cm);
        },
        [&] {
            line = two_wire_line_cm(in.eps_r, in.diameter_cm, in.separation_cm);
            return line.status.ok();
        });
    if (!ok) return next_step::leave;
    print_using(7, col, "The characteristic impedance is ###.# !", {line.z0_ohm, omega});
    // There is a single result row here, so the dialog starts at row 9, one higher than for the
    // coaxial line.
    return finish_with_losses(9, true, in, [&](const loss_answer& la) {
        return two_wire_attenuation_cm(in.eps_r, in.diameter_cm, in.separation_cm, line.z0_ohm, la.loss);
    });
}

next_step waveguide_screen(tlawg_inputs& in) {
    waveguide_table table;
    const bool ok = ask_until_valid(
        [&] {
            return ask(3, "Enter the waveguide width (cm): ", in.wg_width_cm) &&
                   ask(4, "Enter the waveguide height (cm): ", in.wg_height_cm) && ask(5, prompt_eps_r, in.eps_r) &&
                   ask(6, prompt_f, in.f_ghz);
        },
        [&] {
            table = waveguide_modes_cm(in.wg_width_cm, in.wg_height_cm, in.eps_r, in.f_ghz);
            return table.status.ok();
        });
    if (!ok) return next_step::leave;
    print_at(8, col, "Mode    fc (GHz)    " + beta_sign + " (rad/m)");
    display_line(33.4f, 8.9f, 63.9f, 8.9f, white);
    // The dialog below starts in row 15, which leaves rows 9 to 14 for the table: six modes. A
    // longer table would run into the dialog.
    int row = 9;
    for (const waveguide_mode& md : table.modes) {
        // A mode that does not propagate gets the word cut-off in place of its phase constant, so
        // beta_rad_per_m is read for propagating modes alone.
        if (md.propagates)
            print_using(float(row), col, "# , #   ###.###      ####.##",
                        {md.m, md.n, md.cutoff_ghz, md.beta_rad_per_m});
        else
            print_using(float(row), col, "# , #   ###.###      cut-off", {md.m, md.n, md.cutoff_ghz});
        ++row;
    }
    attenuation_db_per_m w;
    loss_answer la;
    // Does not use finish_with_losses because an unsolvable status is an answer here and not a
    // refusal: it ends the loop and is printed as below cut-off. Other failures clear the dialog
    // and ask again.
    for (;;) {
        bool wanted = false;
        if (attenuation_dialog(15, false, in, wanted, la) == next_step::leave) return next_step::leave;
        if (!wanted) return next_step::done;
        w = waveguide_te10_attenuation_cm(in.wg_width_cm, in.wg_height_cm, in.eps_r, la.loss);
        if (w.status.ok() || w.status.kind == outcome::unsolvable) break;
        refuse_losses(15);
    }
    // At or below the TE10 cut-off the guide carries nothing to attenuate.
    if (!w.status.ok()) {
        display_color(white);
        print_at(float(la.result_row), col, "Atten. due to conductor = below cut-off");
        print_at(float(la.result_row + 1), col, "Atten. due to dielectric= below cut-off");
        print_at(float(la.result_row + 2), col, "Total attenuation       = below cut-off");
    } else {
        print_attenuation(la.result_row, w);
    }
    return next_step::done;
}

// As many digit positions as the mode count has.
std::string digit_field(int count) { return std::string(std::to_string(count).size(), '#'); }

// The mode list from row 8: as many as fit above the panel's lower edge, the rest by scrolling.
void show_modes(const surface_wave_modes& m, int first) {
    // Up to 14 modes fill rows 8 to 21. A longer list gives up row 21 to the scroll line and shows
    // 13 modes in rows 8 to 20.
    const int rows = m.count <= 14 ? 14 : 13;
    display_color(white);
    for (int k = 0; k < rows && first + k <= m.count; ++k) {
        // Mode numbers count from 1, as do the arrays in surface_wave_modes, whose element 0 is
        // unused.
        const int i = first + k;
        // Scrolling calls this again over the previous list, so each row is cleared before it is
        // rewritten.
        blank_cells(float(8 + k), col, 43);
        print_using(float(8 + k), col, "& mode:  !/ko=##.######",
                    {m.is_te[size_t(i)] ? "TE" : "TM", beta_sign, m.beta_over_k0[size_t(i)]});
    }
    if (m.count > 14) {
        blank_cells(21, col, 43);
        const std::string n = digit_field(std::max(m.count, 10));
        print_using(21, col, "Modes " + n + " to " + n + " of " + n + ";  & to scroll",
                    {first, std::min(first + rows - 1, m.count), m.count, std::string("\x18\x19")});
    }
}

next_step surface_screen(tlawg_inputs& in) {
    surface_wave_modes m;
    const bool ok = ask_until_valid(
        [&] { return ask(3, prompt_eps_r, in.eps_r) && ask(4, prompt_h, in.slab_cm) && ask(5, prompt_f, in.f_ghz); },
        [&] {
            // The check is the full mode search, so m already holds the list when the prompts end.
            // Solver messages go to the text cursor.
            m = surface_wave_modes_cm(in.eps_r, in.slab_cm, in.f_ghz,
                                      [](const std::string& message) { print_line(message); });
            return m.status.ok();
        });
    if (!ok) return next_step::leave;
    display_color(white);
    if (m.count == 1)
        print_at(7, col, "There is 1 surface wave mode:");
    else
        print_using(7, col, "There are " + digit_field(m.count) + " surface wave modes", {m.count});
    // Mode 1 is the highest-order one and the last is TM0, so in a long list TM0 comes into view
    // after scrolling to the end.
    int first = 1;
    show_modes(m, first);
    if (m.count <= 14) return next_step::done;
    // A long list scrolls with the arrows until Esc.
    scroll_until_esc(first, 1, m.count - 12, [&m](int f) { show_modes(m, f); });
    // scroll_until_esc has already taken the Esc; returning done would make the user press it a
    // second time.
    return next_step::restart;
}

}  // namespace

// Runs one calculator until the user leaves it. Each pass redraws the frame and hands control to
// the screen for choice, whose answer decides what follows: leave returns to the caller, done
// waits for Esc and starts over, restart starts over at once. So Esc at a prompt or menu leaves,
// while Esc after the results brings the prompts back.
void tlawg(int& choice, std::string& item_text) {
    // Created once, outside the loop, so typed values survive from pass to pass; they are gone
    // when the function returns and the next call starts from the catalog's defaults.
    tlawg_inputs in = start_values();
    for (;;) {
        draw_frame(choice, item_text);
        next_step o = next_step::leave;
        switch (choice) {
            case 1: o = microstrip(in); break;
            case 2: o = stripline_screen(in); break;
            case 3: o = coaxial_screen(in); break;
            case 4: o = two_wire_screen(in); break;
            case 5: o = waveguide_screen(in); break;
            case 6: o = surface_screen(in); break;
            default:
                // A choice outside 1 to 6 has no sketch and no screen. The message is held until
                // Esc, and then the function returns instead of looping on the same choice.
                print_at(3, col, "Error in tlawg: choice=" + number_with_sign_space(float(choice)));
                wait_for_esc();
                return;
        }
        if (o == next_step::leave) return;
        if (o == next_step::done) wait_for_esc();
    }
}

}  // namespace miran::lines
