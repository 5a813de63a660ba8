// Dialogs, table and steps shared by the linear and planar array screens.
#include <cmath>
#include <cstdlib>

#include "arrays/array_screens.h"
#include "arrays/directivity.h"
#include "arrays/synthesis.h"
#include "numeric/format.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"

const std::vector<std::string>& amplitude_menu() {
    static const std::vector<std::string> m = {" Amplitude Distribution", "   Uniform             ",
                                               "   Chebyshev           ", "   Taylor              ",
                                               "   Cosine on a Pedestal", "   Read Data File      "};
    return m;
}

const std::vector<std::string>& phase_menu() {
    static const std::vector<std::string> m = {" Phase Distribution", "  Broadside Beam     ", "  Specify Scan Angle ",
                                               "  Specify Phase Shift", "  Read Data File     "};
    return m;
}

const std::vector<std::string>& element_menu() {
    static const std::vector<std::string> m = {"      Element Types",     "   Isotropic           ",
                                               "   Dipole              ", "   Slot in Ground Plane",
                                               "   Rectangular Patch   ", "   Circular Patch      "};
    return m;
}

const std::vector<std::string>& select_action_menu() {
    static const std::vector<std::string> m = {"      Select Action",     "Enter Array Data & Compute",
                                               "Plot Patterns",           "File Coefficients / Patterns",
                                               "Type A / P Coefficients", "Compute Directivity"};
    return m;
}

const std::vector<std::string>& select_entry_menu() {
    static const std::vector<std::string> m = {
        "        Select Entry", "   Array Size & Frequency", "   Amplitude Distribution", "   Phase Distribution",
        "   Element Type",      "   Pattern Type",           "   Compute Pattern"};
    return m;
}

namespace {
const std::string blank46(46, ' ');
}  // namespace

void enter_amplitude_distribution(float top, float left, int n, int width, const std::vector<std::string>& menu,
                                  amplitude_choice& a, int& status) {
    const int sel = choose_menu_item(top, left, n, width, menu, light_blue, a.kind);
    if (sel == 0) {
        status = 2;
        return;
    }
    a.kind = sel;
    print_at(9, 33, "Amplitude Distribution:" + menu[size_t(sel)]);
    print_at(10, 33, blank46);
    entry_status st = entry_status::entered;
    status = 1;
    switch (a.kind) {
        case 2:
            for (;;) {
                st = enter_number(10, 35, "Sidelobe level (+dB): ", a.sidelobe_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                if (a.sidelobe_db > 0) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case 3:
            for (;;) {
                st = enter_number(10, 35, "Sidelobe level (+dB): ", a.sidelobe_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                st = enter_number(10, 63, "n-bar: ", a.nbar, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                a.nbar = std::trunc(a.nbar);
                if (a.sidelobe_db > 0 && a.nbar > 0) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case 4:
            for (;;) {
                st = enter_number(10, 35, "Pedestal level (-dB): ", a.pedestal_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                if (a.pedestal_db <= 0) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case 5:
            for (;;) {
                st = enter_text(10, 35, "Data file name: ", a.file, text_mode::free_text);
                if (st == entry_status::escaped) return;
                if (!a.file.empty() && file_exists(a.file)) break;
                show_file_not_found();
                print_at(10, 33, blank46);
                a.file.clear();
            }
            break;
        default: break;
    }
    status = -1;
}

void enter_element_type(float top, float left, int n, int width, const std::vector<std::string>& menu,
                        element_choice& e, int& status) {
    const int sel = choose_menu_item(top, left, n, width, menu, light_blue, e.kind);
    if (sel == 0) {
        status = 2;
        return;
    }
    e.kind = sel;
    print_at(16, 33, "Element type:" + menu[size_t(sel)]);
    for (int r = 17; r <= 19; ++r)
        print_at(float(r), 33, blank46);
    entry_status st = entry_status::entered;
    status = 1;
    if (e.kind == element_dipole) {
        do {
            st = enter_text(17, 35, "Polarization of elements: (X/Y/Z)? ", e.polarization, text_mode::one_letter);
            if (st == entry_status::escaped) return;
        } while (e.polarization != "X" && e.polarization != "Y" && e.polarization != "Z");
    } else if (e.kind != element_isotropic) {
        if (e.polarization == "Z") e.polarization = "X";
        do {
            st = enter_text(17, 35, "Polarization of elements: (X/Y)? ", e.polarization, text_mode::one_letter);
            if (st == entry_status::escaped) return;
        } while (e.polarization != "X" && e.polarization != "Y");
    }
    switch (e.kind) {
        case element_dipole: {
            st = enter_number(18, 35, "Dipole length (cm): ", e.length_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            std::string ground = e.height_cm > 0 ? "Y" : "N";
            st = enter_text(19, 35, "Ground plane (Y/N)? ", ground, text_mode::one_letter);
            if (st == entry_status::escaped) return;
            if (ground != "N") {
                st = enter_number(19, 35, "Ground plane separation (cm): ", e.height_cm, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
            } else {
                e.height_cm = 0;
                print_at(19, 33, "  No ground plane                             ");
            }
            break;
        }
        case element_slot:
            st = enter_number(18, 35, "Slot length (cm): ", e.length_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            break;
        case element_rect_patch:
            st = enter_number(18, 35, "Resonant length (cm): ", e.length_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            st = enter_number(19, 35, "Patch width (cm): ", e.width_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            break;
        case element_circ_patch:
            st = enter_number(18, 35, "Patch radius (cm): ", e.radius_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            break;
        default: break;
    }
    status = -1;
}

int read_coefficient_file(const std::string& name, int count, std::vector<float>& values) {
    const auto text = file_read_all(name);
    return parse_coefficients(text ? *text : std::string(), count, values);
}

void show_coefficient_table(float top, float left, float bottom, float right, int ntot,
                            const std::vector<float>& amplitude, const std::vector<float>& phase_deg) {
    display_fill_box(left, top, right, bottom, blue);
    display_box(left, top, right, bottom, white);
    display_box(left + 0.4f, top + 0.2f, right - 0.4f, bottom - 0.2f, white);
    display_line(left + 0.4f, top + 2.5f, right - 0.4f, top + 2.5f, white);
    display_color(white);
    print_at(top + 1, left + 2, " Element  Amplitude  dB    Phase");
    print_at(25, 1, "           Use SPACEBAR to pause/continue;");
    const int v = round_half_even(bottom - top - 5);
    auto line = [&](int s) { return coefficient_line(s, amplitude[size_t(s)], phase_deg[size_t(s)]); };
    for (int r = 1; r <= ntot; ++r) {
        if (r < v + 2) {
            print_at(top + 2 + float(r), left + 1, line(r));
        } else {
            for (int s = r - v; s <= r; ++s)
                print_at(top + 3 + float(v - (r - s)), left + 1, line(s));
        }
        const std::string k = key_poll();
        if (key_is_char(k, key::esc)) return;
        if (k == " ") {
            // Paused until the space bar again; Esc still leaves.
            for (;;) {
                const std::string w = key_wait();
                if (w == " ") break;
                if (key_is_char(w, key::esc)) return;
            }
        }
    }
    wait_for_esc();
}

void print_amplitude_lines(const amplitude_choice& a) {
    print_at(9, 33, "Amplitude Distribution:" + amplitude_menu()[size_t(a.kind)]);
    print_at(10, 33, blank46);
    switch (a.kind) {
        case 2: print_at(10, 35, "Sidelobe level (+dB): " + general_number(a.sidelobe_db)); break;
        case 3:
            print_at(10, 35, "Sidelobe level (+dB): " + general_number(a.sidelobe_db));
            print_at(10, 63, "n-bar: " + general_number(a.nbar));
            break;
        case 4: print_at(10, 35, "Pedestal level (-dB): " + general_number(a.pedestal_db)); break;
        case 5: print_at(10, 35, "Data file name: " + a.file); break;
        default: break;
    }
}

void print_element_lines(const element_choice& e) {
    print_at(16, 33, "Element type:" + element_menu()[size_t(e.kind)]);
    for (int r = 17; r <= 19; ++r)
        print_at(float(r), 33, blank46);
    if (e.kind == element_dipole) print_at(17, 35, "Polarization of elements: (X/Y/Z)? " + e.polarization);
    if (e.kind >= element_slot) print_at(17, 35, "Polarization of elements: (X/Y)? " + e.polarization);
    switch (e.kind) {
        case element_dipole:
            print_at(18, 35, "Dipole length (cm): " + general_number(e.length_cm));
            if (e.height_cm > 0)
                print_at(19, 35, "Ground plane separation (cm): " + general_number(e.height_cm));
            else
                print_at(19, 33, "  No ground plane                             ");
            break;
        case element_slot: print_at(18, 35, "Slot length (cm): " + general_number(e.length_cm)); break;
        case element_rect_patch:
            print_at(18, 35, "Resonant length (cm): " + general_number(e.length_cm));
            print_at(19, 35, "Patch width (cm): " + general_number(e.width_cm));
            break;
        case element_circ_patch: print_at(18, 35, "Patch radius (cm): " + general_number(e.radius_cm)); break;
        default: break;
    }
}

void print_array_status_line() {
    display_color(white);
    print_at(25, 1,
             std::string("           Use \x18\x19 and Enter for menus;         ") +
                 " Esc to backup or quit           ");
}

void use_screen_window() {
    set_menu_window();
    display_color(white);
}

void draw_array_title(const std::string& title, float left, float right) {
    draw_centred_title_box(title, left, right, 6.7f);
    draw_picture_box(left, 3.7f, right, 6.7f);
}

element_desc element_in_metres(const element_choice& e) {
    element_desc d;
    d.kind = e.kind;
    d.polarization = e.polarization.empty() ? 'X' : e.polarization[0];
    d.length_m = e.length_cm / 100;
    d.width_m = e.width_cm / 100;
    d.height_m = e.height_cm / 100;
    d.radius_m = e.radius_cm / 100;
    return d;
}

bool synthesised_weights(const amplitude_choice& a, int n, float spacing_m, std::vector<float>& w) {
    switch (a.kind) {
        case 2:
            if (n > chebyshev_max_elements) return false;
            w = chebyshev_weights(n, a.sidelobe_db);
            break;
        case 3:
            if (n > taylor_max_elements) return false;
            w = taylor_weights(n, a.sidelobe_db, int(a.nbar));
            break;
        case 4: w = pedestal_weights(n, spacing_m, a.pedestal_db); break;
        default: w.assign(size_t(n) + 1, 1.0f); break;
    }
    // A sidelobe level of thousands of dB overflows the syntheses.
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(w[size_t(i)])) return false;
    return true;
}

void erase_action_area() { display_fill_box(2, 14.7f, 29, 24.7f, light_grey); }

void run_progress(int step) { show_progress(18, 5, step); }

void show_directivity(const array_setup& setup, float peak) {
    erase_action_area();
    const directivity_result d = compute_directivity(setup, peak, run_progress);
    draw_panel(18, 2, 24, 4, " ", 1);
    display_color(white);
    if (d.zero_excitation)
        print_at(20, 3, " Excitation is zero");
    else
        print_using(20, 3, " Directivity = ##.## dB", {d.directivity_db});
    wait_for_esc();
}

bool write_file_or_report(const std::string& name, const std::vector<std::string>& lines) {
    if (file_write_lines(name, lines)) return true;
    show_write_error(name);
    return false;
}

std::vector<std::string> number_lines(const std::vector<float>& values, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(csv_line({values[size_t(i)]}));
    return out;
}

// Settings files: items split at commas and blanks, quoted texts kept whole.
bool settings_line::quoted_at(size_t i) const { return i < items.size() && !items[i].empty() && items[i][0] == '"'; }

namespace {
bool strict_number(const std::string& s, float& v) {
    if (s.empty() || s[0] == '"') return false;
    char* end = nullptr;
    const float x = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(x)) return false;
    v = x;
    return true;
}
}  // namespace

void settings_line::number(size_t i, float& value) const {
    float v = 0;
    if (i < items.size() && strict_number(items[i], v)) value = v;
}

void settings_line::positive(size_t i, float& value) const {
    float v = 0;
    if (i < items.size() && strict_number(items[i], v) && v > 0) value = v;
}

void settings_line::whole(size_t i, float& value, float lo, float hi) const {
    float v = 0;
    if (i < items.size() && strict_number(items[i], v) && v == std::floor(v) && v >= lo && v <= hi) value = v;
}

void settings_line::kind(size_t i, int& value, int lo, int hi) const {
    float v = 0;
    if (i < items.size() && strict_number(items[i], v) && v == std::floor(v) && v >= float(lo) && v <= float(hi))
        value = int(v);
}

void settings_line::text(size_t i, std::string& value) const {
    if (!quoted_at(i)) return;
    const std::string& s = items[i];
    value = s.size() >= 2 && s.back() == '"' ? s.substr(1, s.size() - 2) : s.substr(1);
}

void settings_line::letter(size_t i, std::string& value, const std::string& allowed) const {
    std::string t;
    text(i, t);
    for (char& c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (t.size() == 1 && allowed.find(t[0]) != std::string::npos) value = t;
}

std::vector<settings_line> read_settings_file(const std::string& name) {
    std::vector<settings_line> out;
    const auto lines = file_read_lines(name);
    if (!lines) return out;
    for (const std::string& l : *lines) {
        settings_line sl;
        size_t p = 0;
        while (p < l.size()) {
            const char c = l[p];
            if (c == ',' || c == ' ' || c == '\t' || c == '\r') {
                ++p;
                continue;
            }
            size_t q = p;
            if (c == '"') {
                q = l.find('"', p + 1);
                q = q == std::string::npos ? l.size() : q + 1;
            } else {
                while (q < l.size() && l[q] != ',' && l[q] != ' ' && l[q] != '\t' && l[q] != '\r')
                    ++q;
            }
            sl.items.push_back(l.substr(p, q - p));
            p = q;
        }
        out.push_back(sl);
    }
    return out;
}
