// "Linear Array Pattern" and "Planar Array Pattern": one driver, two layouts.
#include <cmath>
#include <string>
#include <vector>

#include "arrays/array_screens.h"
#include "arrays/array_settings.h"
#include "arrays/arrays_analyses.h"
#include "numeric/format.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"

namespace miran::arrays {

using files::file_find;
using files::file_lookup_name;
using files::file_read_all;
using files::file_read_head;
using files::name_match;
using numeric::general_number;
using platform::blue;
using platform::display_color;
using platform::display_fill_circle;
using platform::display_get;
using platform::display_image;
using platform::display_line;
using platform::display_put;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::light_blue;
using platform::light_magenta;
using platform::put_mode;
using platform::red;
using platform::white;
using plot::enter_plot_range;
using plot::make_pattern;
using plot::pattern;
using plot::pattern_file_lines;
using plot::show_pattern_plot;
using screen::blank_cells;
using screen::choose_menu_item;
using screen::draw_menu_box;
using screen::draw_panel;
using screen::enter_number;
using screen::enter_number_prompts;
using screen::enter_text;
using screen::entry_status;
using screen::number_mode;
using screen::number_prompt;
using screen::print_at;
using screen::print_using;
using screen::select_menu_item;
using screen::show_input_error;
using screen::show_read_error;
using screen::show_several_files;
using screen::text_mode;

namespace {
// Wipes a row of the specification panel from column 33 on, so that a short value leaves no tail
// of a longer one.
const std::string blank46(46, ' ');

struct array_state {
    array_settings settings;  // what larray.ini / parray.ini keep
    array_entries& e = settings.entries;
    // Kept for the run only.
    std::string plot_theta = "Y";
    std::string plot_phi = "Y";
    // The planar screen carries the last range from one plot to the next; the linear screen puts
    // it back to 40 before each plot.
    float plot_range_db = 40;
    explicit array_state(bool planar) : settings(default_array_settings(planar)) {}
    // e refers to the entries inside this same object. A copy would keep referring to the entries
    // of its source, so copying is ruled out.
    array_state(const array_state&) = delete;
};

// The pattern on hand together with the preparation that produced it.
struct computed_state {
    // Set by the first successful compute and not cleared afterwards. When a later compute is
    // refused, the earlier pattern stays on hand, possibly older than the entries on the panel;
    // plots, files and tables therefore take their numbers from this struct and not from the
    // entries.
    bool valid = false;
    prepared_array prepared;
    pattern_cut cut;
};

// The file's two or three lines fit here many times over; of a longer file
// only its head is read.
constexpr size_t settings_read_bytes = 16 * 1024;

// Several files matching the name are only reported, and loading goes on. When nothing can be
// read, the parser gets an empty text instead.
void load_settings(array_state& s) {
    const bool planar = s.e.planar;
    const std::string name = array_settings_name(planar);
    if (file_lookup_name(name).match == name_match::several) show_several_files(name);
    const auto text = file_read_head(name, settings_read_bytes);
    // Assigning to the member leaves s.e valid, because the settings object it refers to stays in
    // place.
    s.settings = read_array_settings(planar, text ? *text : std::string());
}

void save_settings(const array_state& s) {
    // Back to the file that was read, whatever the case of its name.
    const std::string name = array_settings_name(s.e.planar);
    // When file_find has no match the standard name is used, so the settings are written even if
    // there was no file to read.
    write_file_or_report(file_find(name).value_or(name), array_settings_lines(settled(s.settings)));
}

// Both rows are blanked first because the cases fill different amounts: a file name takes one row,
// shifts and angles take two.
void print_phase_values(const array_entries& s) {
    print_at(13, 33, blank46);
    print_at(14, 33, blank46);
    if (s.phase == phase_kind::file) {
        print_at(13, 35, "Data file name: " + s.phase_file);
    } else if (s.planar) {
        print_using(13, 35, "Phase shift in x: ####.#   in y: ####.#", {s.psi_x_deg, s.psi_y_deg});
        // Each ! takes the next text argument. \xE9 and \xED are the theta and phi characters of
        // the PC code page.
        print_using(14, 35, "Scan angle:    != ####.#      != ####.# deg.",
                    {"\xE9", s.theta_s_deg, "\xED", s.phi_s_deg});
    } else {
        print_using(13, 35, "Element phase shift= ####.# deg.", {s.psi_x_deg});
        print_using(14, 35, "Scan angle= ####.# deg.", {s.theta_s_deg});
    }
}

std::string cut_prompt(const array_entries& s) {
    // A hex escape takes in every hex digit that follows it, so the character after \xED or \xF8
    // must not be 0-9 or a-f. Here it is a space, =, o or a closing bracket.
    return s.planar ? std::string("Pattern cut: \xED (deg)= ") : std::string("Pattern cut (\xED=0\xF8or 90\xF8): ");
}

// The size and frequency fields, as the panel shows them and as they are asked.
std::vector<number_prompt> size_prompts(array_entries& s) {
    // Each prompt holds a pointer into s, so the list must not outlive the entries. Showing and
    // asking share the list, which keeps texts and positions the same in both.
    if (s.planar)
        return {{5, 33, "Number of elements   in x: ", &s.nx},
                {5, 65, "in y: ", &s.ny},
                {6, 33, "Element spacing (cm) in x: ", &s.dx_cm},
                {6, 65, "in y: ", &s.dy_cm},
                {7, 33, "Operating frequency (GHz): ", &s.freq_ghz}};
    return {{5, 33, "Number of elements in array: ", &s.nx},
            {6, 33, "Element spacing (cm): ", &s.dx_cm},
            {7, 33, "Operating frequency (GHz): ", &s.freq_ghz}};
}

void print_size_lines(array_entries& s) {
    for (const number_prompt& p : size_prompts(s))
        print_at(p.row, p.col, std::string(p.text) + general_number(*p.value));
}

void show_specification_panel(array_entries& s) {
    display_color(white);
    print_size_lines(s);
    print_amplitude_lines(s.amp);
    print_at(12, 33, "Phase Distribution:" + phase_menu()[size_t(s.phase)]);
    // Has to run before print_phase_values, so that the rows show the angles and shifts as they
    // stand after a change of size or frequency.
    update_scan_and_phase(s);
    print_phase_values(s);
    print_element_lines(s.elem);
    print_at(21, 33, cut_prompt(s) + general_number(s.cut_deg));
    print_at(22, 33, "Pattern increment (deg): " + general_number(s.increment_deg));
}

// The sketch shows only the layout; it does not follow the entered number of elements or their
// spacing.
void draw_picture(bool planar) {
    display_color(red);
    font_select(1);
    font_set_colour(blue);
    if (!planar) {
        display_line(0.43f, 4.85f, 3.33f, 4.85f);
        display_line(3.33f, 4.85f, 3.23f, 4.778f);
        display_line(3.33f, 4.85f, 3.23f, 4.922f);
        font_draw_text(3.23f, 5.35f, "x");
        display_line(1.83f, 5.05f, 1.83f, 6.55f);
        display_line(1.83f, 6.55f, 1.758f, 6.45f);
        display_line(1.83f, 6.55f, 1.902f, 6.45f);
        font_draw_text(2.03f, 6.75f, "z");
        display_line(0.53f, 4.55f, 3.13f, 4.55f, -1, 0xFF00);
        // Seven dots 0.35 apart, centred on the z axis at 1.83: they run from 0.78 to 2.88, inside
        // the drawn x axis.
        for (int i = -3; i <= 3; ++i)
            display_fill_circle(1.83f + 0.35f * float(i), 4.85f, 0.06f, light_blue, 0.5f);
        return;
    }
    // Axes x (across) and y (into the picture, drawn slanted), then the grid in perspective.
    display_line(0.3f, 4.0f, 3.4f, 4.0f);
    display_line(3.4f, 4.0f, 3.3f, 3.928f);
    display_line(3.4f, 4.0f, 3.3f, 4.072f);
    font_draw_text(3.3f, 4.5f, "x");
    display_line(0.55f, 4.0f, 1.25f, 6.6f);
    display_line(1.25f, 6.6f, 1.13f, 6.52f);
    display_line(1.25f, 6.6f, 1.25f, 6.46f);
    font_draw_text(1.4f, 6.65f, "y");
    // Each row moves right by a quarter of its rise, 0.0875 for 0.35, which is close to the slant
    // of the y axis (0.7 across for 2.6 up).
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
            display_fill_circle(1.83f + 0.35f * float(i) + 0.0875f * float(j), 5.2f + 0.35f * float(j), 0.06f,
                                light_blue, 0.5f);
}

void draw_frame(array_entries& s) {
    const std::string title = s.planar ? "Planar Array" : "Linear Array";
    draw_array_title(title, 0.15f, 3.5f);
    draw_picture(s.planar);
    // The picture uses small coordinates of its own. The menu window must be set before the panel,
    // whose positions are rows and columns.
    use_screen_window();
    draw_panel(2, 32, 46, 20, "Array Specifications", 2);
    show_specification_panel(s);
}

// The Select Entry item where a refused input is entered.
int entry_item_of(const std::string& input) {
    // The strings must be spelled exactly as the checks report them in status.input, and the
    // numbers follow the order of select_entry_menu. A name missing here falls through to item 1,
    // so a new input elsewhere needs a row in this table.
    static const struct {
        const char* input;
        int item;
    } items[] = {
        {"sidelobe_db", 2},
        {"nbar", 2},
        {"pedestal_db", 2},
        {"amplitude_file", 2},
        {"amplitudes", 2},
        {"amplitude", 2},
        {"phase_file", 3},
        {"phases", 3},
        {"scan_theta_deg", 3},
        {"scan_phi_deg", 3},
        {"phase_shift_x_deg", 3},
        {"phase_shift_y_deg", 3},
        {"phase", 3},
        {"polarization", 4},
        {"element", 4},
        {"element_length_cm", 4},
        {"element_width_cm", 4},
        {"ground_cm", 4},
        {"element_radius_cm", 4},
        {"cut_deg", 5},
        {"increment_deg", 5},
    };
    for (const auto& i : items)
        if (input == i.input) return i.item;
    return 1;  // the sizes and the frequency
}

// The Compute step. Returns 0 when the pattern was computed, otherwise the
// Select Entry item to highlight (2: amplitudes, 3: phases, ...).
int compute_pattern(array_state& s, computed_state& out) {
    const array_entries& e = s.e;
    // The data files are read again at each compute, so an edited file takes effect without being
    // named again. A distribution that needs no file passes an empty optional.
    const auto amplitude_text = e.amp.kind == amplitude_kind::file
                                    ? file_read_all(e.amp.file, coefficient_file_read_bytes)
                                    : std::optional<std::string>();
    const auto phase_text = e.phase == phase_kind::file ? file_read_all(e.phase_file, coefficient_file_read_bytes)
                                                        : std::optional<std::string>();
    prepared_array p = prepare_array(e, amplitude_text, phase_text);
    if (!p.status.ok()) {
        // A positive needed means a data file gave fewer values than the array takes, and the
        // message can then state both counts.
        if (p.needed > 0)
            show_read_error(p.got, p.needed);
        else
            show_input_error();
        // Nothing has been written to out up to here, so a refusal keeps the previous pattern.
        return entry_item_of(p.status.input);
    }
    // Clears the area in which run_progress shows its steps.
    erase_action_area();
    // The cut must be computed before p is moved from on the next line, since it reads p.setup.
    out.cut = compute_pattern_cut(p.setup, e.cut_deg, e.increment_deg, run_progress);
    out.prepared = std::move(p);
    out.valid = true;
    return 0;
}

// Returns false after Esc.
bool enter_size(array_entries& s) {
    for (;;) {
        if (!enter_number_prompts(size_prompts(s))) return false;
        // Comes before the check, so that the check judges the values that will be used and not
        // the digits as typed.
        keep_as_stored(s);
        if (size_check(s).ok()) return true;
        show_input_error();
        // All the fields are asked again after a refusal, because the check may concern any of
        // them; the values typed so far stay in the entries.
        for (int r = 5; r <= 7; ++r)
            print_at(float(r), 33, blank46);
    }
}

// Returns false after Esc at the phase menu.
bool enter_phase(array_entries& s) {
    const float top = 11, left = 4;
    // Esc inside an entry returns to this menu, and only Esc at the menu leaves. The kind chosen
    // last stays in the entries either way, so the menu opens on it.
    for (;;) {
        const int sel = choose_menu_item(top, left, 4, 25, phase_menu(), light_blue, int(s.phase));
        if (sel == 0) return false;
        // The choice is cast straight to the kind, so phase_kind must count from 1 in the order of
        // phase_menu, whose entry 0 is the title.
        s.phase = phase_kind(sel);
        print_at(12, 33, "Phase Distribution:" + phase_menu()[size_t(sel)]);
        print_at(13, 33, blank46);
        print_at(14, 33, blank46);
        entry_status st = entry_status::entered;
        switch (s.phase) {
            // Shifts and scan angles describe the same beam, so both are cleared together to keep
            // them in agreement.
            case phase_kind::broadside: s.psi_x_deg = s.psi_y_deg = s.theta_s_deg = s.phi_s_deg = 0; break;
            case phase_kind::scan_angle:
            case phase_kind::phase_shift: {
                const bool scan = s.phase == phase_kind::scan_angle;
                // A continue inside the inner loop would only repeat the entry. Esc is carried out
                // of it by this flag, and the continue after the loop goes back to the menu.
                bool back = false;
                for (;;) {
                    if (s.planar) {
                        // The conditional yields the chosen entry itself and not a copy, so the
                        // typed number lands in the scan angle or in the shift.
                        st = enter_number(13, 35, scan ? "Scan Angle (deg): \xE9= " : "Phase shift (deg) in x: ",
                                          scan ? s.theta_s_deg : s.psi_x_deg, number_mode::show_always);
                        // The second field is skipped after Esc; otherwise its own status would
                        // overwrite the Esc and the entry would carry on.
                        if (st != entry_status::escaped)
                            st = enter_number(13, 65, scan ? "\xED= " : "in y: ", scan ? s.phi_s_deg : s.psi_y_deg,
                                              number_mode::show_always);
                    } else {
                        st = enter_number(13, 35, scan ? "Scan angle (deg): " : "Inter-element phase shift (deg): ",
                                          scan ? s.theta_s_deg : s.psi_x_deg, number_mode::show_unless_zero);
                    }
                    if ((back = st == entry_status::escaped)) break;
                    keep_as_stored(s);
                    // Beyond what the settings file keeps to the hundredth.
                    if (phase_check(s).ok()) break;
                    show_input_error();
                    print_at(13, 33, blank46);
                }
                if (back) continue;
                // The user typed either the angle or the shift, while print_phase_values shows
                // both, so this runs before the printing.
                update_scan_and_phase(s);
                break;
            }
            case phase_kind::file:
                if (!enter_data_file_name(13, 35, s.phase_file)) continue;
                // Skips the reprint below, which would only put the same file name on the same
                // row.
                return true;
        }
        print_phase_values(s);
        return true;
    }
}

// Returns false after Esc.
bool enter_pattern_type(array_entries& s) {
    entry_status st = entry_status::entered;
    for (;;) {
        st = enter_number(21, 33, cut_prompt(s), s.cut_deg, number_mode::show_always);
        if (st == entry_status::escaped) return false;
        keep_as_stored(s);
        if (cut_check(s.planar, s.cut_deg).ok()) break;
        // The linear cut is 0 or 90, asked again without a message; a planar one beyond any
        // angle the file keeps is an input error.
        if (s.planar) {
            show_input_error();
            print_at(21, 33, blank46);
        }
    }
    // Esc from here on returns false but keeps the cut angle already accepted; the caller then
    // leaves its highlight on this item.
    for (;;) {
        st = enter_number(22, 33, "Pattern increment (deg): ", s.increment_deg, number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        keep_as_stored(s);
        if (cut_increment_check(s.increment_deg).ok()) return true;
        show_input_error();
        print_at(22, 33, blank46);
    }
}

// The Select Entry loop; true when it ended with a computed pattern.
bool select_entry(array_state& s, computed_state& c, int first_item) {
    // The screen under the menu, put back when the menu goes away, whether by Esc or for the
    // compute step.
    display_image saved = display_get(3, 13, 30, 24.3f);
    int item = first_item;
    for (;;) {
        draw_menu_box(13, 3, 6, 25, select_entry_menu(), red);
        int sel = item;
        select_menu_item(13, 3, 6, 25, sel);
        display_color(white);
        if (sel == 0) {
            display_put(3, 13, saved, put_mode::pset);
            return false;
        }
        // A completed step highlights the next one, so pressing Enter repeatedly walks from the
        // array size to the compute step. A step left by Esc stays highlighted.
        item = sel;
        // Set by the amplitude and element dialogs: -1 means all was entered, 1 means Esc inside a
        // field, which opens the dialog again, and 2 means Esc at its menu, which comes back here
        // without moving on.
        int status = -1;
        switch (sel) {
            case 1:
                if (enter_size(s.e)) {
                    // The whole panel is redrawn, not just the size rows, because the phase rows
                    // can depend on spacing and frequency.
                    show_specification_panel(s.e);
                    item = 2;
                }
                break;
            case 2:
                do
                    enter_amplitude_distribution(11, 4, 5, 25, amplitude_menu(), s.e.amp, status);
                while (status == 1);
                // Needed after Esc as well: the dialog writes each field as it is entered, so one
                // left halfway has already changed the entries.
                keep_as_stored(s.e);
                if (status == -1) item = 3;
                break;
            case 3:
                if (enter_phase(s.e)) item = 4;
                break;
            case 4:
                do
                    enter_element_type(11, 4, 5, 25, element_menu(), s.e.elem, status);
                while (status == 1);
                keep_as_stored(s.e);
                if (status == -1) item = 5;
                break;
            case 5:
                if (enter_pattern_type(s.e)) item = 6;
                break;
            default: {
                // The menu must be gone before the compute step, which uses the same part of the
                // screen for its progress.
                display_put(3, 13, saved, put_mode::pset);
                const int failed = compute_pattern(s, c);
                if (failed == 0) return true;
                // Captured again because the failed attempt may have changed the screen; item then
                // points to the entry that was refused.
                saved = display_get(3, 13, 30, 24.3f);
                item = failed;
                break;
            }
        }
    }
}

pattern as_pattern(const pattern_cut& c, const std::vector<float>& levels, const std::string& title) {
    pattern p = make_pattern(c.points, title);
    // Points count from 1 to c.points, and index 0 is not copied. The levels come as a separate
    // argument because E-theta and E-phi share one list of angles.
    for (int j = 1; j <= c.points; ++j) {
        p.angles_deg[size_t(j)] = c.angle_deg[size_t(j)];
        p.levels_db[size_t(j)] = levels[size_t(j)];
    }
    return p;
}

void plot_patterns(array_state& s, const computed_state& c) {
    const bool planar = s.e.planar;
    draw_panel(15, 2, 25, 7.2f, "Plot Options", 2);
    display_color(white);
    entry_status st = entry_status::entered;
    st = enter_text(19, 4, "Plot type (P/R): ", s.settings.plot_type, text_mode::one_letter);
    if (st == entry_status::escaped) return;
    int count = 1;
    pattern p1, p2;
    if (planar) {
        st = enter_text(20, 4, "Plot E-theta (Y/N): ", s.plot_theta, text_mode::one_letter);
        if (st == entry_status::escaped) return;
        st = enter_text(21, 4, "Plot E-phi   (Y/N): ", s.plot_phi, text_mode::one_letter);
        if (st == entry_status::escaped) return;
        // Any answer but Y counts as no, and with both components declined there is nothing to
        // draw.
        if (s.plot_theta != "Y" && s.plot_phi != "Y") return;
    } else {
        s.plot_range_db = 40;
    }
    // The two component questions of the planar screen take rows 20 and 21, which moves the range
    // down to row 22.
    const float range_row = planar ? 22 : 20;
    if (!enter_plot_range(range_row, 4, s.plot_range_db, 23)) return;
    if (planar) {
        if (s.plot_theta == "Y") {
            p1 = as_pattern(c.cut, c.cut.level_db, "E-theta");
            p2 = as_pattern(c.cut, c.cut.level_phi_db, "E-phi  ");
            count = s.plot_phi == "Y" ? 2 : 1;
        } else {
            p1 = as_pattern(c.cut, c.cut.level_phi_db, "E-phi ");
            // The plot call takes two patterns whatever the count, so with a single curve the
            // second is a copy and not left empty.
            p2 = p1;
        }
    } else {
        p1 = as_pattern(c.cut, c.cut.level_db, "Pattern");
        p2 = p1;
    }
    show_pattern_plot(s.settings.plot_type, p1, p2, count, s.plot_range_db);
}

void file_options(const array_state& s, const computed_state& c) {
    draw_panel(15, 2, 25, 7.2f, "File Options", 2);
    display_color(white);
    print_at(18, 4, "Enter filename or Enter");
    print_at(19, 4, "       to skip");
    std::vector<const char*> prompts = {"Amplitude file:", "Phase file:"};
    if (s.e.planar) {
        prompts.push_back("E-theta file:");
        prompts.push_back("E-phi file:");
    } else {
        prompts.push_back("Pattern file:");
    }
    const prepared_array& p = c.prepared;
    // The index decides what is written: 0 amplitudes, 1 phases, 2 the pattern or E-theta, 3
    // E-phi. The order of the prompts and the branches below must change together.
    for (size_t i = 0; i < prompts.size(); ++i) {
        std::string name;
        entry_status st = entry_status::entered;
        st = enter_text(21, 4, prompts[i], name, text_mode::free_text);
        // Esc skips the remaining prompts, but files already written stay.
        if (st == entry_status::escaped) return;
        if (!name.empty()) {
            std::vector<std::string> lines;
            if (i == 0)
                lines = number_lines(p.amplitude, p.ntot);
            else if (i == 1)
                lines = number_lines(p.phase_deg, p.ntot);
            else
                lines = pattern_file_lines(c.cut.angle_deg, i == 2 ? c.cut.level_db : c.cut.level_phi_db, c.cut.points);
            write_file_or_report(name, lines);
        }
        blank_cells(21, 4, 23);
    }
}

void run_array(bool planar) {
    array_state s(planar);
    // The settings must be loaded before the frame is drawn, since the panel prints them.
    load_settings(s);
    computed_state c;
    draw_frame(s.e);
    int action = 1;
    // Computes from the saved settings at once, so that plotting and filing work without entering
    // anything first.
    const int failed = compute_pattern(s, c);
    print_array_status_line();
    if (failed != 0) {
        // The saved settings name a data file that is short or gone: start in Select Entry.
        if (select_entry(s, c, failed)) action = 2;
        print_array_status_line();
    }
    for (;;) {
        draw_menu_box(14.7f, 2, 5, 25, select_action_menu(), light_magenta);
        int sel = action;
        select_menu_item(14.7f, 2, 5, 25, sel);
        display_color(white);
        if (sel == 0) {
            // The settings are saved only here, on Esc from this menu. A failed write is reported
            // and does not stop the user from leaving.
            save_settings(s);
            return;
        }
        action = sel;
        if (sel > 1 && !c.valid) {
            // Nothing computed yet (a data file gone or short): nothing to plot, file or list.
            show_no_pattern();
            continue;
        }
        switch (sel) {
            case 1:
                if (select_entry(s, c, 1)) action = 2;
                break;
            case 2: plot_patterns(s, c); break;
            case 3: file_options(s, c); break;
            case 4: {
                // display_get takes the column first and the table takes the row first; both calls
                // mean columns 24 to 61 and rows 3 to 24.
                display_image saved = display_get(24, 3, 61, 24);
                show_coefficient_table(3, 24, 24, 61, c.prepared.ntot, c.prepared.amplitude, c.prepared.phase_deg);
                display_put(24, 3, saved, put_mode::pset);
                // The table replaces row 25 with its own key help, which lies outside the saved
                // image, so the status line is printed anew.
                print_array_status_line();
                break;
            }
            // Uses the setup and peak of the pattern on hand, so the result belongs to that
            // pattern even if the entries have changed since.
            default: show_directivity(c.prepared.setup, c.cut.peak); break;
        }
    }
}
}  // namespace

void run_linear_array() { run_array(false); }
void run_planar_array() { run_array(true); }

}  // namespace miran::arrays
