#include "microstrip/microstrip_catalog.h"

#include <string>
#include <vector>

#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"

namespace miran::microstrip {

using numeric::add_reflection;
using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::engine_status;
using numeric::input_desc;
using numeric::input_values;
using numeric::number_input;
using numeric::output;
using numeric::output_desc;
using numeric::run_options;
using numeric::table_desc;
using numeric::with_default_note;

namespace {

analysis_result refused_result(const engine_status& why) { return {why, {}, {}, {}, {}}; }

// The cavity's substrate against the wavelength in it, at the highest frequency an impedance is given at:
// the table's top row (about the centre typed, or the resonance) or freq_ghz.
void substrate_warning(analysis_result& r, const input_values& v, float h_cm, float er, float table_top_ghz) {
    const float freq = v.number("freq_ghz");
    const bool point_top = freq > table_top_ghz;
    std::vector<std::string> inputs = {"height_cm", "eps_r"};
    if (point_top)
        inputs.emplace_back("freq_ghz");
    else if (v.number("centre_freq_ghz") != 0)
        inputs.emplace_back("centre_freq_ghz");
    const double top_hz = (point_top ? freq : table_top_ghz) * 1E9;
    numeric::check_limit(r.warnings, patch_substrate_limit(), substrate_wavelengths(h_cm / 100, er, top_hz), inputs);
}

// The impedance at freq_ghz as outputs, when it is given.
void set_point_impedance(analysis_result& r, const patch_impedance& z) {
    r.set("zin_re_ohm", z.re_ohm);
    r.set("zin_im_ohm", z.im_ohm);
}

// Patterns and directivity at the centre frequency of the table, as the screens compute them.
void add_patterns(analysis_result& r, const patch_geometry& g, float centre_ghz, const run_options& opt) {
    patch_pattern_store store;
    patch_pattern_cuts(g, centre_ghz, store, [&opt](int step) {
        if (opt.progress && step >= 0 && step <= 10) opt.progress(step / 20.0);
    });
    auto& t = r.table("pattern");
    for (int i = 1; i <= 181; ++i)
        t.rows.push_back({store.angle_deg[i], store.e_plane_db[i], store.h_plane_db[i]});
    r.set("directivity_db", patch_directivity_db(g, centre_ghz, [&opt](int step) {
                                if (opt.progress && step >= 0 && step <= 10) opt.progress(0.5 + step / 20.0);
                            }).db);
}

analysis_result run_probe_fed(bool rect, const input_values& v, const run_options& opt) {
    const float er = v.number("eps_r"), h_cm = v.number("height_cm");
    patch_geometry g;
    patch_cavity model;
    if (rect) {
        const float l_cm = v.number("length_cm"), w_cm = v.number("width_cm"), x0_cm = v.number("probe_cm");
        model = rect_patch_cavity(l_cm / 100, w_cm / 100, er, h_cm / 100, x0_cm / 100);
        g.shape = patch_shape::rectangular;
        g.length_m = l_cm / 100;
        g.width_m = w_cm / 100;
    } else {
        const float a_cm = v.number("radius_cm");
        float r0_cm = v.number("probe_cm");
        // The screen offers the patch radius until a positive distance is typed.
        if (r0_cm < 0) r0_cm = a_cm;
        model = circ_patch_cavity(a_cm / 100, er, h_cm / 100, r0_cm / 100);
        g.shape = patch_shape::circular;
        g.radius_m = a_cm / 100;
    }
    if (!model.status.ok()) return refused_result(model.status);
    float centre = v.number("centre_freq_ghz");
    if (centre == 0) centre = model.fr_hz / 1E9f;
    const probe_table table = probe_impedance_table(model, centre);
    if (!table.status.ok()) return refused_result(table.status);
    // The patterns use the centre frequency too, as on the screen.
    const engine_status patterns = patch_pattern_check(g, centre);
    if (!patterns.ok()) return refused_result(patterns);
    const float freq = v.number("freq_ghz");
    const patch_impedance point = freq != 0 ? probe_impedance(model, freq) : patch_impedance{};
    if (!point.status.ok()) return refused_result(point.status);
    analysis_result r;
    r.set("centre_freq_ghz", centre);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 7; ++k)
        t.rows.push_back({table.rows[k].freq_ghz, table.rows[k].re_ohm, table.rows[k].im_ohm});
    r.set("bandwidth_percent", model.bandwidth_percent);
    add_patterns(r, g, centre, opt);
    if (freq != 0) set_point_impedance(r, point);
    substrate_warning(r, v, h_cm, er, table.rows[7].freq_ghz);
    return r;
}

analysis_result run_aperture_coupled(const input_values& v, const run_options& opt) {
    const aperture_patch_inputs in = {v.number("eps_r"),
                                      v.number("height_cm") / 100,
                                      v.number("length_cm") / 100,
                                      v.number("width_cm") / 100,
                                      v.number("feed_eps_r"),
                                      v.number("feed_height_cm") / 100,
                                      v.number("slot_length_cm") / 100,
                                      v.number("slot_width_cm") / 100,
                                      v.number("feed_width_cm") / 100,
                                      v.number("stub_length_cm") / 100};
    const aperture_patch_static s = aperture_patch_statics(in);
    if (!s.status.ok()) return refused_result(s.status);
    float centre = v.number("centre_freq_ghz");
    if (centre == 0) centre = s.preset_centre_ghz;
    const aperture_table table = aperture_impedance_table(in, s, centre);
    if (!table.status.ok()) return refused_result(table.status);
    patch_geometry g;
    g.length_m = in.length_m;
    g.width_m = in.width_m;
    const engine_status patterns = patch_pattern_check(g, centre);
    if (!patterns.ok()) return refused_result(patterns);
    const float freq = v.number("freq_ghz");
    const patch_impedance point = freq != 0 ? aperture_impedance(in, s, freq) : patch_impedance{};
    if (!point.status.ok()) return refused_result(point.status);
    analysis_result r;
    r.set("centre_freq_ghz", centre);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 5; ++k) {
        const aperture_row& row = table.rows[k];
        t.rows.push_back({row.freq_ghz, row.in_range ? row.re_ohm : 0.0f, row.in_range ? row.im_ohm : 0.0f,
                          row.in_range ? 1.0 : 0.0});
    }
    r.set("bandwidth_percent", s.bandwidth_percent);
    if (table.has_front_to_back)
        r.set("front_to_back_db", table.front_to_back_db);
    else
        r.notes.push_back("front-to-back ratio: out of range");
    add_patterns(r, g, centre, opt);
    if (freq != 0) set_point_impedance(r, point);
    substrate_warning(r, v, in.da_m * 100, in.ea, table.rows[5].freq_ghz);
    return r;
}

// The patch screens plot with three rings.
const table_desc pattern_table = {"pattern",
                                  "E- and H-plane patterns at the centre frequency, -90 to 90 degrees",
                                  {output("angle_deg", "deg", "angle", "###"),
                                   output("e_plane_db", "dB", "E-plane level", "###.##"),
                                   output("h_plane_db", "dB", "H-plane level", "###.##")},
                                  30};

std::vector<output_desc> impedance_columns() {
    return {output("freq_ghz", "GHz", "frequency", "###.###"),
            output("zin_re_ohm", "ohm", "input resistance", "####.#"),
            output("zin_im_ohm", "ohm", "input reactance", "#####.#")};
}

input_desc centre_input(const char* note) {
    return with_default_note(number_input("centre_freq_ghz", "GHz", "center frequency of the impedance table", 0,
                                          "> 0, every table frequency above 0, the patch at most 10 "
                                          "wavelengths across"),
                             0, note);
}

// freq_ghz: the input impedance at any frequency as outputs, beside the table about the centre.
input_desc point_frequency_input() {
    return with_default_note(
        number_input("freq_ghz", "GHz", "frequency of the input impedance", 0, "> 0: zin_re_ohm, zin_im_ohm there"), 0,
        "none: the impedance table alone");
}

std::vector<output_desc> patch_outputs() {
    return {output("centre_freq_ghz", "GHz", "center frequency", "###.######"),
            output("bandwidth_percent", "%", "approx. bandwidth (VSWR=2)", "##.#"),
            output("directivity_db", "dB", "directivity", "#.##"),
            output("zin_re_ohm", "ohm", "input resistance at freq_ghz (absent without it)", "####.#"),
            output("zin_im_ohm", "ohm", "input reactance at freq_ghz (absent without it)", "#####.#")};
}

analysis_desc probe_fed(bool rect) {
    analysis_desc a;
    a.name = rect ? "rect-patch" : "circ-patch";
    a.title = rect ? "Rectangular Patch" : "Circular Patch";
    a.summary = std::string("probe-fed ") + (rect ? "rectangular" : "circular") +
                " patch: impedance table, bandwidth, patterns and directivity";
    if (rect)
        a.inputs = {number_input("length_cm", "cm", "patch length", 0, "> 0", true),
                    number_input("width_cm", "cm", "patch width", 0, "> 0", true)};
    else
        a.inputs = {number_input("radius_cm", "cm", "patch radius", 0, "> 0", true)};
    a.inputs.push_back(number_input("eps_r", "", "dielectric constant", 0, ">= 1", true));
    a.inputs.push_back(number_input("height_cm", "cm", "substrate thickness", 0, "> 0", true));
    if (rect)
        a.inputs.push_back(
            number_input("probe_cm", "cm", "probe distance from the radiating edge", 0, "0 to the patch length"));
    else
        a.inputs.push_back(with_default_note(
            number_input("probe_cm", "cm", "probe distance from the center", 0, "0 to the patch radius"), -1,
            "the patch radius"));
    a.inputs.push_back(centre_input("the resonant frequency"));
    a.inputs.push_back(point_frequency_input());
    a.outputs = patch_outputs();
    a.tables = {{"impedance", "input impedance at seven frequencies about the center", impedance_columns()},
                pattern_table};
    a.run = [rect](const input_values& v, const run_options& o) { return run_probe_fed(rect, v, o); };
    a.envelope = {patch_substrate_limit()};
    add_reflection(a, {.table = "impedance",
                       .axis_column = "freq_ghz",
                       .axis_is_frequency = true,
                       .freq_input = "centre_freq_ghz",
                       .point_input = "freq_ghz"});
    return a;
}

std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c = {probe_fed(true), probe_fed(false)};
    analysis_desc ac;
    ac.name = "aperture-patch";
    ac.title = "Aperture Coupled Patch";
    ac.summary = "aperture-coupled rectangular patch: impedance table, bandwidth, front-to-back ratio, patterns, "
                 "directivity";
    ac.inputs = {
        number_input("eps_r", "", "antenna substrate dielectric constant", 0, ">= 1", true),
        number_input("height_cm", "cm", "antenna substrate thickness", 0, "> 0", true),
        number_input("length_cm", "cm", "patch length", 0, "> 0", true),
        number_input("width_cm", "cm", "patch width", 0, "> 0", true),
        number_input("feed_eps_r", "", "feed substrate dielectric constant", 0, ">= 1", true),
        number_input("feed_height_cm", "cm", "feed substrate thickness", 0, "> 0", true),
        number_input("slot_length_cm", "cm", "slot length", 0, "> 0", true),
        number_input("slot_width_cm", "cm", "slot width", 0, "> 0", true),
        number_input("feed_width_cm", "cm", "feedline width", 0, "> 0", true),
        number_input("stub_length_cm", "cm", "stub length", 0, "> 0", true),
        centre_input("(1 - 5 / Q) times the reference resonance"),
        point_frequency_input(),
    };
    ac.outputs = patch_outputs();
    ac.outputs.insert(ac.outputs.begin() + 2,
                      output("front_to_back_db", "dB", "front-to-back ratio (absent when out of range)", "##"));
    auto cols = impedance_columns();
    cols.push_back(output("in_range", "", "0: out of range, no impedance", "#"));
    ac.tables = {{"impedance", "input impedance at five frequencies about the center", cols}, pattern_table};
    ac.run = run_aperture_coupled;
    ac.envelope = {patch_substrate_limit()};
    add_reflection(ac, {.table = "impedance",
                        .axis_column = "freq_ghz",
                        .axis_is_frequency = true,
                        .flag_column = "in_range",
                        .flag_no_impedance = 0,
                        .freq_input = "centre_freq_ghz",
                        .point_input = "freq_ghz"});
    c.push_back(ac);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& microstrip_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

}  // namespace miran::microstrip
