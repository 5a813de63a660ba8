#include "microstrip/microstrip_catalog.h"

#include <string>
#include <vector>

#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"

namespace {

analysis_result refused_result(const std::string& input, const std::string& reason) {
    return {refuse(input, reason), {}, {}, {}, {}};
}

// Patterns and directivity at the centre frequency of the table, as the screens compute them.
void add_patterns(analysis_result& r, const patch_geometry& g, float centre_ghz, const run_options& opt) {
    const float k = static_cast<float>(6.28318533 * (centre_ghz * 1E9f) / 3E8);
    patch_pattern_store store;
    patch_pattern_cuts(g, k, store, [&opt](int step) {
        if (opt.progress && step >= 0 && step <= 10) opt.progress(step / 20.0);
    });
    auto& t = r.table("pattern");
    for (int i = 1; i <= 181; ++i)
        t.rows.push_back({store.angle_deg[i], store.e_plane_db[i], store.h_plane_db[i]});
    r.set("directivity_db", patch_directivity_db(g, k, [&opt](int step) {
              if (opt.progress && step >= 0 && step <= 10) opt.progress(0.5 + step / 20.0);
          }));
}

analysis_result run_probe_fed(bool rect, const input_values& v, const run_options& opt) {
    const float er = v.number("eps_r"), h_cm = v.number("height_cm");
    patch_geometry g;
    patch_cavity model;
    if (rect) {
        const float l_cm = v.number("length_cm"), w_cm = v.number("width_cm"), x0_cm = v.number("probe_cm");
        if (!(l_cm > 0)) return refused_result("length_cm", "must be positive");
        if (!(w_cm > 0)) return refused_result("width_cm", "must be positive");
        if (!(er > 0)) return refused_result("eps_r", "must be positive");
        if (!(h_cm > 0)) return refused_result("height_cm", "must be positive");
        model = rect_patch_cavity(l_cm / 100, w_cm / 100, er, h_cm / 100, x0_cm / 100);
        g.shape = patch_shape::rectangular;
        g.length_m = l_cm / 100;
        g.width_m = w_cm / 100;
    } else {
        const float a_cm = v.number("radius_cm");
        float r0_cm = v.number("probe_cm");
        if (!(a_cm > 0)) return refused_result("radius_cm", "must be positive");
        if (!(er > 0)) return refused_result("eps_r", "must be positive");
        if (!(h_cm > 0)) return refused_result("height_cm", "must be positive");
        // The screen offers the patch radius until a positive distance is typed.
        if (r0_cm < 0) r0_cm = a_cm;
        model = circ_patch_cavity(a_cm / 100, er, h_cm / 100, r0_cm / 100);
        g.shape = patch_shape::circular;
        g.radius_m = a_cm / 100;
    }
    // Entries the model cannot evaluate (a thick substrate under a small patch) are refused.
    if (!patch_cavity_usable(model)) return refused_result("height_cm", "gives no usable cavity model");
    float centre = v.number("centre_freq_ghz");
    if (centre == 0) centre = model.fr_hz / 1E9f;
    if (!probe_table_centre_valid(model, centre))
        return refused_result("centre_freq_ghz", "puts a table frequency at or below zero, or past single precision");
    analysis_result r;
    r.set("centre_freq_ghz", centre);
    impedance_row rows[8];
    probe_impedance_table(model, centre, rows);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 7; ++k)
        t.rows.push_back({rows[k].freq_ghz, rows[k].re_ohm, rows[k].im_ohm});
    r.set("bandwidth_percent", patch_bandwidth_percent(model.q));
    add_patterns(r, g, centre, opt);
    return r;
}

analysis_result run_aperture_coupled(const input_values& v, const run_options& opt) {
    const char* names[] = {"eps_r",          "height_cm",      "length_cm",     "width_cm",      "feed_eps_r",
                           "feed_height_cm", "slot_length_cm", "slot_width_cm", "feed_width_cm", "stub_length_cm"};
    for (const char* n : names)
        if (!(v.number(n) > 0)) return refused_result(n, "must be positive");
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
    if (!aperture_patch_statics_usable(s)) return refused_result("height_cm", "gives no usable cavity model");
    float centre = v.number("centre_freq_ghz");
    if (centre == 0) centre = s.preset_centre_ghz;
    if (!aperture_table_centre_valid(s, centre))
        return refused_result("centre_freq_ghz", "puts a table frequency at or below zero");
    analysis_result r;
    r.set("centre_freq_ghz", centre);
    aperture_row rows[6];
    aperture_impedance_table(in, s, centre, rows);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 5; ++k)
        t.rows.push_back({rows[k].freq_ghz, rows[k].in_range ? rows[k].re_ohm : 0.0f,
                          rows[k].in_range ? rows[k].im_ohm : 0.0f, rows[k].in_range ? 1.0 : 0.0});
    r.set("bandwidth_percent", patch_bandwidth_percent(s.q));
    float fb_db = 0;
    if (aperture_front_to_back_db(s, rows[3], fb_db))
        r.set("front_to_back_db", fb_db);
    else
        r.notes.push_back("front-to-back ratio: out of range");
    patch_geometry g;
    g.length_m = v.number("length_cm") / 100;
    g.width_m = v.number("width_cm") / 100;
    add_patterns(r, g, centre, opt);
    return r;
}

const table_desc pattern_table = {"pattern",
                                  "E- and H-plane patterns at the centre frequency, -90 to 90 degrees",
                                  {output("angle_deg", "deg", "angle", "###"),
                                   output("e_plane_db", "dB", "E-plane level", "###.##"),
                                   output("h_plane_db", "dB", "H-plane level", "###.##")}};

std::vector<output_desc> impedance_columns() {
    return {output("freq_ghz", "GHz", "frequency", "###.###"),
            output("zin_re_ohm", "ohm", "input resistance", "####.#"),
            output("zin_im_ohm", "ohm", "input reactance", "#####.#")};
}

input_desc centre_input(const char* note) {
    return with_default_note(number_input("centre_freq_ghz", "GHz", "center frequency of the impedance table", 0,
                                          "> 0, every table frequency above 0"),
                             0, note);
}

std::vector<output_desc> patch_outputs() {
    return {output("centre_freq_ghz", "GHz", "center frequency", "###.######"),
            output("bandwidth_percent", "%", "approx. bandwidth (VSWR=2)", "##.#"),
            output("directivity_db", "dB", "directivity", "#.##")};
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
    a.inputs.push_back(number_input("eps_r", "", "dielectric constant", 0, "> 0", true));
    a.inputs.push_back(number_input("height_cm", "cm", "substrate thickness", 0, "> 0", true));
    if (rect)
        a.inputs.push_back(number_input("probe_cm", "cm", "probe distance from the radiating edge", 0, "any"));
    else
        a.inputs.push_back(with_default_note(
            number_input("probe_cm", "cm", "probe distance from the center", 0, ">= 0"), -1, "the patch radius"));
    a.inputs.push_back(centre_input("the resonant frequency"));
    a.outputs = patch_outputs();
    a.tables = {{"impedance", "input impedance at seven frequencies about the center", impedance_columns()},
                pattern_table};
    a.run = [rect](const input_values& v, const run_options& o) { return run_probe_fed(rect, v, o); };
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
        number_input("eps_r", "", "antenna substrate dielectric constant", 0, "> 0", true),
        number_input("height_cm", "cm", "antenna substrate thickness", 0, "> 0", true),
        number_input("length_cm", "cm", "patch length", 0, "> 0", true),
        number_input("width_cm", "cm", "patch width", 0, "> 0", true),
        number_input("feed_eps_r", "", "feed substrate dielectric constant", 0, "> 0", true),
        number_input("feed_height_cm", "cm", "feed substrate thickness", 0, "> 0", true),
        number_input("slot_length_cm", "cm", "slot length", 0, "> 0", true),
        number_input("slot_width_cm", "cm", "slot width", 0, "> 0", true),
        number_input("feed_width_cm", "cm", "feedline width", 0, "> 0", true),
        number_input("stub_length_cm", "cm", "stub length", 0, "> 0", true),
        centre_input("(1 - 5 / Q) times the reference resonance"),
    };
    ac.outputs = patch_outputs();
    ac.outputs.insert(ac.outputs.begin() + 2,
                      output("front_to_back_db", "dB", "front-to-back ratio (absent when out of range)", "##"));
    auto cols = impedance_columns();
    cols.push_back(output("in_range", "", "0: out of range, no impedance", "#"));
    ac.tables = {{"impedance", "input impedance at five frequencies about the center", cols}, pattern_table};
    ac.run = run_aperture_coupled;
    c.push_back(ac);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& microstrip_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}
