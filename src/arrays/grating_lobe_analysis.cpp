// "Grating Lobe Diagram": grating-lobe circles of a planar array in direction-cosine
// space, optional surface-wave circles, and a cross-hair read-out.
#include <cmath>
#include <string>
#include <vector>

#include "arrays/arrays_catalog.h"
#include "arrays/array_screens.h"
#include "arrays/arrays_analyses.h"
#include "arrays/grating_lobe.h"
#include "numeric/format.h"
#include "platform/display.h"
#include "files/files.h"
#include "platform/fontb.h"
#include "platform/keyboard.h"
#include "plot/pattern_plot.h"
#include "screen/screen.h"

namespace miran::arrays {

using files::file_find_data;
using files::file_read_all;
using numeric::catalog_default;
using numeric::free_format_reader;
using numeric::key_is_char;
using numeric::number_with_sign_space;
using platform::blue;
using platform::cyan;
using platform::dark_grey;
using platform::display_box;
using platform::display_color;
using platform::display_fill_box;
using platform::display_fill_circle;
using platform::display_image;
using platform::display_image_from_words;
using platform::display_line;
using platform::display_locate;
using platform::display_paint;
using platform::display_palette_reset;
using platform::display_put;
using platform::display_view;
using platform::display_view_reset;
using platform::display_window;
using platform::font_draw_text;
using platform::font_select;
using platform::font_set_colour;
using platform::font_set_window;
using platform::key_wait;
using platform::light_blue;
using platform::light_green;
using platform::light_grey;
using platform::light_magenta;
using platform::light_red;
using platform::put_mode;
using platform::white;
using plot::draw_circle;
using screen::choose_menu_item;
using screen::draw_panel;
using screen::draw_picture_box;
using screen::draw_title_box;
using screen::enter_number;
using screen::enter_text;
using screen::entry_status;
using screen::number_mode;
using screen::print_at;
using screen::print_text;
using screen::print_using;
using screen::set_menu_window;
using screen::show_input_error;
using screen::show_message_box;
using screen::text_mode;

namespace key = numeric::key;

namespace {
// Printed from column 30 this clears columns 30 to 74, which wipes a refused entry before it is
// asked for again.
const std::string blank45(45, ' ');

// One object lives through all passes of run_grating_lobe_diagram, so the entries of one pass are
// the starting values of the next. beta_k0 receives either the typed radius or the calculated one.
struct diagram_state {
    float e_spacing = 0;
    float h_spacing = 0;
    float grid_deg = 90;
    std::string surface = "N";
    float beta_k0 = 0;
};

// The entries the diagram starts with: the defaults of its catalog description.
diagram_state start_state() {
    const auto d = [](const char* input) { return catalog_default(arrays_catalog(), "grating-lobe", input); };
    // surface is not read from the catalog and starts as "N".
    diagram_state s;
    s.e_spacing = d("e_spacing_wl");
    s.h_spacing = d("h_spacing_wl");
    s.grid_deg = d("grid_angle_deg");
    s.beta_k0 = d("beta_over_k0");
    return s;
}

// The braces fill grating_lobe_inputs by position, so this order must follow the order of its
// members.
grating_lobe_inputs inputs_of(const diagram_state& d) { return {d.e_spacing, d.h_spacing, d.grid_deg, d.beta_k0}; }

// The sketch is drawn first in picture coordinates, and the window is switched before the input
// panel, which is placed by row and column. The colour is left white for the prompts that follow.
void draw_input_screen() {
    draw_title_box("Grating Lobe Diagram", 0.1f, 3.1f, 6.7f, 0.16f);
    draw_picture_box(0.1f, 3.7f, 3.1f, 6.7f);
    // Two axes around (1.6, 5.2) and the element grid in perspective.
    display_color(light_red);
    display_line(0.35f, 3.95f, 2.95f, 3.95f);
    display_line(2.95f, 3.95f, 2.85f, 3.878f);
    display_line(2.95f, 3.95f, 2.85f, 4.022f);
    display_line(0.55f, 3.95f, 1.05f, 6.5f);
    display_line(1.05f, 6.5f, 0.94f, 6.42f);
    display_line(1.05f, 6.5f, 1.06f, 6.36f);
    // Seven rows of seven dots. Each row up moves right by 0.0875, a quarter of the 0.35 pitch,
    // which gives the grid its lean: the bottom row is shifted by -0.2625 and the top row by
    // +0.2625.
    for (int j = -3; j <= 3; ++j)
        for (int i = -3; i <= 3; ++i)
            display_fill_circle(1.6f + 0.35f * float(i) + 0.0875f * float(j), 5.2f + 0.35f * float(j), 0.06f,
                                light_blue, 0.5f);
    use_screen_window();
    draw_panel(2, 29, 47, 9, "Input Data for Planar Array", 2);
    display_color(white);
}

// The substrate entries and the mode search; false after Esc.
bool calculate_surface_wave(diagram_state& d) {
    draw_panel(13, 29, 47, 6, "Surface Wave Propagation Constant Calculation", 2);
    display_color(white);
    for (;;) {
        // Declared inside the loop, so a refused set starts again from zero, unlike the entries in
        // ask_inputs, which are kept in d.
        float er = 0, t_cm = 0, f_ghz = 0;
        entry_status st = enter_number(16, 30, "Enter the dielectric constant: ", er, number_mode::start_empty);
        if (st == entry_status::escaped) return false;
        st = enter_number(17, 30, "Enter the substrate thickness (cm): ", t_cm, number_mode::start_empty);
        if (st == entry_status::escaped) return false;
        st = enter_number(18, 30, "Enter the frequency (GHz): ", f_ghz, number_mode::start_empty);
        if (st == entry_status::escaped) return false;
        // The solver reports through the callback, and print_text is given no position, so the
        // text cursor is put on row 24 before the solve.
        display_locate(24, 30);
        const slab_circle c = slab_surface_wave_circle(er, t_cm, f_ghz, [](const std::string& m) { print_text(m); });
        if (c.status.ok()) {
            draw_panel(13, 29, 47, 6, "", 0);
            if (c.modes > 1) {
                show_message_box(14, 23, 28, 4,
                                 {number_with_sign_space(float(c.modes)) + " surface wave modes found", " ",
                                  "            will use first mode          ", " "},
                                 light_green, 2);
                // The box was placed by row and column (14, 23), while this fill takes x before y,
                // hence the swapped pair for the same corner.
                display_fill_box(23, 14, 53, 20, light_grey);
            }
            // Written only once a slab is accepted; after Esc the earlier radius is still in d.
            d.beta_k0 = c.beta_k0;
            return true;
        }
        show_input_error();
        for (int r = 16; r <= 18; ++r)
            print_at(float(r), 30, blank45);
    }
}

// The input pass; false when the user leaves the analysis.
bool ask_inputs(diagram_state& d) {
    // The entries go straight into d, so after a refusal the prompts are handed the values just
    // typed. The spacings and the angle are checked together once all three are in, and a refusal
    // asks for all three again.
    entry_status st = entry_status::entered;
    for (;;) {
        st = enter_number(5, 30, "Enter the E-plane spacing (wavelengths): ", d.e_spacing,
                          number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        st = enter_number(6, 30, "Enter the H-plane spacing (wavelengths): ", d.h_spacing,
                          number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        st = enter_number(7, 30, "Enter array grid angle (deg): ", d.grid_deg, number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        // This check does not look at beta_k0, which is why a typed radius has its own check
        // further down.
        if (grating_lobe_check(inputs_of(d)).ok()) break;
        show_input_error();
        for (int r = 5; r <= 7; ++r)
            print_at(float(r), 30, blank45);
    }
    st = enter_text(8, 30, "Plot surface wave circles (Y/N)? ", d.surface, text_mode::one_letter);
    if (st == entry_status::escaped) return false;
    // beta_k0 keeps whatever it held before, so the drawing code has to consult surface before it
    // uses the radius for a circle.
    if (d.surface != "Y") return true;
    const std::vector<std::string> menu = {"Surface Wave Prop. Constant", " ... By Calculation  ",
                                           " ... User Entry      "};
    const int sel = choose_menu_item(13, 21, 2, 31, menu, light_magenta, 1);
    // The first string is the menu's heading, so choice 1 is the calculation and the remaining
    // choice falls through to the typed entry. 0 leaves the analysis, as Esc does at the prompts.
    if (sel == 0) return false;
    if (sel == 1) return calculate_surface_wave(d);
    for (;;) {
        // Asked on row 8, over the Y/N question, and repeated until the radius is within the range
        // that can be drawn.
        st = enter_number(8, 30, "Enter surface wave prop. constant (\xE1/ko): ", d.beta_k0,
                          number_mode::show_unless_zero);
        if (st == entry_status::escaped) return false;
        if (surface_wave_circle_check(d.beta_k0).ok()) return true;
        show_input_error();
        // Up to the panel's right edge and no further.
        print_at(8, 30, blank45 + "  ");
    }
}

// The cross-hair image: XHAIR.SCR when it holds a whole image, else one built here.
bool load_crosshair(display_image& image) {
    // A false result is no failure: image is filled either way, and the result tells run_cursor
    // which vertical offset the image needs.
    const auto path = file_find_data("XHAIR.SCR");
    if (path) {
        const auto text = file_read_all(*path);
        if (text) {
            free_format_reader reader(*text);
            std::vector<int16_t> words;
            float v = 0;
            // A value beyond a 16-bit word ends the image short: the built-in cross is used.
            while (words.size() < 60 && reader.next_number(v) && v >= -32768 && v <= 32767)
                words.push_back(int16_t(v));
            // Reading stops at 60 words, so further numbers in the file are ignored, while a
            // shorter list falls through to the built-in cross.
            if (words.size() == 60 && display_image_from_words(words, image) && image.width > 0 && image.height > 0)
                return true;
        }
    }
    // A cross 15 x 11 pixels (about 0.2 x 0.2 units of the diagram) in light red,
    // two pixels thick so that it shows on the axes too.
    image.width = 15;
    image.height = 11;
    // Attribute 0 leaves a pixel unchanged under XOR, so only the arms of the cross show. Width,
    // height and pixels are all set afresh here, whatever a rejected file image left behind.
    image.attrs.assign(size_t(image.width * image.height), 0);
    // The arms cover rows 4 and 5 and columns 6 and 7. Where they meet the colour is assigned
    // twice, not combined, so the crossing stays light red.
    for (int x = 0; x < image.width; ++x)
        for (int y = 4; y <= 5; ++y)
            image.attrs[size_t(y * image.width + x)] = light_red;
    for (int y = 0; y < image.height; ++y)
        for (int x = 6; x <= 7; ++x)
            image.attrs[size_t(y * image.width + x)] = light_red;
    return false;
}

// This view shares its centre pixel (417, 165) with the larger one in show_diagram and has
// practically its scale: 412 pixels for 6 units against 440 for 6.4 across, and 50 pixels a unit
// down in both. Lobe circles drawn here therefore line up with the axes drawn there. Changing one
// view means changing the other.
void diagram_view() {
    display_view(211, 15, 623, 315);
    display_window(-3, -3, 3, 3, false);
}

// Draws in three coordinate systems in turn: the page of 10 by 7.5 for the panels, the larger plot
// view for the unit circle and axes, and the inner view for the lobes. The order matters, because
// later drawing lies over earlier.
void show_diagram(const diagram_state& d) {
    display_window(0, 0, 10, 7.5f, false);
    display_fill_box(3.3f, 7.5f, 10, 2, light_grey);
    // The extra beta line on row 18 needs room, so the panel's lower edge drops from 2.3 to 2.0.
    const bool with_beta = d.surface != "N";
    display_fill_box(0.1f, 3.4f, 3.1f, with_beta ? 2.0f : 2.3f, blue);
    display_box(0.1f, 3.4f, 3.1f, with_beta ? 2.0f : 2.3f, white);
    display_fill_box(0.1f, 1.6f, 3.1f, 0.8f, blue);
    display_box(0.1f, 1.6f, 3.1f, 0.8f, white);
    display_color(white);
    if (with_beta) print_using(18, 3, "!/ko=#.######        ", {"\xE1", d.beta_k0});
    print_using(15, 3, "E-plane spacing=#.###", {d.e_spacing});
    print_using(16, 3, "H-plane spacing=#.###", {d.h_spacing});
    print_using(17, 3, "Grid angle = ##.#!   ", {d.grid_deg, "\xF8"});

    display_view(197, 5, 637, 325);
    display_window(-3.2f, -3.2f, 3.2f, 3.2f, false);
    display_color(cyan);
    // The unit circle bounds visible space, the directions with real angles. Its cyan outline has
    // to be closed before the fill, which uses cyan as the border colour, and the axes come
    // afterwards so that they neither stop the fill nor get covered by it.
    draw_circle(0, 0, 1, 0);
    display_paint(0, 0, cyan, cyan);
    display_color(dark_grey);
    display_line(-3.1f, 0, 3.2f, 0);
    display_line(3.2f, 0, 3.1f, -0.08f);
    display_line(3.2f, 0, 3.1f, 0.08f);
    display_line(0, -3.1f, 0, 3.2f);
    display_line(0, 3.2f, -0.08f, 3.1f);
    display_line(0, 3.2f, 0.08f, 3.1f);
    // Tick marks at each whole unit from -3 to 3 on both axes.
    for (int k = -3; k <= 3; ++k) {
        display_line(float(k), -0.05f, float(k), 0.05f);
        display_line(-0.05f, float(k), 0.05f, float(k));
    }
    font_set_window(-3.2f, -3.2f, 3.2f, 3.2f, 0);
    font_select(3);
    font_set_colour(white);
    font_draw_text(3.05f, 0.45f, "u");
    font_draw_text(0.13f, 3.34f, "v");

    diagram_view();
    // The inputs were checked as they were typed; a refusal would leave the list empty.
    for (const lobe_centre& c : grating_lobe_centres(inputs_of(d)).centres) {
        // Circles wholly outside the window draw nothing; skipping them keeps far
        // centres (tiny spacings) out of the pixel arithmetic.
        const float reach = 3 + std::max(1.0f, d.beta_k0) + 1;
        // Reach is the window's half width, the larger circle radius and one unit to spare. With
        // beta_k0 = 1.5 it is 5.5: a spacing of 0.5 puts centres at u = 0, 2 and 4 either side,
        // all kept, while a spacing of 0.1 puts the first at 10, which is skipped.
        if (std::fabs(c.u) > reach || std::fabs(c.v) > reach) continue;
        display_color(light_blue);
        // A beam steered to a point inside one of these circles brings a grating lobe into visible
        // space. At a spacing of 0.5 the nearest circle is centred 2 units out and just touches
        // the filled one.
        draw_circle(c.u, c.v, 1, 0);
        if (d.surface == "Y") {
            display_color(light_green);
            draw_circle(c.u, c.v, d.beta_k0, 1);
        }
    }
}

// Text is printed with the view reset, and the diagram view is set again afterwards because the
// cursor images are placed in its units.
void print_cursor_status() {
    display_view_reset();
    display_color(white);
    print_at(25, 1,
             std::string("   Use \x1B\x1A(Theta) \x18\x19(Phi) to move cursor  ") +
                 "   PrtSc for EGAD       Esc to  quit   ");
    diagram_view();
}

void run_cursor() {
    display_image hair;
    const bool from_file = load_crosshair(hair);
    // The built-in cross is placed by its upper-left corner so that it centres on (u, v).
    const float dy = from_file ? -0.1f : 0.1f;
    print_cursor_status();
    crosshair_state s;
    float u0 = 0, v0 = 0;
    display_color(light_red);
    // XOR drawing removes an image when it is drawn a second time in the same place. This first
    // copy is what the loop's first erase at (0, 0) cancels; without it that pass would draw the
    // cross twice and show nothing.
    display_put(-0.1f, dy, hair, put_mode::xor_);
    for (;;) {
        float u = 0, v = 0;
        crosshair_uv(s, u, v);
        // Erase at the old position first, then draw at the new one. Both must use the same image
        // and offset, or traces stay on the diagram.
        display_put(u0 - 0.1f, v0 + dy, hair, put_mode::xor_);
        display_put(u - 0.1f, v + dy, hair, put_mode::xor_);
        u0 = u;
        v0 = v;
        // The read-out is printed outside the diagram view, which has to be back before the next
        // pass moves the cross.
        display_view_reset();
        display_color(white);
        print_using(21, 3, "Theta=##.#, Phi=####.#", {s.theta_deg, s.phi_deg});
        print_using(22, 3, "u=##.###,     v=##.###", {u, v});
        diagram_view();
        const std::string k = key_wait();
        // Esc is taken here, before the key rule, which would leave the position unchanged and
        // keep the loop running.
        if (key_is_char(k, key::esc)) break;
        s = crosshair_after_key(s, k);
    }
    display_view_reset();
}
}  // namespace

// Esc at the cursor only ends run_cursor and returns to the input screen with the entries kept in
// d; Esc during the inputs ends the analysis.
void run_grating_lobe_diagram() {
    diagram_state d = start_state();
    for (;;) {
        draw_input_screen();
        if (!ask_inputs(d)) break;
        show_diagram(d);
        run_cursor();
    }
    // Resets the view and palette and sets the menu window before control goes back to the caller.
    display_view_reset();
    display_palette_reset();
    set_menu_window();
}

}  // namespace miran::arrays
