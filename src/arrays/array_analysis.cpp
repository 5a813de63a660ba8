// "Linear Array Pattern" and "Planar Array Pattern": one driver, two layouts.
#include <cmath>
#include <string>
#include <vector>

#include "arrays/array_screens.h"
#include "arrays/arrays_analyses.h"
#include "arrays/synthesis.h"
#include "numeric/format.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"

namespace {
constexpr float deg = 0.0174533f;
// Beyond these counts the element loops, the table and the directivity grid
// stop being useful (and the grid alone would run for hours).
constexpr float max_linear_elements = 1000;
// A planar array is bounded by its total (the directivity grid grows with it), so one
// axis may hold as many as the syntheses allow when the other is short.
constexpr float max_planar_elements = 1024;
constexpr float max_planar_elements_per_axis = max_planar_elements;

const std::string blank46(46, ' ');

struct array_state {
    bool planar = false;
    float nx = 10;
    float ny = 1;
    float dx_cm = 15;
    float dy_cm = 15;
    float freq_ghz = 1;
    amplitude_choice amp;
    int phase_kind = 1;
    float psi_x_deg = 0;
    float psi_y_deg = 0;
    float theta_s_deg = 0;
    float phi_s_deg = 0;
    element_choice elem;
    float cut_deg = 0;
    float increment_deg = 1;
    std::string plot_type = "P";
    std::string phase_file;
    // Kept for the run only.
    std::string plot_theta = "Y";
    std::string plot_phi = "Y";
    float plot_range_db = 40;
};

// The pattern on hand together with the preparation that produced it.
struct computed_state {
    bool valid = false;
    array_setup setup;
    pattern_cut cut;
    int ntot = 0;
};

const char* settings_name(const array_state& s) { return s.planar ? "parray.ini" : "larray.ini"; }

float k_of(const array_state& s) { return float(s.freq_ghz * 6.2831853 / 0.3); }

int total_of(const array_state& s) { return s.planar ? int(s.nx) * int(s.ny) : int(s.nx); }

bool increment_ok(float inc) { return inc > 0 && inc <= 180 && round_half_even(180.0 / inc + 1) <= 3600; }

array_state default_state(bool planar) {
    array_state s;
    s.planar = planar;
    if (planar) {
        s.nx = 5;
        s.ny = 5;
    }
    return s;
}

// Each field that cannot be read, or holds a value the analysis could not use, keeps its default.
void load_settings(array_state& s) {
    if (file_lookup_name(settings_name(s)).match == name_match::several) show_several_files(settings_name(s));
    const std::vector<settings_line> lines = read_settings_file(settings_name(s));
    const settings_line empty;
    const settings_line& l1 = lines.size() > 0 ? lines[0] : empty;
    const settings_line& l2 = lines.size() > 1 ? lines[1] : empty;
    const settings_line& l3 = lines.size() > 2 ? lines[2] : empty;
    size_t i = 0;
    const settings_line* el = &l2;
    if (s.planar) {
        l1.whole(i++, s.nx, 1, max_planar_elements_per_axis);
        l1.whole(i++, s.ny, 1, max_planar_elements_per_axis);
        if (s.nx * s.ny > max_planar_elements) {
            s.nx = 5;
            s.ny = 5;
        }
        l1.positive(i++, s.dx_cm);
        l1.positive(i++, s.dy_cm);
    } else {
        l1.whole(i++, s.nx, 1, max_linear_elements);
        l1.positive(i++, s.dx_cm);
    }
    l1.positive(i++, s.freq_ghz);
    l1.kind(i++, s.amp.kind, 1, 5);
    l1.positive(i++, s.amp.sidelobe_db);
    l1.whole(i++, s.amp.nbar, 1, 1e6f);
    float ped = s.amp.pedestal_db;
    l1.number(i++, ped);
    if (ped <= 0) s.amp.pedestal_db = ped;
    l1.kind(i++, s.phase_kind, 1, 4);
    l1.number(i++, s.psi_x_deg);
    if (s.planar) {
        l1.number(i++, s.psi_y_deg);
        l2.number(0, s.theta_s_deg);
        l2.number(1, s.phi_s_deg);
        l2.kind(2, s.elem.kind, 1, 5);
        el = &l3;
    } else {
        l1.number(i++, s.theta_s_deg);
        l1.kind(i++, s.elem.kind, 1, 5);
    }
    el->letter(0, s.elem.polarization, s.elem.kind == element_dipole ? "XYZ" : "XY");
    el->number(1, s.elem.length_cm);
    el->number(2, s.elem.width_cm);
    el->number(3, s.elem.height_cm);
    el->number(4, s.elem.radius_cm);
    float cut = s.cut_deg;
    el->number(5, cut);
    if (s.planar || cut == 0 || cut == 90) s.cut_deg = cut;
    float inc = s.increment_deg;
    el->number(6, inc);
    if (increment_ok(inc)) s.increment_deg = inc;
    el->letter(7, s.plot_type, "PR");
    el->text(8, s.amp.file);
    el->text(9, s.phase_file);
}

void save_settings(const array_state& s) {
    std::vector<std::string> lines;
    const element_choice& e = s.elem;
    const std::vector<csv_item> tail = {e.polarization, e.length_cm,     e.width_cm,  e.height_cm, e.radius_cm,
                                        s.cut_deg,      s.increment_deg, s.plot_type, s.amp.file,  s.phase_file};
    if (s.planar) {
        lines.push_back(csv_line({s.nx, s.ny, s.dx_cm, s.dy_cm, s.freq_ghz, s.amp.kind, s.amp.sidelobe_db, s.amp.nbar,
                                  s.amp.pedestal_db, s.phase_kind, s.psi_x_deg, s.psi_y_deg}));
        lines.push_back(csv_line({s.theta_s_deg, s.phi_s_deg, s.elem.kind}));
    } else {
        lines.push_back(csv_line({s.nx, s.dx_cm, s.freq_ghz, s.amp.kind, s.amp.sidelobe_db, s.amp.nbar,
                                  s.amp.pedestal_db, s.phase_kind, s.psi_x_deg, s.theta_s_deg, s.elem.kind}));
    }
    lines.push_back(csv_line(tail));
    // Back to the file that was read, whatever the case of its name.
    write_file_or_report(file_find(settings_name(s)).value_or(settings_name(s)), lines);
}

bool positive_sizes(const array_state& s);

void update_scan_and_phase(array_state& s) {
    // Sizes left unusable by an Esc would turn the phase and scan into NaN.
    if (!positive_sizes(s)) return;
    const float k = k_of(s);
    if (s.planar) {
        if (s.phase_kind == 1 || s.phase_kind == 2)
            planar_phase_from_scan(s.theta_s_deg, s.phi_s_deg, k, s.dx_cm / 100, s.dy_cm / 100, s.psi_x_deg,
                                   s.psi_y_deg);
        else if (s.phase_kind == 3)
            planar_scan_from_phase(s.psi_x_deg, s.psi_y_deg, k, s.dx_cm / 100, s.dy_cm / 100, s.theta_s_deg,
                                   s.phi_s_deg);
    } else {
        if (s.phase_kind == 1 || s.phase_kind == 2)
            s.psi_x_deg = linear_phase_from_scan(s.theta_s_deg, k, s.dx_cm / 100);
        else if (s.phase_kind == 3)
            s.theta_s_deg = linear_scan_from_phase(s.psi_x_deg, k, s.dx_cm / 100);
    }
}

void print_phase_values(const array_state& s) {
    print_at(13, 33, blank46);
    print_at(14, 33, blank46);
    if (s.phase_kind == 4) {
        print_at(13, 35, "Data file name: " + s.phase_file);
    } else if (s.planar) {
        print_using(13, 35, "Phase shift in x: ####.#   in y: ####.#", {s.psi_x_deg, s.psi_y_deg});
        print_using(14, 35, "Scan angle:    != ####.#      != ####.# deg.",
                    {"\xE9", s.theta_s_deg, "\xED", s.phi_s_deg});
    } else {
        print_using(13, 35, "Element phase shift= ####.# deg.", {s.psi_x_deg});
        print_using(14, 35, "Scan angle= ####.# deg.", {s.theta_s_deg});
    }
}

std::string cut_prompt(const array_state& s) {
    return s.planar ? std::string("Pattern cut: \xED (deg)= ") : std::string("Pattern cut (\xED=0\xF8or 90\xF8): ");
}

// The size and frequency fields, as the panel shows them and as they are asked.
std::vector<number_prompt> size_prompts(array_state& s) {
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

void print_size_lines(array_state& s) {
    for (const number_prompt& p : size_prompts(s))
        print_at(p.row, p.col, std::string(p.text) + general_number(*p.value));
}

void show_specification_panel(array_state& s) {
    display_color(white);
    print_size_lines(s);
    print_amplitude_lines(s.amp);
    print_at(12, 33, "Phase Distribution:" + phase_menu()[size_t(s.phase_kind)]);
    update_scan_and_phase(s);
    print_phase_values(s);
    print_element_lines(s.elem);
    print_at(21, 33, cut_prompt(s) + general_number(s.cut_deg));
    print_at(22, 33, "Pattern increment (deg): " + general_number(s.increment_deg));
}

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
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
            display_fill_circle(1.83f + 0.35f * float(i) + 0.0875f * float(j), 5.2f + 0.35f * float(j), 0.06f,
                                light_blue, 0.5f);
}

void draw_frame(array_state& s) {
    const std::string title = s.planar ? "Planar Array" : "Linear Array";
    draw_array_title(title, 0.15f, 3.5f);
    draw_picture(s.planar);
    use_screen_window();
    draw_panel(2, 32, 46, 20, "Array Specifications", 2);
    show_specification_panel(s);
}

bool positive_sizes(const array_state& s);

// Entries that an Esc at a prompt may have left unusable: the item to fix, or 0.
int unusable_entry(const array_state& s) {
    if (!positive_sizes(s)) return 1;
    const amplitude_choice& a = s.amp;
    if ((a.kind == 2 || a.kind == 3) && !(a.sidelobe_db > 0)) return 2;
    if (a.kind == 3 && !(a.nbar >= 1)) return 2;
    if (a.kind == 4 && !(a.pedestal_db <= 0)) return 2;
    // A rectangular patch of no length has no resonance to compute.
    if (s.elem.kind == element_rect_patch && s.elem.length_cm == 0) return 4;
    if (!increment_ok(s.increment_deg)) return 5;
    return 0;
}

// The Compute step. Returns 0 when the pattern was computed, otherwise the
// Select Entry item to highlight (2: amplitudes, 3: phases).
int compute_pattern(array_state& s, computed_state& out) {
    if (const int bad = unusable_entry(s)) {
        show_input_error();
        return bad;
    }
    array_setup a;
    a.planar = s.planar;
    a.nx = int(s.nx);
    a.ny = s.planar ? int(s.ny) : 1;
    a.k_rad_per_m = k_of(s);
    a.dx_m = s.dx_cm / 100;
    a.dy_m = s.dy_cm / 100;
    a.element = element_in_metres(s.elem);
    const int ntot = total_of(s);
    if (s.amp.kind == 5) {
        const int got = read_coefficient_file(s.amp.file, ntot, a.amplitude);
        if (got < ntot) {
            show_read_error(got, ntot);
            return 2;
        }
    } else {
        std::vector<float> wx, wy;
        if (!synthesised_weights(s.amp, a.nx, a.dx_m, wx) || !synthesised_weights(s.amp, a.ny, a.dy_m, wy)) {
            show_input_error();
            return 2;
        }
        a.amplitude = array_amplitudes(s.planar, a.nx, a.ny, wx, wy);
    }
    if (s.phase_kind == 4) {
        const int got = read_coefficient_file(s.phase_file, ntot, a.phase_deg);
        if (got < ntot) {
            show_read_error(got, ntot);
            return 3;
        }
    } else {
        a.phase_deg = progressive_phases_deg(s.planar, a.nx, a.ny, s.psi_x_deg, s.psi_y_deg);
    }
    a.closed_form = s.amp.kind == 1 && s.phase_kind != 4;
    a.psi_x_rad = s.psi_x_deg * deg;
    a.psi_y_rad = s.planar ? s.psi_y_deg * deg : 0.0f;
    a.beam_known = s.phase_kind != 4;
    a.beam_theta_deg = s.theta_s_deg;
    a.beam_phi_deg = s.planar ? s.phi_s_deg : 0.0f;
    erase_action_area();
    out.cut = compute_pattern_cut(a, s.cut_deg, s.increment_deg, run_progress);
    out.setup = std::move(a);
    out.ntot = ntot;
    out.valid = true;
    if (out.cut.element_error) {
        display_color(white);
        print_text("Error in dipfld");
    }
    return 0;
}

bool positive_sizes(const array_state& s) {
    const float limit = s.planar ? max_planar_elements_per_axis : max_linear_elements;
    auto count_ok = [limit](float n) { return n > 0 && n == std::floor(n) && n <= limit; };
    // Past a million radians a spacing overflows the phase shifts (inf, then NaN on the panel).
    const auto spacing_ok = [&s](float d_cm) { return d_cm > 0 && double(k_of(s)) * d_cm / 100 < 1e6; };
    return count_ok(s.nx) && (!s.planar || (count_ok(s.ny) && s.nx * s.ny <= max_planar_elements)) && s.freq_ghz > 0 &&
           spacing_ok(s.dx_cm) && (!s.planar || spacing_ok(s.dy_cm));
}

// Returns false after Esc.
bool enter_size(array_state& s) {
    for (;;) {
        if (!enter_number_prompts(size_prompts(s))) return false;
        if (positive_sizes(s)) return true;
        show_input_error();
        for (int r = 5; r <= 7; ++r)
            print_at(float(r), 33, blank46);
    }
}

// Returns false after Esc at the phase menu.
bool enter_phase(array_state& s) {
    const float top = 11, left = 4;
    for (;;) {
        const int sel = choose_menu_item(top, left, 4, 25, phase_menu(), light_blue, s.phase_kind);
        if (sel == 0) return false;
        s.phase_kind = sel;
        print_at(12, 33, "Phase Distribution:" + phase_menu()[size_t(sel)]);
        print_at(13, 33, blank46);
        print_at(14, 33, blank46);
        entry_status st = entry_status::entered;
        switch (sel) {
            case 1: s.psi_x_deg = s.psi_y_deg = s.theta_s_deg = s.phi_s_deg = 0; break;
            case 2:
                if (s.planar) {
                    st = enter_number(13, 35, "Scan Angle (deg): \xE9= ", s.theta_s_deg, number_mode::show_always);
                    if (st == entry_status::escaped) continue;
                    st = enter_number(13, 65, "\xED= ", s.phi_s_deg, number_mode::show_always);
                    if (st == entry_status::escaped) continue;
                } else {
                    st = enter_number(13, 35, "Scan angle (deg): ", s.theta_s_deg, number_mode::show_unless_zero);
                    if (st == entry_status::escaped) continue;
                }
                update_scan_and_phase(s);
                break;
            case 3:
                if (s.planar) {
                    st = enter_number(13, 35, "Phase shift (deg) in x: ", s.psi_x_deg, number_mode::show_always);
                    if (st == entry_status::escaped) continue;
                    st = enter_number(13, 65, "in y: ", s.psi_y_deg, number_mode::show_always);
                    if (st == entry_status::escaped) continue;
                } else {
                    st = enter_number(13, 35, "Inter-element phase shift (deg): ", s.psi_x_deg,
                                      number_mode::show_unless_zero);
                    if (st == entry_status::escaped) continue;
                }
                update_scan_and_phase(s);
                break;
            default: {
                bool back = false;
                for (;;) {
                    st = enter_text(13, 35, "Data file name: ", s.phase_file, text_mode::free_text);
                    if (st == entry_status::escaped) {
                        back = true;
                        break;
                    }
                    if (!s.phase_file.empty() && file_exists(s.phase_file)) break;
                    show_file_not_found();
                    print_at(13, 33, blank46);
                    s.phase_file.clear();
                }
                if (back) continue;
                return true;
            }
        }
        print_phase_values(s);
        return true;
    }
}

// Returns false after Esc.
bool enter_pattern_type(array_state& s) {
    entry_status st = entry_status::entered;
    if (s.planar) {
        st = enter_number(21, 33, cut_prompt(s), s.cut_deg, number_mode::show_always);
        if (st == entry_status::escaped) return false;
    } else {
        do {
            st = enter_number(21, 33, cut_prompt(s), s.cut_deg, number_mode::show_always);
            if (st == entry_status::escaped) return false;
        } while (s.cut_deg != 0 && s.cut_deg != 90);
    }
    for (;;) {
        st = enter_number(22, 33, "Pattern increment (deg): ", s.increment_deg, number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        if (increment_ok(s.increment_deg)) return true;
        show_input_error();
        print_at(22, 33, blank46);
    }
}

// The Select Entry loop; true when it ended with a computed pattern.
bool select_entry(array_state& s, computed_state& c, int first_item) {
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
        item = sel;
        int status = -1;
        switch (sel) {
            case 1:
                if (enter_size(s)) {
                    show_specification_panel(s);
                    item = 2;
                }
                break;
            case 2:
                do
                    enter_amplitude_distribution(11, 4, 5, 25, amplitude_menu(), s.amp, status);
                while (status == 1);
                if (status == -1) item = 3;
                break;
            case 3:
                if (enter_phase(s)) item = 4;
                break;
            case 4:
                do
                    enter_element_type(11, 4, 5, 25, element_menu(), s.elem, status);
                while (status == 1);
                if (status == -1) item = 5;
                break;
            case 5:
                if (enter_pattern_type(s)) item = 6;
                break;
            default: {
                display_put(3, 13, saved, put_mode::pset);
                const int failed = compute_pattern(s, c);
                if (failed == 0) return true;
                saved = display_get(3, 13, 30, 24.3f);
                item = failed;
                break;
            }
        }
    }
}

pattern as_pattern(const pattern_cut& c, const std::vector<float>& levels, const std::string& title) {
    pattern p = make_pattern(c.points, title);
    for (int j = 1; j <= c.points; ++j) {
        p.angles_deg[size_t(j)] = c.angle_deg[size_t(j)];
        p.levels_db[size_t(j)] = levels[size_t(j)];
    }
    return p;
}

void plot_patterns(array_state& s, const computed_state& c) {
    draw_panel(15, 2, 25, 7.2f, "Plot Options", 2);
    display_color(white);
    entry_status st = enter_text(19, 4, "Plot type (P/R): ", s.plot_type, text_mode::one_letter);
    if (st == entry_status::escaped) return;
    int count = 1;
    pattern p1, p2;
    if (s.planar) {
        st = enter_text(20, 4, "Plot E-theta (Y/N): ", s.plot_theta, text_mode::one_letter);
        if (st == entry_status::escaped) return;
        st = enter_text(21, 4, "Plot E-phi   (Y/N): ", s.plot_phi, text_mode::one_letter);
        if (st == entry_status::escaped) return;
        if (s.plot_theta != "Y" && s.plot_phi != "Y") return;
    } else {
        s.plot_range_db = 40;
    }
    const float range_row = s.planar ? 22 : 20;
    if (!enter_plot_range(range_row, 4, s.plot_range_db, 23)) return;
    if (!c.valid) return;
    if (s.planar) {
        if (s.plot_theta == "Y") {
            p1 = as_pattern(c.cut, c.cut.level_db, "E-theta");
            p2 = as_pattern(c.cut, c.cut.level_phi_db, "E-phi  ");
            count = s.plot_phi == "Y" ? 2 : 1;
        } else {
            p1 = as_pattern(c.cut, c.cut.level_phi_db, "E-phi ");
            p2 = p1;
        }
    } else {
        p1 = as_pattern(c.cut, c.cut.level_db, "Pattern");
        p2 = p1;
    }
    show_pattern_plot(s.plot_type, p1, p2, count, s.plot_range_db);
}

void file_options(const array_state& s, const computed_state& c) {
    draw_panel(15, 2, 25, 7.2f, "File Options", 2);
    display_color(white);
    print_at(18, 4, "Enter filename or Enter");
    print_at(19, 4, "       to skip");
    std::vector<const char*> prompts = {"Amplitude file:", "Phase file:"};
    if (s.planar) {
        prompts.push_back("E-theta file:");
        prompts.push_back("E-phi file:");
    } else {
        prompts.push_back("Pattern file:");
    }
    for (size_t i = 0; i < prompts.size(); ++i) {
        std::string name;
        entry_status st = enter_text(21, 4, prompts[i], name, text_mode::free_text);
        if (st == entry_status::escaped) return;
        if (!name.empty() && c.valid) {
            std::vector<std::string> lines;
            if (i == 0)
                lines = number_lines(c.setup.amplitude, c.ntot);
            else if (i == 1)
                lines = number_lines(c.setup.phase_deg, c.ntot);
            else
                lines = pattern_file_lines(c.cut.angle_deg, i == 2 ? c.cut.level_db : c.cut.level_phi_db, c.cut.points);
            write_file_or_report(name, lines);
        }
        blank_cells(21, 4, 23);
    }
}

void run_array(bool planar) {
    array_state s = default_state(planar);
    load_settings(s);
    computed_state c;
    draw_frame(s);
    int action = 1;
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
            save_settings(s);
            return;
        }
        action = sel;
        switch (sel) {
            case 1:
                if (select_entry(s, c, 1)) action = 2;
                break;
            case 2: plot_patterns(s, c); break;
            case 3: file_options(s, c); break;
            case 4: {
                display_image saved = display_get(24, 3, 61, 24);
                if (c.valid) show_coefficient_table(3, 24, 24, 61, c.ntot, c.setup.amplitude, c.setup.phase_deg);
                display_put(24, 3, saved, put_mode::pset);
                print_array_status_line();
                break;
            }
            default:
                if (c.valid) show_directivity(c.setup, c.cut.peak);
                break;
        }
    }
}
}  // namespace

void run_linear_array() { run_array(false); }
void run_planar_array() { run_array(true); }
