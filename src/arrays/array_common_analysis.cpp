// Dialogs, table and steps shared by the linear and planar array screens.
#include <cmath>
#include <cstdlib>

#include "arrays/array_screens.h"
#include "arrays/array_settings.h"
#include "arrays/directivity.h"
#include "arrays/synthesis.h"
#include "numeric/format.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "screen/screen.h"

namespace miran::arrays {

using files::file_exists;
using files::file_write_lines;
using numeric::csv_line;
using numeric::general_number;
using numeric::key_is_char;
using numeric::round_half_even;
using platform::beep;
using platform::blue;
using platform::display_box;
using platform::display_color;
using platform::display_fill_box;
using platform::display_get;
using platform::display_image;
using platform::display_line;
using platform::display_put;
using platform::key_poll;
using platform::key_wait;
using platform::light_blue;
using platform::light_green;
using platform::light_grey;
using platform::put_mode;
using platform::white;
using screen::choose_menu_item;
using screen::draw_centred_title_box;
using screen::draw_panel;
using screen::draw_picture_box;
using screen::enter_number;
using screen::enter_text;
using screen::entry_status;
using screen::number_mode;
using screen::print_at;
using screen::print_using;
using screen::set_menu_window;
using screen::show_file_not_found;
using screen::show_fixed_message;
using screen::show_input_error;
using screen::show_message_box;
using screen::show_progress;
using screen::show_write_error;
using screen::text_mode;
using screen::wait_for_esc;

namespace key = numeric::key;

// Entry 0 is the title and the rest follow the order of amplitude_kind, because a choice is cast
// straight to that type. A new row also needs a new kind and a larger item count in the call from
// select_entry.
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

// An element's kind is its index in this list, so the rows must keep the order of the element
// constants.
const std::vector<std::string>& element_menu() {
    static const std::vector<std::string> m = {"      Element Types",     "   Isotropic           ",
                                               "   Dipole              ", "   Slot in Ground Plane",
                                               "   Rectangular Patch   ", "   Circular Patch      "};
    return m;
}

// The order is that of the switch in run_array, where the fifth row is the default case.
const std::vector<std::string>& select_action_menu() {
    static const std::vector<std::string> m = {"      Select Action",     "Enter Array Data & Compute",
                                               "Plot Patterns",           "File Coefficients / Patterns",
                                               "Type A / P Coefficients", "Compute Directivity"};
    return m;
}

// The row numbers are used in two places, the switch in select_entry and the table in
// entry_item_of; moving a row means changing both.
const std::vector<std::string>& select_entry_menu() {
    static const std::vector<std::string> m = {
        "        Select Entry", "   Array Size & Frequency", "   Amplitude Distribution", "   Phase Distribution",
        "   Element Type",      "   Pattern Type",           "   Compute Pattern"};
    return m;
}

namespace {
const std::string blank46(46, ' ');

}  // namespace

// Comes back true only with a name that is storable, not empty and belongs to an existing file;
// every other name is asked again until Esc.
bool enter_data_file_name(float row, float col, std::string& name) {
    for (;;) {
        entry_status st = entry_status::entered;
        st = enter_text(row, col, "Data file name: ", name, text_mode::free_text);
        if (st == entry_status::escaped) return false;
        // Tested ahead of the file lookup, so that a name with a double quote gets its own message
        // and not the one for a missing file.
        if (!storable_text(name)) {
            show_unstorable_name();
        } else if (!name.empty() && file_exists(name)) {
            return true;
        } else {
            show_file_not_found();
        }
        print_at(row, 33, blank46);
        // A refused name is dropped, so the next prompt starts empty, and Esc at that point leaves
        // the caller's entry empty too.
        name.clear();
    }
}

void enter_amplitude_distribution(float top, float left, int n, int width, const std::vector<std::string>& menu,
                                  amplitude_entries& a, int& status) {
    const int sel = choose_menu_item(top, left, n, width, menu, light_blue, int(a.kind));
    if (sel == 0) {
        // Esc at the menu changes nothing in the entries, unlike Esc in a field below.
        status = 2;
        return;
    }
    a.kind = amplitude_kind(sel);
    print_at(9, 33, "Amplitude Distribution:" + menu[size_t(sel)]);
    print_at(10, 33, blank46);
    entry_status st = entry_status::entered;
    // Assumed until the end is reached: each early return below is an Esc inside a field and
    // reports 1, and only the last line turns it into -1.
    status = 1;
    switch (a.kind) {
        case amplitude_kind::chebyshev:
            for (;;) {
                st = enter_number(10, 35, "Sidelobe level (+dB): ", a.sidelobe_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                // The check sees the whole amplitude entry, with the new kind already set, so it
                // applies the rules of that kind.
                if (amplitude_check(a).ok()) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case amplitude_kind::taylor:
            // After a refusal both numbers are asked again, since the check covers the pair.
            for (;;) {
                st = enter_number(10, 35, "Sidelobe level (+dB): ", a.sidelobe_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                st = enter_number(10, 63, "n-bar: ", a.nbar, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                // n-bar is a whole number: 4.9 becomes 4 before the check, so the check and the
                // panel see the value that is used.
                a.nbar = std::trunc(a.nbar);
                if (amplitude_check(a).ok()) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case amplitude_kind::pedestal:
            for (;;) {
                st = enter_number(10, 35, "Pedestal level (-dB): ", a.pedestal_db, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
                if (amplitude_check(a).ok()) break;
                show_input_error();
                print_at(10, 33, blank46);
            }
            break;
        case amplitude_kind::file:
            // Esc here leaves status at 1, so the caller opens the distribution menu again.
            if (!enter_data_file_name(10, 35, a.file)) return;
            break;
        default: break;
    }
    status = -1;
}

void enter_element_type(float top, float left, int n, int width, const std::vector<std::string>& menu,
                        element_entries& e, int& status) {
    const int sel = choose_menu_item(top, left, n, width, menu, light_blue, e.kind);
    if (sel == 0) {
        status = 2;
        return;
    }
    e.kind = sel;
    print_at(16, 33, "Element type:" + menu[size_t(sel)]);
    // The kinds use different numbers of rows, so all three are cleared before the new questions
    // appear.
    for (int r = 17; r <= 19; ++r)
        print_at(float(r), 33, blank46);
    entry_status st = entry_status::entered;
    status = 1;
    if (e.kind == element_dipole) {
        // A wrong letter is simply asked again, without a message; Esc is the only other way out.
        do {
            st = enter_text(17, 35, "Polarization of elements: (X/Y/Z)? ", e.polarization, text_mode::one_letter);
            if (st == entry_status::escaped) return;
        } while (e.polarization != "X" && e.polarization != "Y" && e.polarization != "Z");
    } else if (e.kind != element_isotropic) {
        // Only a dipole may be polarized along Z. After a change from a Z dipole to a slot or
        // patch the old letter would be offered and then rejected, so it becomes X first.
        if (e.polarization == "Z") e.polarization = "X";
        do {
            st = enter_text(17, 35, "Polarization of elements: (X/Y)? ", e.polarization, text_mode::one_letter);
            if (st == entry_status::escaped) return;
        } while (e.polarization != "X" && e.polarization != "Y");
    }
    // The sizes are not checked here. A refused one comes back from the compute step, where
    // entry_item_of leads to this dialog again.
    switch (e.kind) {
        case element_dipole: {
            st = enter_number(18, 35, "Dipole length (cm): ", e.length_cm, number_mode::show_unless_zero);
            if (st == entry_status::escaped) return;
            // There is no separate flag for the ground plane: a height above zero means there is
            // one, and the default answer is derived from that.
            std::string ground = e.height_cm > 0 ? "Y" : "N";
            st = enter_text(19, 35, "Ground plane (Y/N)? ", ground, text_mode::one_letter);
            if (st == entry_status::escaped) return;
            // Any answer but N counts as yes. The separation is then asked on the same row, over
            // the question.
            if (ground != "N") {
                st = enter_number(19, 35, "Ground plane separation (cm): ", e.height_cm, number_mode::show_unless_zero);
                if (st == entry_status::escaped) return;
            } else {
                // Zero is how the entries record that there is no ground plane, and
                // print_element_lines reads it the same way.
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

// Elements count from 1, so both vectors need ntot + 1 entries. The table covers whatever is on
// the screen; the caller saves and restores it.
void show_coefficient_table(float top, float left, float bottom, float right, int ntot,
                            const std::vector<float>& amplitude, const std::vector<float>& phase_deg) {
    display_fill_box(left, top, right, bottom, blue);
    display_box(left, top, right, bottom, white);
    display_box(left + 0.4f, top + 0.2f, right - 0.4f, bottom - 0.2f, white);
    display_line(left + 0.4f, top + 2.5f, right - 0.4f, top + 2.5f, white);
    display_color(white);
    print_at(top + 1, left + 2, " Element  Amplitude  dB    Phase");
    print_at(25, 1, "           Use SPACEBAR to pause/continue;");
    // With top 3 and bottom 24 this is 16: elements 1 to 17 fill rows 6 to 22. From element 18 on
    // the window scrolls by reprinting, first 2 to 18, in those same rows.
    const int v = round_half_even(bottom - top - 5);
    auto line = [&](int s) { return coefficient_line(s, amplitude[size_t(s)], phase_deg[size_t(s)]); };
    for (int r = 1; r <= ntot; ++r) {
        if (r < v + 2) {
            print_at(top + 2 + float(r), left + 1, line(r));
        } else {
            for (int s = r - v; s <= r; ++s)
                print_at(top + 3 + float(v - (r - s)), left + 1, line(s));
        }
        // Looked at once per element without waiting, so the listing runs on until a key is
        // pressed.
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
    // The finished table stays up until Esc; otherwise the caller would restore the screen at
    // once.
    wait_for_esc();
}

// Texts, rows and columns are those of enter_amplitude_distribution, so loaded values look the
// same as typed ones. A prompt moved there has to be moved here too.
void print_amplitude_lines(const amplitude_entries& a) {
    print_at(9, 33, "Amplitude Distribution:" + amplitude_menu()[size_t(a.kind)]);
    print_at(10, 33, blank46);
    switch (a.kind) {
        case amplitude_kind::chebyshev:
            print_at(10, 35, "Sidelobe level (+dB): " + general_number(a.sidelobe_db));
            break;
        case amplitude_kind::taylor:
            print_at(10, 35, "Sidelobe level (+dB): " + general_number(a.sidelobe_db));
            print_at(10, 63, "n-bar: " + general_number(a.nbar));
            break;
        case amplitude_kind::pedestal:
            print_at(10, 35, "Pedestal level (-dB): " + general_number(a.pedestal_db));
            break;
        case amplitude_kind::file: print_at(10, 35, "Data file name: " + a.file); break;
        default: break;
    }
}

void print_element_lines(const element_entries& e) {
    print_at(16, 33, "Element type:" + element_menu()[size_t(e.kind)]);
    for (int r = 17; r <= 19; ++r)
        print_at(float(r), 33, blank46);
    if (e.kind == element_dipole) print_at(17, 35, "Polarization of elements: (X/Y/Z)? " + e.polarization);
    // Relies on the numbering of the kinds: the slot and both patches come after the dipole. An
    // isotropic element has no polarization and matches neither test.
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
    // \x18 and \x19 show as up and down arrows in the PC character set.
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

// Reaches from row 14.7, where the Select Action menu begins, to below the option panels, so
// neither shows behind progress or results.
void erase_action_area() { display_fill_box(2, 14.7f, 29, 24.7f, light_grey); }

// Handed to the pattern and directivity calculations as their callback. It draws inside the action
// area, so that area is erased before either starts.
void run_progress(int step) { show_progress(18, 5, step); }

void show_directivity(const array_setup& setup, float peak) {
    erase_action_area();
    const directivity_result d = compute_directivity(setup, peak, run_progress);
    draw_panel(18, 2, 24, 4, " ", 1);
    display_color(white);
    // Tested before the status, so that an array with no excitation gets its own message and not
    // the one for a directivity that is too large.
    if (d.zero_excitation)
        print_at(20, 3, " Excitation is zero");
    else if (!d.status.ok())
        print_at(20, 3, " Directivity too large");
    else
        print_using(20, 3, " Directivity = ##.## dB", {d.directivity_db});
    wait_for_esc();
}

// The settings file keeps a name in double quotes, with no escape for one inside.
void show_unstorable_name() {
    show_fixed_message({"     No \" In A File Name", " ", "        Re-enter Filename", " "});
}

void show_no_pattern() { show_fixed_message({"     No Pattern On Hand", " ", "  Choose Compute Pattern", " "}); }

// The user has already been told when this returns false, so a caller may ignore the result.
bool write_file_or_report(const std::string& name, const std::vector<std::string>& lines) {
    if (file_write_lines(name, lines)) return true;
    show_write_error(name);
    return false;
}

// Reads values[1] to values[count], so the vector must hold count + 1 entries; a count of zero
// gives no lines.
std::vector<std::string> number_lines(const std::vector<float>& values, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(csv_line({values[size_t(i)]}));
    return out;
}

}  // namespace miran::arrays
