// Screens and batch mode compute the same thing: seeded random inputs, typed
// in their longest forms (seven significant digits, negative where the input
// allows, E and D exponents), go through each analysis screen headless and
// through `miran run`; every number the screen prints must be the batch
// result in the screen's picture (the text form prints with it).
//
// One table per analysis: the key script (each {name} is replaced by the text
// typed for that input), the inputs drawn and their ranges (within the
// catalogue's), and where each printed number stands: a row, the text it
// follows, and the batch outputs it shows, in order ("table/ROW/column" for a
// table's cell). MIRAN_AGREE_CASES sets the cases per analysis (more for a
// long run), MIRAN_AGREE_SEED the seed.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// real spreads values evenly between lo and hi, positive_log spreads them evenly over the
// logarithm and needs lo above zero, and whole yields integers that are typed as plain digits,
// without the exponent forms.
enum class draw { real, positive_log, whole };

// The name does double duty: it is the mark looked up in the key script and the key of the
// name=value argument given to the batch run. Inputs are drawn in list order from one generator,
// so reordering or inserting one changes the values a given seed produces.
struct input_spec {
    std::string name;
    double lo, hi;
    draw how = draw::real;
    // For lo 2, hi 8 and step 2 the choices are 2, 4, 6 and 8; for lo 1, hi 3 and step 2 they are
    // 1 and 3.
    int step = 1;  // whole: lo, lo + step, ... up to hi
};

// A row whose outputs the batch does not give (a mode the slab does not have)
// must show no numbers after its label.
struct printed_row {
    // Counted from 1; the test subtracts one to index the snapshot.
    int row;
    // An empty label matches at the start of the column slice, so the numbers of the whole slice
    // are taken.
    std::string after;                // the label the numbers follow on that row
    // The first entry decides whether the batch gives this row at all, so the list must hold at
    // least one name by the time the test reads it.
    std::vector<std::string> values;  // batch outputs, in the order printed
    // Without this flag the count of numbers on the row must match exactly, so a stray extra
    // number fails the case.
    bool leading = false;             // only the row's first numbers are these (more may follow)
    // Both limits count from 1 and are inclusive. Narrowing them keeps numbers drawn beside a
    // table out of the comparison.
    int from_col = 1;                 // the columns of the row that hold the numbers
    int to_col = 80;
};

// The tables below fill this by position, so the order of the members matters.
struct analysis_case {
    std::string analysis;  // the batch name
    // Bare Enter keys and constants typed here have to lead to the same inputs the batch run gets,
    // either through fixed or through the batch's own defaults; otherwise the two sides compute
    // different problems.
    std::string keys;      // the key script, {name} for a drawn input
    std::vector<input_spec> inputs;
    // Written as name=value and placed right after the analysis name on the batch command line. It
    // must change together with the constant in the key script that it mirrors.
    std::string fixed;  // batch inputs the script types as constants
    std::vector<printed_row> printed;
};

// The number of Down keys before the first Enter is the position in the opening menu: none for
// wires, one for arrays, two for horns, three for patches and four for lines. Reordering that menu
// means changing these prefixes.
const std::string wire_menu = "<Enter>";
const std::string patch_menu = "<Down><Down><Down><Enter>";

// gtest names a case by its analysis, not its bytes.
void PrintTo(const analysis_case& s, std::ostream* os) { *os << s.analysis; }

// Maps consecutive screen rows to consecutive batch rows. With first_row 16, screen row 16 shows
// impedance/1 and screen row 22 shows impedance/7, which leaves row 23 for the bandwidth line the
// patch cases add.
std::vector<printed_row> impedance_table(int first_row) {
    std::vector<printed_row> rows;
    for (int i = 0; i < 7; ++i) {
        const std::string r = "impedance/" + std::to_string(i + 1) + "/";
        rows.push_back({first_row + i, "", {r + "freq_ghz", r + "zin_re_ohm", r + "zin_im_ohm"}});
    }
    return rows;
}

std::vector<analysis_case> cases_of_every_analysis() {
    std::vector<analysis_case> s;
    // The director count is typed as the constant 2 and repeated in fixed, because the script has
    // exactly two pairs of director length and spacing to fill.
    s.push_back({"yagi",
                 wire_menu + "<Down><Down><Down><Enter>{freq_ghz}<Enter>2<Enter>{radius_cm}<Enter><Backspace>{modes}"
                             "<Enter>{reflector_length_cm}<Enter>{fed_length_cm}<Enter>{fed_spacing_cm}<Enter>"
                             "{director1_length_cm}<Enter>{director1_spacing_cm}<Enter>{director2_length_cm}<Enter>"
                             "{director2_spacing_cm}<Enter><Snap>",
                 {{"freq_ghz", 0.9, 1.1},
                  {"radius_cm", 0.02, 0.3, draw::positive_log},
                  {"modes", 1, 3, draw::whole},
                  {"reflector_length_cm", 14.5, 16.5},
                  {"fed_length_cm", 13.5, 15.5},
                  {"fed_spacing_cm", 3, 12},
                  {"director1_length_cm", 12, 14.5},
                  {"director1_spacing_cm", 3, 12},
                  {"director2_length_cm", 12, 14.5},
                  {"director2_spacing_cm", -12, 12}},
                 "directors=2",
                 {{18, "Input impedance=", {"zin_re_ohm", "zin_im_ohm"}},
                  {19, "Forward gain=", {"forward_gain_db"}},
                  {20, "Front-to-back ratio=", {"front_to_back_db"}}}});
    // The smallest separation, 0.25, is larger than the two largest radii together, 0.1 + 0.1, so
    // the drawn wires stay apart when the separation is measured between their centres.
    s.push_back({"folded-dipole",
                 wire_menu + "<Down><Down><Enter>{freq_ghz}<Enter>{length_cm}<Enter>{radius1_cm}<Enter>{radius2_cm}"
                             "<Enter>{separation_cm}<Enter><Backspace>{modes}<Enter><Snap>",
                 {{"freq_ghz", 0.5, 2},
                  {"length_cm", 10, 20},
                  {"radius1_cm", 0.005, 0.1, draw::positive_log},
                  {"radius2_cm", 0.005, 0.1, draw::positive_log},
                  {"separation_cm", 0.25, 3},
                  {"modes", 1, 9, draw::whole}},
                 "",
                 {{17, "Equivalent radius=", {"equivalent_radius_cm"}},
                  {18, "Isolated dipole impedance=", {"isolated_re_ohm", "isolated_im_ohm"}},
                  {19, "T-line characteristic impedance=", {"line_z0_ohm"}},
                  {20, "Folded dipole input impedance=", {"zin_re_ohm", "zin_im_ohm"}}}});
    // The y ranges, -20 to -5 and 5 to 20, keep the two dipoles at least 10 cm apart whatever x
    // positions are drawn. The step of 2 limits modes to 1 or 3.
    s.push_back({"finite-array",
                 "<Down><Enter><Down><Down><Down><Enter>{freq_ghz}<Enter>2<Enter>{length_cm}<Enter>{radius_cm}<Enter>"
                 "<Backspace>{modes}<Enter><Backspace>{generator_ohm}<Enter>"
                 "<Backspace>{dipole1_x_cm}<Enter><Backspace>{dipole1_y_cm}<Enter>"
                 "<Backspace>{dipole1_feed_re_v}<Enter><Backspace>{dipole1_feed_im_v}<Enter>"
                 "<Backspace>{dipole2_x_cm}<Enter><Backspace>{dipole2_y_cm}<Enter>"
                 "<Backspace>{dipole2_feed_re_v}<Enter><Backspace>{dipole2_feed_im_v}<Enter><Snap>",
                 {{"freq_ghz", 0.5, 2},
                  {"length_cm", 10, 20},
                  {"radius_cm", 0.005, 0.2, draw::positive_log},
                  {"modes", 1, 3, draw::whole, 2},
                  {"generator_ohm", -50, 100},
                  {"dipole1_x_cm", -20, 20},
                  {"dipole1_y_cm", -20, -5},
                  {"dipole1_feed_re_v", -2, 2},
                  {"dipole1_feed_im_v", -2, 2},
                  {"dipole2_x_cm", -20, 20},
                  {"dipole2_y_cm", 5, 20},
                  {"dipole2_feed_re_v", -2, 2},
                  {"dipole2_feed_im_v", -2, 2}},
                 "dipoles=2",
                 {{18, "Zin(1)=", {"input_impedance/1/zin_re_ohm", "input_impedance/1/zin_im_ohm"}},
                  {19, "Zin(2)=", {"input_impedance/2/zin_re_ohm", "input_impedance/2/zin_im_ohm"}}}});
    {
        // Built as a named object rather than pushed directly, because the bandwidth row has to be
        // appended to the rows that impedance_table returns.
        analysis_case rect{"rect-patch",
                           patch_menu + "<Enter>{length_cm}<Enter>{width_cm}<Enter>{eps_r}<Enter>{height_cm}<Enter>"
                                        "<Backspace>{probe_cm}<Enter><Enter><Snap>",
                           {{"length_cm", 1, 6},
                            {"width_cm", 1, 6},
                            {"eps_r", 1, 10},
                            {"height_cm", 0.03, 0.3, draw::positive_log},
                            {"probe_cm", 0, 1}},
                           "",
                           impedance_table(16)};
        rect.printed.push_back({23, "Approx. bandwidth (VSWR=2) =", {"bandwidth_percent"}});
        s.push_back(rect);
    }
    {
        // Twelve Backspaces come before the probe value, where the rectangular patch sends one, so
        // that a longer text already in the field is gone before the new digits arrive.
        analysis_case circ{"circ-patch",
                           patch_menu + "<Down><Enter>{radius_cm}<Enter>{eps_r}<Enter>{height_cm}<Enter>"
                                        "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>"
                                        "<Backspace><Backspace><Backspace><Backspace><Backspace><Backspace>"
                                        "{probe_cm}<Enter><Enter><Snap>",
                           {{"radius_cm", 1, 4},
                            {"eps_r", 1, 10},
                            {"height_cm", 0.03, 0.3, draw::positive_log},
                            {"probe_cm", 0.05, 1}},
                           "",
                           impedance_table(16)};
        circ.printed.push_back({23, "Approx. bandwidth (VSWR=2) =", {"bandwidth_percent"}});
        s.push_back(circ);
    }
    {
        analysis_case ap{"aperture-patch",
                         patch_menu + "<Down><Down><Enter>{eps_r}<Enter>{height_cm}<Enter>{length_cm}<Enter>"
                                      "{width_cm}<Enter>{feed_eps_r}<Enter>{feed_height_cm}<Enter>{slot_length_cm}"
                                      "<Enter>{slot_width_cm}<Enter>{feed_width_cm}<Enter>{stub_length_cm}<Enter>"
                                      "<Enter><Snap>",
                         {{"eps_r", 2, 4},
                          {"height_cm", 0.1, 0.2},
                          {"length_cm", 3, 5},
                          {"width_cm", 2.5, 4},
                          {"feed_eps_r", 2, 4},
                          {"feed_height_cm", 0.1, 0.2},
                          {"slot_length_cm", 0.8, 1.5},
                          {"slot_width_cm", 0.05, 0.15},
                          {"feed_width_cm", 0.3, 0.6},
                          {"stub_length_cm", 0.3, 1.2}},
                         "",
                         {}};
        // This table has five rows instead of the seven of the other patches, so impedance_table
        // does not fit: impedance/1 to impedance/5 stand on screen rows 17 to 21 and the bandwidth
        // follows on 22.
        for (int i = 0; i < 5; ++i) {
            const std::string r = "impedance/" + std::to_string(i + 1) + "/";
            ap.printed.push_back({17 + i, "", {r + "freq_ghz", r + "zin_re_ohm", r + "zin_im_ohm"}});
        }
        ap.printed.push_back({22, "Approx. bandwidth (VSWR=2) =", {"bandwidth_percent"}});
        s.push_back(ap);
    }
    // The two bare Enters after modes type no value and fixed is empty, so what the screen takes
    // at those prompts has to equal the batch defaults.
    s.push_back({"dipole",
                 wire_menu + "<Enter>{freq_ghz}<Enter>{length_cm}<Enter>{radius_cm}<Enter><Backspace>{modes}<Enter>"
                             "<Enter><Enter><Snap>",
                 {{"freq_ghz", 0.3, 3, draw::positive_log},
                  {"length_cm", 5, 30},
                  {"radius_cm", 0.002, 0.2, draw::positive_log},
                  {"modes", 1, 9, draw::whole}},
                 "",
                 {{17, "Dipole input impedance=", {"zin_re_ohm", "zin_im_ohm"}},
                  {18, "Dipole gain=", {"gain_db"}},
                  {19, "Efficiency=", {"efficiency_percent"}}}});
    // Both result rows carry the same label, so the row number alone tells the two units apart.
    // The N is a typed constant with no counterpart in fixed, which means it has to match the
    // batch default.
    s.push_back({"dipole-rcs",
                 wire_menu + "<Down><Enter>{freq_ghz}<Enter>{length_cm}<Enter>{radius_cm}<Enter><Backspace>{modes}"
                             "<Enter>N<Enter>{incidence_deg}<Enter>{scattering_deg}<Enter><Snap>",
                 {{"freq_ghz", 0.3, 3, draw::positive_log},
                  {"length_cm", 5, 30},
                  {"radius_cm", 0.002, 0.2, draw::positive_log},
                  {"modes", 1, 9, draw::whole},
                  {"incidence_deg", -180, 180},
                  {"scattering_deg", -180, 180}},
                 "",
                 {{19, "Dipole RCS =", {"rcs_dbsm"}}, {20, "Dipole RCS =", {"rcs_db_per_wvl"}}}});
    const std::string horn_menu = "<Down><Down><Enter>";
    // The middle entry is a placeholder with no values. Each user of this list must replace
    // element 1 before the case is pushed, since the test reads the first value of each row.
    const std::vector<printed_row> sectoral_rows = {{19, "Maximum phase error is", {"phase_error_deg"}},
                                                    {20, "Optimum ", {}},
                                                    {21, "The directivity is", {"directivity_db"}}};
    {
        // Only the E-plane dimension gets a wide range, 5 to 14, while the H-plane one stays
        // between 2 and 2.5; the H-plane horn below swaps the roles.
        analysis_case e{"e-sectoral-horn",
                        horn_menu + "<Enter>{freq_ghz}<Enter>{e_plane_cm}<Enter>{h_plane_cm}<Enter>{length_cm}"
                                    "<Enter><Enter><Snap>",
                        {{"freq_ghz", 8, 12}, {"e_plane_cm", 5, 14}, {"h_plane_cm", 2, 2.5}, {"length_cm", 20, 45}},
                        "",
                        sectoral_rows};
        // Index 1 is the placeholder row of the shared list; the assignment touches this case's
        // own copy, so the H-plane case still starts from the placeholder.
        e.printed[1] = {20, "Optimum E-plane dimension is", {"optimum_e_cm"}};
        s.push_back(e);
        analysis_case h{"h-sectoral-horn",
                        horn_menu + "<Down><Enter>{freq_ghz}<Enter>{e_plane_cm}<Enter>{h_plane_cm}<Enter>{length_cm}"
                                    "<Enter><Enter><Snap>",
                        {{"freq_ghz", 8, 12}, {"e_plane_cm", 0.9, 1.2}, {"h_plane_cm", 6, 16}, {"length_cm", 20, 45}},
                        "",
                        sectoral_rows};
        h.printed[1] = {20, "Optimum H-plane dimension is", {"optimum_h_cm"}};
        s.push_back(h);
    }
    s.push_back({"pyramidal-horn",
                 horn_menu + "<Down><Down><Enter>{freq_ghz}<Enter>{e_plane_cm}<Enter>{h_plane_cm}<Enter>{length_cm}"
                             "<Enter><Enter><Snap>",
                 {{"freq_ghz", 8, 12}, {"e_plane_cm", 6, 12}, {"h_plane_cm", 8, 15}, {"length_cm", 20, 45}},
                 "",
                 {{19, "Maximum E-plane phase error is", {"phase_error_e_deg"}},
                  {20, "Maximum H-plane phase error is", {"phase_error_h_deg"}},
                  {21, "Optimum E-plane dimension is", {"optimum_e_cm"}},
                  {22, "Optimum H-plane dimension is", {"optimum_h_cm"}},
                  {23, "The directivity is", {"directivity_db"}}}});
    // These two horns share prompts, ranges and result labels and differ only in name and menu
    // position, so one loop builds both.
    for (const auto& [name, downs] : {std::pair<std::string, std::string>{"conical-horn", "<Down><Down><Down>"},
                                      {"corrugated-horn", "<Down><Down><Down><Down>"}})
        s.push_back({name,
                     horn_menu + downs + "<Enter>{freq_ghz}<Enter>{radius_cm}<Enter>{length_cm}<Enter><Enter><Snap>",
                     {{"freq_ghz", 8, 12}, {"radius_cm", 3, 6}, {"length_cm", 15, 40}},
                     "",
                     {{19, "Maximum phase error is", {"phase_error_deg"}},
                      {20, "Optimum aperture radius is", {"optimum_radius_cm"}},
                      {21, "The directivity is", {"directivity_db"}}}});
    // The bare Enter between the roughness and the exponent takes the feed the menu offers, which
    // fixed names as cos for the batch. The exponent is drawn from 2, 4, 6 and 8.
    s.push_back({"reflector",
                 horn_menu + "<Down><Down><Down><Down><Down><Enter>{freq_ghz}<Enter>{f_over_d}<Enter>{diameter_cm}"
                             "<Enter><Backspace>{roughness_cm}<Enter><Enter>{exponent_n}<Enter><Snap>",
                 {{"freq_ghz", 2, 20},
                  {"f_over_d", 0.25, 1},
                  {"diameter_cm", 30, 300, draw::positive_log},
                  {"roughness_cm", 0, 0.1},
                  {"exponent_n", 2, 8, draw::whole, 2}},
                 "feed=cos",
                 {{17, "Spillover efficiency =", {"spillover"}},
                  {18, "Taper efficiency =", {"taper"}},
                  {19, "Roughness efficiency =", {"roughness"}},
                  {20, "Aperture efficiency =", {"aperture"}},
                  {21, "Directivity =", {"directivity_db"}},
                  {22, "3 dB beamwidth =", {"beamwidth_deg"}}}});
    const std::string lines_menu = "<Down><Down><Down><Down><Enter>";
    // Shared by the microstrip, coaxial and microstrip design cases, which print their losses on
    // the same rows. Each of them types Y at the attenuation prompt and passes attenuation=yes, so
    // the batch gives these outputs too.
    const std::vector<printed_row> loss_rows = {{14, "Atten. due to conductor =", {"conductor_loss_db_per_cm"}},
                                                {15, "Atten. due to dielectric=", {"dielectric_loss_db_per_cm"}},
                                                {16, "Total attenuation       =", {"total_loss_db_per_cm"}}};
    {
        // The second Enter after the lines menu picks the first microstrip entry; the design and
        // full-wave cases reach theirs with one and two Down keys at that point. tan_delta is
        // drawn linearly because its range starts at 0, which a logarithmic draw cannot take.
        analysis_case m{"microstrip",
                        lines_menu + "<Enter><Enter>{eps_r}<Enter>{height_cm}<Enter>{width_cm}<Enter><Backspace>Y"
                                     "<Enter>{freq_ghz}<Enter>{tan_delta}<Enter><Enter><Snap>",
                        {{"eps_r", 1, 12},
                         {"height_cm", 0.02, 0.3, draw::positive_log},
                         {"width_cm", 0.01, 2, draw::positive_log},
                         {"freq_ghz", 0.5, 20, draw::positive_log},
                         {"tan_delta", 0, 0.01}},
                        "attenuation=yes",
                        {{7, "The effective dielectric constant is", {"eps_eff"}},
                         {8, "The characteristic impedance is", {"z0_ohm"}}}};
        m.printed.insert(m.printed.end(), loss_rows.begin(), loss_rows.end());
        s.push_back(m);
    }
    // The largest thickness, 0.02, is well below the smallest spacing, 0.1, so the strip fits
    // between the planes in each draw.
    s.push_back(
        {"stripline",
         lines_menu + "<Down><Enter><Enter>{eps_r}<Enter>{spacing_cm}<Enter>{width_cm}<Enter>"
                      "{thickness_cm}<Enter><Enter><Snap>",
         {{"eps_r", 1, 12},
          {"spacing_cm", 0.1, 0.6},
          {"width_cm", 0.02, 1, draw::positive_log},
          {"thickness_cm", 0.001, 0.02, draw::positive_log}},
         "",
         {{8, "The characteristic impedance is", {"z0_ohm"}}, {9, "Higher order mode cutoff at", {"cutoff_ghz"}}}});
    {
        // The inner radius stops at 0.1 and the outer starts at 0.15, so the outer conductor
        // encloses the inner one whatever is drawn.
        analysis_case c{
            "coaxial-line",
            lines_menu + "<Down><Down><Enter>{eps_r}<Enter>{inner_radius_cm}<Enter>{outer_radius_cm}<Enter>"
                         "<Backspace>Y<Enter>{freq_ghz}<Enter>{tan_delta}<Enter><Enter><Snap>",
            {{"eps_r", 1, 10},
             {"inner_radius_cm", 0.01, 0.1, draw::positive_log},
             {"outer_radius_cm", 0.15, 1, draw::positive_log},
             {"freq_ghz", 0.1, 10, draw::positive_log},
             {"tan_delta", 0, 0.01}},
            "attenuation=yes",
            {{7, "The characteristic impedance is", {"z0_ohm"}}, {8, "Higher order mode cutoff at", {"cutoff_ghz"}}}};
        c.printed.insert(c.printed.end(), loss_rows.begin(), loss_rows.end());
        s.push_back(c);
    }
    {
        // The reverse of the microstrip case: the impedance is an input here and the line width a
        // result, while the loss rows stay the same.
        analysis_case d{"microstrip-design",
                        lines_menu + "<Enter><Down><Enter>{eps_r}<Enter>{height_cm}<Enter>{z0_ohm}<Enter><Backspace>Y"
                                     "<Enter>{freq_ghz}<Enter>{tan_delta}<Enter><Enter><Snap>",
                        {{"eps_r", 1, 12},
                         {"height_cm", 0.02, 0.3, draw::positive_log},
                         {"z0_ohm", 20, 120},
                         {"freq_ghz", 0.5, 20, draw::positive_log},
                         {"tan_delta", 0, 0.01}},
                        "attenuation=yes",
                        {{7, "Effective dielectric constant=", {"eps_eff"}}, {8, "The line width is", {"width_cm"}}}};
        d.printed.insert(d.printed.end(), loss_rows.begin(), loss_rows.end());
        s.push_back(d);
    }
    // Frequency is a regular input here rather than part of the attenuation questions, so there is
    // no Y to type and fixed stays empty.
    s.push_back({"microstrip-full-wave",
                 lines_menu + "<Enter><Down><Down><Enter>{eps_r}<Enter>{height_cm}<Enter>{width_cm}<Enter>{freq_ghz}"
                              "<Enter><Snap>",
                 {{"eps_r", 1.5, 12},
                  {"height_cm", 0.02, 0.3, draw::positive_log},
                  {"width_cm", 0.02, 1, draw::positive_log},
                  {"freq_ghz", 1, 30, draw::positive_log}},
                 "",
                 {{8, "The effective dielectric constant is", {"eps_eff"}},
                  {9, "The characteristic impedance is", {"z0_ohm"}}}});
    // The thickness is typed before the impedance, unlike the order of stripline's own prompts
    // where it comes last. Values are matched by name, so only the key script has to follow the
    // prompt order.
    s.push_back({"stripline-design",
                 lines_menu + "<Down><Enter><Down><Enter>{eps_r}<Enter>{spacing_cm}<Enter>{thickness_cm}<Enter>"
                              "{z0_ohm}<Enter><Enter><Snap>",
                 {{"eps_r", 1, 12},
                  {"spacing_cm", 0.1, 0.6},
                  {"thickness_cm", 0.001, 0.02, draw::positive_log},
                  {"z0_ohm", 20, 120}},
                 "",
                 {{8, "The line width is", {"width_cm"}}, {9, "Higher order mode cutoff at", {"cutoff_ghz"}}}});
    // The smallest separation, 0.6, exceeds the largest diameter, 0.5, so the two wires cannot
    // touch.
    s.push_back({"two-wire-line",
                 lines_menu + "<Down><Down><Down><Enter>{eps_r}<Enter>{diameter_cm}<Enter>{separation_cm}<Enter>"
                              "<Enter><Snap>",
                 {{"eps_r", 1, 10}, {"diameter_cm", 0.05, 0.5, draw::positive_log}, {"separation_cm", 0.6, 5}},
                 "",
                 {{7, "The characteristic impedance is", {"z0_ohm"}}}});
    {
        // The five lowest modes; the phase constant is printed only where the mode propagates.
        analysis_case w{"waveguide",
                        lines_menu + "<Down><Down><Down><Down><Enter>{width_cm}<Enter>{height_cm}<Enter>{eps_r}<Enter>"
                                     "{freq_ghz}<Enter><Enter><Snap>",
                        {{"width_cm", 0.5, 5}, {"height_cm", 0.2, 2.5}, {"eps_r", 1, 4}, {"freq_ghz", 2, 40}},
                        "",
                        {}};
        for (int i = 1; i <= 5; ++i) {
            const std::string r = "modes/" + std::to_string(i) + "/";
            // The leading flag admits the extra phase constant: a propagating mode shows further
            // numbers after m, n and the cutoff, and a row with just those three passes as well.
            // Modes 1 to 5 stand on rows 9 to 13.
            w.printed.push_back({8 + i, "", {r + "m", r + "n", r + "cutoff_ghz"}, true});
        }
        s.push_back(w);
    }
    {
        // The label ends after "There " so that the count is found whatever words follow it; the
        // count must be the one number on that row.
        analysis_case sw{"surface-wave",
                         lines_menu + "<Down><Down><Down><Down><Down><Enter>{eps_r}<Enter>{thickness_cm}<Enter>"
                                      "{freq_ghz}<Enter><Snap>",
                         {{"eps_r", 1.5, 12}, {"thickness_cm", 0.05, 2, draw::positive_log}, {"freq_ghz", 1, 20}},
                         "",
                         {{7, "There ", {"mode_count"}}}};
        // Twelve rows are checked whatever the mode count. With three modes the batch gives
        // modes/1 to modes/3, and rows 11 to 19 must then show no number after the label.
        for (int i = 1; i <= 12; ++i)
            sw.printed.push_back({7 + i, "ko=", {"modes/" + std::to_string(i) + "/beta_over_k0"}});
        s.push_back(sw);
    }
    {
        // Twelve dipoles shown, the rest scrolled; sigma and tau beside the table.
        analysis_case l{
            "lpda",
            wire_menu + "<Down><Down><Down><Down><Enter>{lower_freq_ghz}<Enter>{upper_freq_ghz}<Enter>"
                        "{gain_db}<Enter>{radius_cm}<Enter><Snap>",
            {{"lower_freq_ghz", 0.2, 1}, {"upper_freq_ghz", 1.2, 3}, {"gain_db", 8, 12}, {"radius_cm", 0.1, 1}},
            "",
            {{18, "\u03c3 =", {"sigma"}, true}, {19, "\u03c4 =", {"tau"}, true}}};
        for (int i = 1; i <= 12; ++i) {
            const std::string r = "dipoles/" + std::to_string(i) + "/";
            // Starting at column 33 keeps sigma and tau, printed to the left on two of these rows,
            // out of the table's four numbers.
            l.printed.push_back(
                {12 + i, "", {r + "dipole", r + "spacing_cm", r + "length_cm", r + "radius_cm"}, false, 33});
        }
        s.push_back(l);
    }
    {
        // Up to seven scan angles shown (a step of 15 degrees or more).
        analysis_case ia{"infinite-array",
                         "<Down><Enter><Down><Down><Down><Down><Enter>{e_spacing_cm}<Enter>{h_spacing_cm}<Enter>"
                         "{length_cm}<Enter>{width_cm}<Enter>{thickness_cm}<Enter>{eps_r}<Enter>{freq_ghz}<Enter>"
                         "{phi_deg}<Enter>{step_deg}<Enter><Snap>",
                         {{"e_spacing_cm", 10, 20},
                          {"h_spacing_cm", 10, 20},
                          {"length_cm", 8, 14},
                          {"width_cm", 0.05, 0.5, draw::positive_log},
                          {"thickness_cm", 0.5, 3},
                          {"eps_r", 1, 4},
                          {"freq_ghz", 0.7, 1.2},
                          {"phi_deg", -90, 90},
                          {"step_deg", 15, 90}},
                         "",
                         {}};
        for (int i = 1; i <= 7; ++i) {
            const std::string r = "scan_impedance/" + std::to_string(i) + "/";
            ia.printed.push_back({17 + i, "", {r + "theta_deg", r + "zin_re_ohm", r + "zin_im_ohm"}});
        }
        s.push_back(ia);
    }
    {
        // Size and frequency, a Chebyshev distribution, then the coefficients as Type A / P lists them.
        analysis_case la{
            "linear-array",
            "<Down><Enter><Enter><Enter><Enter><Backspace><Backspace>{elements}<Enter><Backspace>"
            "<Backspace>{spacing_cm}<Enter><Backspace>{freq_ghz}<Enter><Enter><Down><Enter><Backspace>"
            "<Backspace><Backspace><Backspace>{sidelobe_db}<Enter><Down><Down><Down><Enter><Down><Down>"
            "<Enter>",
            {{"elements", 2, 15, draw::whole}, {"spacing_cm", 5, 25}, {"freq_ghz", 0.5, 2}, {"sidelobe_db", 15, 40}},
            "amplitude=chebyshev",
            {}};
        // Fifteen rows match the largest element count. When 4 elements are drawn, rows 6 to 9 are
        // compared and rows 10 to 20 must hold no numbers between columns 26 and 60.
        for (int i = 1; i <= 15; ++i) {
            const std::string r = "coefficients/" + std::to_string(i) + "/";
            la.printed.push_back(
                {5 + i, "", {r + "element", r + "amplitude", r + "level_db", r + "phase_deg"}, false, 26, 60});
        }
        s.push_back(la);
    }
    {
        // Sizes and spacings, scanned to (theta, phi), then the coefficients.
        analysis_case pa{"planar-array",
                         "<Down><Enter><Down><Enter><Enter><Enter><Backspace>{elements_x}<Enter><Backspace>{elements_y}"
                         "<Enter><Backspace><Backspace>{spacing_x_cm}<Enter><Backspace><Backspace>{spacing_y_cm}<Enter>"
                         "<Backspace>{freq_ghz}<Enter><Down><Enter><Down><Enter><Backspace>{scan_theta_deg}<Enter><"
                         "Backspace>{scan_phi_deg}"
                         "<Enter><Down><Down><Enter><Down><Down><Enter>",
                         {{"elements_x", 1, 4, draw::whole},
                          {"elements_y", 1, 3, draw::whole},
                          {"spacing_x_cm", 5, 25},
                          {"spacing_y_cm", 5, 25},
                          {"freq_ghz", 0.5, 2},
                          {"scan_theta_deg", -60, 60},
                          {"scan_phi_deg", -180, 180}},
                         "phase=scan",
                         {}};
        // The element ranges reach 4 by 3, so twelve coefficient rows cover the largest array
        // drawn.
        for (int i = 1; i <= 12; ++i) {
            const std::string r = "coefficients/" + std::to_string(i) + "/";
            pa.printed.push_back(
                {5 + i, "", {r + "element", r + "amplitude", r + "level_db", r + "phase_deg"}, false, 26, 60});
        }
        s.push_back(pa);
    }
    // The surface-wave circle from a slab, and the cursor's direction cosines where it starts.
    s.push_back({"grating-lobe",
                 "<Down><Enter><Down><Down><Enter>{e_spacing_wl}<Enter>{h_spacing_wl}<Enter><Backspace><Backspace>"
                 "{grid_angle_deg}<Enter><Backspace>Y<Enter><Enter>{eps_r}<Enter>{thickness_cm}<Enter>{freq_ghz}"
                 "<Enter><Snap>",
                 {{"e_spacing_wl", 0.3, 1.5},
                  {"h_spacing_wl", 0.3, 1.5},
                  {"grid_angle_deg", 30, 150},
                  {"eps_r", 1.5, 10},
                  {"thickness_cm", 0.05, 1, draw::positive_log},
                  {"freq_ghz", 2, 20}},
                 "surface_waves=calculate",
                 {{18, "/ko=", {"beta_over_k0"}}, {22, "u=", {"u", "v"}}}});
    return s;
}

// The value as typed: seven significant digits in one of the forms a user may
// write (plain, without the zero before the point, E or D exponent, either case).
std::string typed_form(double v, std::mt19937_64& rng) {
    char buf[64];
    // Forms 0 to 2 are the three exponent spellings and 3 to 5 all land in the default branch, so
    // about half of the values are typed plain.
    std::uniform_int_distribution<int> form(0, 5);
    switch (form(rng)) {
        case 0: std::snprintf(buf, sizeof buf, "%.6E", v); break;
        case 1: std::snprintf(buf, sizeof buf, "%.6e", v); break;
        case 2: {
            std::snprintf(buf, sizeof buf, "%.6E", v);
            std::string t = buf;
            // printf has no D exponent, so the E it wrote is swapped afterwards, for example
            // 1.250000E+01 becoming 1.250000D+01.
            t[t.find('E')] = rng() % 2 ? 'D' : 'd';
            return t;
        }
        default: {
            // Plain: seven significant digits, no leading zero below 1 half of the time.
            const int magnitude = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
            // The magnitude is the power of ten of the first digit. For 250.3 it is 2, giving 4
            // decimals and 250.3000; for 0.0345 it is -2, giving 8 decimals and 0.03450000. Zero
            // is given magnitude 0 above, since its logarithm is not finite.
            const int decimals = std::max(0, 6 - magnitude);
            std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
            std::string t = buf;
            if (rng() % 2) {
                // rfind with position 0 tests only the start of the text, so a "0." further on, as
                // in 10.5, is left alone. 0.5000000 becomes .5000000, and the next line turns
                // -0.5000000 into -.5000000.
                if (t.rfind("0.", 0) == 0) t.erase(0, 1);
                if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
            }
            return t;
        }
    }
    return buf;
}

// Returns the text rather than the number. Both programs are given this same text, so the rounding
// to seven digits cannot make them start from different inputs.
std::string draw_value(const input_spec& in, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    switch (in.how) {
        case draw::whole: {
            // The added 1 makes hi reachable: for 1 to 9 with step 1 this is 9 choices, and the
            // remainder below runs from 0 to 8.
            const auto choices = static_cast<unsigned>((in.hi - in.lo) / in.step) + 1;
            return std::to_string(static_cast<int>(in.lo) + in.step * static_cast<int>(rng() % choices));
        }
        // The exponent u runs from 0 to 1, so the result runs from lo towards hi. For 0.02 to 0.3,
        // u = 0.5 gives about 0.077, the geometric middle, where a linear draw would give 0.16.
        case draw::positive_log: return typed_form(in.lo * std::pow(in.hi / in.lo, u(rng)), rng);
        case draw::real: break;
    }
    return typed_form(in.lo + (in.hi - in.lo) * u(rng), rng);
}

// The braces are part of the mark, so {length_cm} does not match inside {slot_length_cm}. A mark
// with no drawn input of that name stays in the script as it is.
std::string fill(std::string keys, const std::map<std::string, std::string>& typed) {
    for (const auto& [name, text] : typed) {
        const std::string mark = "{" + name + "}";
        // The search resumes behind the inserted text, so a replacement is not scanned again and
        // each occurrence of the mark is filled.
        for (size_t at = keys.find(mark); at != std::string::npos; at = keys.find(mark, at + text.size()))
            keys.replace(at, mark.size(), text);
    }
    return keys;
}

// `miran run`'s text form: "name  value unit  label" lines, then each table
// under "name: label" as a header row and rows of cells.
struct batch_result {
    // Stays -1 when the program did not exit normally; the test treats any status other than 0 as
    // a case without results.
    int status = -1;
    std::string err;
    // The values stay text, as printed, so that the comparison with the screen covers digits and
    // format and not just the number.
    std::map<std::string, std::string> printed;  // "zin_re_ohm", "impedance/3/zin_re_ohm"
};

// Splits on white space and ignores leading blanks, so a blank line gives an empty list; run_batch
// uses that to detect the end of a table.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// Runs in the directory the screen run left behind, which must still exist at this point. The
// arguments are left unquoted so that the shell splits them into one name=value word per input.
batch_result run_batch(const std::string& args, const std::filesystem::path& dir) {
    batch_result b;
    const std::string cmd =
        "cd '" + dir.string() + "' && '" + MIRAN_BINARY + "' run " + args + " > batch-out.txt 2> batch-err.txt";
    const int st = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked before it can
    // be compared with 0.
    b.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    b.err = e2e::read_file(dir / "batch-err.txt");
    std::istringstream in(e2e::read_file(dir / "batch-out.txt"));
    // An empty table name means the reader is outside a table; the name, the columns and the row
    // counter together are the state carried from line to line.
    std::string line, table;
    std::vector<std::string> columns;
    int row = 0;
    // Read and dropped, otherwise its first two words would be stored as an output name and its
    // value.
    std::getline(in, line);  // the title
    while (std::getline(in, line)) {
        const auto w = words(line);
        if (w.empty()) {
            table.clear();
            continue;
        }
        // A first word such as "impedance:" opens a table named impedance. The line after it is
        // consumed here as the column names, so it is not counted as a data row.
        if (table.empty() && w[0].back() == ':') {
            table = w[0].substr(0, w[0].size() - 1);
            std::getline(in, line);
            columns = words(line);
            row = 0;
        } else if (!table.empty()) {
            // Counted before the cells are stored, so the first data row is 1, matching the keys
            // the case tables build.
            ++row;
            // Cells pair with column names by position, and the shorter of the two lists ends the
            // loop. The second cell of row 3 under impedance is stored under impedance/3/ and the
            // second column's name.
            for (size_t i = 0; i < w.size() && i < columns.size(); ++i)
                b.printed[table + "/" + std::to_string(row) + "/" + columns[i]] = w[i];
        } else if (w.size() >= 2) {
            // Outside a table just the name and the value are kept; the unit and the label that
            // follow are ignored.
            b.printed[w[0]] = w[1];
        }
    }
    return b;
}

// The numbers of a screen row after its label, as printed ("%" marks a field
// too narrow: the batch widens the field instead). A number: a sign, digits with
// one point (or a point and digits), an E exponent.
std::vector<std::string> numbers_after(const std::string& row, const std::string& label) {
    // A missing label gives an empty list. That satisfies a row the batch does not have either,
    // and fails the count check where the batch does have values.
    const size_t at = row.find(label);
    if (at == std::string::npos) return {};
    const std::string t = row.substr(at + label.size());
    // Answers false past the end of the text, so the look-ahead calls below need no length check
    // of their own.
    auto digit = [&](size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    std::vector<std::string> found;
    // In "73.1 +j 42.5" the scan yields 73.1, steps over the lone plus and the j one character at
    // a time, and then yields 42.5.
    for (size_t i = 0; i < t.size();) {
        size_t j = i;
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
        const size_t digits_from = j;
        while (digit(j))
            ++j;
        bool any = j > digits_from;
        // A point counts when digits stand before it or follow it, so "5." and ".5" are numbers,
        // while a full stop after a word is skipped.
        if (j < t.size() && t[j] == '.' && (any || digit(j + 1))) {
            ++j;
            while (digit(j))
                ++j;
            any = true;
        }
        // Nothing numeric starts here, so the scan moves on by one character; a sign without
        // digits is dropped this way.
        if (!any) {
            ++i;
            continue;
        }
        // The exponent is tried with a separate index and accepted only when a digit follows.
        // "3.2E-04" is taken whole, but "3.2E-plane" would yield 3.2 and leave the rest as text.
        if (j < t.size() && t[j] == 'E') {
            size_t k = j + 1;
            if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
            if (digit(k)) {
                while (digit(k))
                    ++k;
                j = k;
            }
        }
        found.push_back(t.substr(i, j - i));
        i = j;
    }
    return found;
}

// Columns from..to of a snapshot row (the rows are UTF-8: a column is a character).
std::string columns(const std::string& row, int from, int to) {
    // Turns a column counted from 1 into a byte offset. Each step moves one byte and then past the
    // continuation bytes, those of the form 10xxxxxx, so a two-byte sigma counts as one column.
    // The offset stops at the end of the row, so a short row gives an empty slice instead of an
    // exception.
    auto byte_of = [&](int col) {
        size_t at = 0;
        for (int c = 1; c < col && at < row.size(); ++c)
            do
                ++at;
            while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80);
        return at;
    };
    const size_t a = byte_of(from);
    // The end is the offset of the column after the last one wanted, which keeps column to, and
    // all of its bytes, inside the slice.
    return row.substr(a, byte_of(to + 1) - a);
}

int case_count() {
    // atoi gives 0 for text that is not a number; raising that to 1 keeps the test from passing
    // without having run a case.
    if (const char* n = std::getenv("MIRAN_AGREE_CASES")) return std::max(1, std::atoi(n));
#if defined(__SANITIZE_ADDRESS__)
    return 25;  // the sanitizer build runs each program several times slower
#else
    return 200;
#endif
}

// Holds no state of its own; each analysis becomes a separate test with its own generator and
// counts.
class ScreenBatchAgree : public testing::TestWithParam<analysis_case> {};

TEST_P(ScreenBatchAgree, EveryPrintedNumberIsTheBatchResult) {
    const analysis_case& one = GetParam();
    const char* seed_text = std::getenv("MIRAN_AGREE_SEED");
    // Mixing in the hash of the name gives the analyses different sequences from one seed. The
    // standard does not fix what std::hash returns, so the same seed can draw other cases with a
    // different standard library.
    const unsigned long long seed =
        (seed_text ? std::strtoull(seed_text, nullptr, 10) : 29) ^ std::hash<std::string>{}(one.analysis);
    // One generator serves the cases in turn, so a later case depends on all the draws before it.
    // Raising the case count keeps the earlier cases unchanged.
    std::mt19937_64 rng(seed);
    const int cases = case_count();
    int computed = 0;
    std::map<std::string, int> refusals;  // by the input named
    for (int c = 0; c < cases; ++c) {
        // Holds the exact text sent to both sides: fill puts it into the key script and the loop
        // below appends it to the batch arguments.
        std::map<std::string, std::string> typed;
        std::string args = one.analysis + " " + one.fixed;
        for (const auto& in : one.inputs) {
            typed[in.name] = draw_value(in, rng);
            args += " " + in.name + "=" + typed[in.name];
        }
        // Adds the full batch command to the message of a failure in this case, so the inputs can
        // be run again by hand.
        SCOPED_TRACE("case " + std::to_string(c) + ": miran run " + args);
        // The screen has to run first, because the batch run works in its directory. Both outputs
        // are in memory by the time that directory is removed.
        const auto screen = e2e::run(fill(one.keys, typed), {}, "agree");
        const batch_result batch = run_batch(args, screen.work_dir);
        std::filesystem::remove_all(screen.work_dir);
        // Inputs the analysis refuses, or a configuration it cannot solve, are not
        // the subject here (the refusal tests are): the screen would ask again.
        if (batch.status != 0) {
            // Groups refusals by the text up to the second colon or the end of the line, so an
            // error shaped like "program: input: reason" counts under "program: input". Without
            // any colon, npos + 1 wraps to 0 and the search starts at the beginning.
            ++refusals[batch.err.substr(0, batch.err.find_first_of(":\n", batch.err.find(':') + 1))];
            continue;
        }
        ++computed;
        ASSERT_EQ(screen.exit_status, 0);
        // Guards the call to back() below, which needs at least one snapshot. A failed ASSERT
        // leaves the whole test, whereas a failed EXPECT lets the remaining rows be compared.
        ASSERT_GE(screen.snaps.size(), 1u);
        // The snapshot at the script's end: a list printed at a reading pace is whole there.
        const auto& snap = screen.snaps.back();
        for (const auto& p : one.printed) {
            // The slice is cut before the label is searched for, so the label must lie within the
            // given columns too.
            const std::string row = columns(snap.at(static_cast<size_t>(p.row - 1)), p.from_col, p.to_col);
            const auto shown = numbers_after(row, p.after);
            // Covers lists shorter than the rows set aside for them: the row has to be free of
            // numbers, which catches leftovers and modes or elements the batch does not report.
            if (batch.printed.count(p.values.front()) == 0) {
                EXPECT_TRUE(shown.empty()) << "row " << p.row << " shows what the batch does not: " << row;
                continue;
            }
            if (p.leading) {
                ASSERT_GE(shown.size(), p.values.size()) << "row " << p.row << ": " << row << "\n" << screen.last();
            } else {
                ASSERT_EQ(shown.size(), p.values.size()) << "row " << p.row << ": " << row << "\n" << screen.last();
            }
            for (size_t i = 0; i < p.values.size(); ++i) {
                // The first output was found above; the others of the row must exist as well, so a
                // misspelled name in a case table fails here instead of being passed over.
                const auto b = batch.printed.find(p.values[i]);
                ASSERT_NE(b, batch.printed.end()) << p.values[i];
                // Compares text, so 50.0 and 50.00 differ even though the numbers are equal.
                EXPECT_EQ(shown[i], b->second) << p.values[i] << " on row " << p.row << ": " << row;
            }
        }
        // Checked after all rows of the case, so the report lists each mismatch on that screen
        // before the loop ends.
        if (HasFailure()) break;  // one case's screen says enough
    }
    // Most drawn cases compute: the ranges are the analysis's working ones.
    std::string why;
    for (const auto& [reason, n] : refusals)
        why += "\n  " + std::to_string(n) + " x " + reason;
    // Refused cases are skipped above, so without this floor an analysis that refused everything
    // would pass. With 200 cases at least 160 must compute, with 25 at least 20; a lower count
    // usually means a range in the case table needs adjusting, and the message lists the refusals
    // by reason.
    EXPECT_GE(computed, cases * 4 / 5) << one.analysis << " refused:" << why;
    RecordProperty("cases_computed", computed);
}

// The last argument names each test after its analysis, so a single one can be picked with a gtest
// filter. The names must differ from each other, so an analysis can appear just once in the list.
INSTANTIATE_TEST_SUITE_P(EveryAnalysisWithAScreen, ScreenBatchAgree, testing::ValuesIn(cases_of_every_analysis()),
                         [](const testing::TestParamInfo<analysis_case>& i) {
                             std::string n = i.param.analysis;
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so folded-dipole becomes folded_dipole.
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
