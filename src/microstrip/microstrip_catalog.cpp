/*
 * Describes three patch analyses as data records and supplies the functions that run them. A run
 * turns named input values into a typed request, builds the patch model, and then checks the
 * impedance table, the pattern frequency and the optional point impedance before it writes a
 * result; the first failure is returned with no numbers. The far field of each analysis is built
 * on top of its run, which must therefore be set first, and reads two outputs back by name. Input,
 * output and column names tie the descriptions, the runs and the far field together, so they have
 * to change together. The conversions from centimetres to metres at the end serve the runs here
 * and the other callers of the catalog.
 */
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
using numeric::set_typed_run;
using numeric::table_desc;
using numeric::with_default_note;

namespace {

// Keeps the reason and leaves the other four members empty, so a refused run never carries partial
// numbers.
analysis_result refused_result(const engine_status& why) { return {why, {}, {}, {}, {}}; }

// The inputs of a patch's run besides its geometry: the table's centre (0: the model's own)
// and the frequency of the point impedance (0: none).
struct frequencies {
    float centre_ghz = 0, freq_ghz = 0;
};

// Both names are declared by centre_input and point_frequency_input, which each analysis here
// includes.
frequencies frequencies_of(const input_values& v) { return {v.number("centre_freq_ghz"), v.number("freq_ghz")}; }

// The cavity's substrate against the wavelength in it, at the highest frequency an impedance is given at:
// the table's top row (about the centre typed, or the resonance) or freq_ghz.
void substrate_warning(analysis_result& r, const frequencies& f, float h_cm, float er, float table_top_ghz) {
    const float freq = f.freq_ghz;
    // Thickness in wavelengths grows with frequency, so the highest one is the worst case. A
    // freq_ghz of 0 never wins against the positive top row of an accepted table. With a top row
    // of 2.5 GHz, a freq_ghz of 3 is used and named in the warning, while 2 leaves the table in
    // charge.
    const bool point_top = freq > table_top_ghz;
    std::vector<std::string> inputs = {"height_cm", "eps_r"};
    if (point_top)
        inputs.emplace_back("freq_ghz");
    else if (f.centre_ghz != 0)
        inputs.emplace_back("centre_freq_ghz");
    // Worked case: 0.5 cm of er = 4 at 3 GHz gives 0.005 * 3E9 * 2 / 2.998E8, about 0.10
    // wavelengths, against the limit of 0.05.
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
    // One progress scale is shared by two computations: the pattern steps 0 to 10 cover 0 to 0.5
    // and the directivity steps cover 0.5 to 1. Step 4 reports 0.2 in the first and 0.7 in the
    // second; steps outside 0 to 10 are not reported.
    patch_pattern_store store;
    patch_pattern_cuts(g, centre_ghz, store, [&opt](int step) {
        if (opt.progress && step >= 0 && step <= 10) opt.progress(step / 20.0);
    });
    auto& t = r.table("pattern");
    // The store is read from index 1. The 181 entries are one per degree from -90 to 90, and the
    // order of the three values must follow the columns of pattern_table.
    for (int i = 1; i <= 181; ++i)
        t.rows.push_back({store.angle_deg[i], store.e_plane_db[i], store.h_plane_db[i]});
    r.set("directivity_db", patch_directivity_db(g, centre_ghz, [&opt](int step) {
                                if (opt.progress && step >= 0 && step <= 10) opt.progress(0.5 + step / 20.0);
                            }).db);
}

// What a probe-fed run needs, already typed. The far field uses its patch part alone, so both see
// the same geometry.
struct probe_request {
    probe_patch_cm patch;
    frequencies f;
};

probe_request probe_request_of(bool rect, const input_values& v) {
    probe_request q;
    // Only the dimensions declared for this shape are read; the others stay 0 and are not used by
    // the matching cavity model.
    if (rect) {
        q.patch.length_cm = v.number("length_cm");
        q.patch.width_cm = v.number("width_cm");
    } else {
        q.patch.radius_cm = v.number("radius_cm");
    }
    q.patch.eps_r = v.number("eps_r");
    q.patch.height_cm = v.number("height_cm");
    q.patch.probe_cm = v.number("probe_cm");
    // The circular screen offers the patch radius until a positive distance is typed.
    if (!rect && q.patch.probe_cm < 0) q.patch.probe_cm = q.patch.radius_cm;
    q.f = frequencies_of(v);
    return q;
}

// Does every check that can refuse before it fills r, so the slow patterns start only once the run
// is known to succeed. The order of the checks decides which reason is reported when several
// inputs are bad.
analysis_result run_probe_fed(bool rect, const probe_request& q, const run_options& opt) {
    const float er = q.patch.eps_r, h_cm = q.patch.height_cm;
    const patch_geometry g = probe_patch_geometry(rect, q.patch);
    const patch_cavity model = probe_patch_cavity(rect, q.patch);
    if (!model.status.ok()) return refused_result(model.status);
    float centre = q.f.centre_ghz;
    // 0 stands for "not typed" and becomes the resonance of the model, which is known only after
    // the model has been accepted.
    if (centre == 0) centre = resonance_ghz(model);
    const probe_table table = probe_impedance_table(model, centre);
    if (!table.status.ok()) return refused_result(table.status);
    // The patterns use the centre frequency too, as on the screen.
    const engine_status patterns = patch_pattern_check(g, centre);
    if (!patterns.ok()) return refused_result(patterns);
    const float freq = q.f.freq_ghz;
    // Without freq_ghz the default patch_impedance stands in, and its status has to read as ok or
    // the next line would refuse the run.
    const patch_impedance point = freq != 0 ? probe_impedance(model, freq) : patch_impedance{};
    if (!point.status.ok()) return refused_result(point.status);
    analysis_result r;
    // The centre actually used, not the 0 that may have been typed: the far field reads this
    // output back to place its pattern.
    r.set("centre_freq_ghz", centre);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 7; ++k)
        t.rows.push_back({table.rows[k].freq_ghz, table.rows[k].re_ohm, table.rows[k].im_ohm});
    r.set("bandwidth_percent", model.bandwidth_percent);
    add_patterns(r, g, centre, opt);
    if (freq != 0) set_point_impedance(r, point);
    // Row 7 is the highest table frequency, three steps above the centre.
    substrate_warning(r, q.f, h_cm, er, table.rows[7].freq_ghz);
    return r;
}

// The aperture-coupled counterpart of probe_request, with the dimensions already in metres.
struct aperture_request {
    aperture_patch_inputs in;
    frequencies f;
};

// Goes through aperture_patch_cm so that the division by 100 is done in aperture_patch_from_cm
// alone, as for the screen.
aperture_request aperture_request_of(const input_values& v) {
    aperture_patch_cm p;
    p.eps_r = v.number("eps_r");
    p.height_cm = v.number("height_cm");
    p.length_cm = v.number("length_cm");
    p.width_cm = v.number("width_cm");
    p.feed_eps_r = v.number("feed_eps_r");
    p.feed_height_cm = v.number("feed_height_cm");
    p.slot_length_cm = v.number("slot_length_cm");
    p.slot_width_cm = v.number("slot_width_cm");
    p.feed_width_cm = v.number("feed_width_cm");
    p.stub_length_cm = v.number("stub_length_cm");
    return {aperture_patch_from_cm(p), frequencies_of(v)};
}

// Follows the same order as run_probe_fed: statics, table, pattern check and point impedance may
// each refuse, and r is filled afterwards. A table row out of range does not refuse the run; it is
// marked in the table instead.
analysis_result run_aperture_coupled(const aperture_request& q, const run_options& opt) {
    const aperture_patch_inputs& in = q.in;
    const aperture_patch_static s = aperture_patch_statics(in);
    if (!s.status.ok()) return refused_result(s.status);
    float centre = q.f.centre_ghz;
    // The preset comes from the statics, so it can be taken only after their status has been
    // checked.
    if (centre == 0) centre = s.preset_centre_ghz;
    const aperture_table table = aperture_impedance_table(in, s, centre);
    if (!table.status.ok()) return refused_result(table.status);
    const patch_geometry g = aperture_patch_geometry(in);
    const engine_status patterns = patch_pattern_check(g, centre);
    if (!patterns.ok()) return refused_result(patterns);
    const float freq = q.f.freq_ghz;
    const patch_impedance point = freq != 0 ? aperture_impedance(in, s, freq) : patch_impedance{};
    if (!point.status.ok()) return refused_result(point.status);
    analysis_result r;
    r.set("centre_freq_ghz", centre);
    auto& t = r.table("impedance");
    for (int k = 1; k <= 5; ++k) {
        const aperture_row& row = table.rows[k];
        // A row out of range keeps its frequency but carries zeros for the impedance. Those zeros
        // are no result: the fourth value, 0 here, is what tells a reader to ignore them.
        t.rows.push_back({row.freq_ghz, row.in_range ? row.re_ohm : 0.0f, row.in_range ? row.im_ohm : 0.0f,
                          row.in_range ? 1.0 : 0.0});
    }
    r.set("bandwidth_percent", s.bandwidth_percent);
    // When the ratio has no value the output is left out and a note says so, so readers must be
    // ready for its absence.
    if (table.has_front_to_back)
        r.set("front_to_back_db", table.front_to_back_db);
    else
        r.notes.push_back("front-to-back ratio: out of range");
    add_patterns(r, g, centre, opt);
    if (freq != 0) set_point_impedance(r, point);
    // The inputs are in metres and substrate_warning takes centimetres, hence the factor 100. Row
    // 5 is the last of this shorter table.
    substrate_warning(r, q.f, in.da_m * 100, in.ea, table.rows[5].freq_ghz);
    return r;
}

// The far field at the centre frequency, from the same run's checks and directivity.
template <class geometry_fn>
numeric::far_field_desc patch_far_field_desc(const analysis_desc& a, geometry_fn geometry_of) {
    // Copies a.run into the callback at this moment. The analysis must have its run set before
    // this is called, or the far field would hold an empty one; a later change to a.run would not
    // reach it.
    return {[run = a.run, geometry_of](const input_values& v, const run_options& opt) {
                run_options outputs_only = opt;
                // The two values needed are outputs, so the tables are declined. The other
                // options, progress included, are passed on.
                outputs_only.want_tables = false;
                const analysis_result r = run(v, outputs_only);
                if (!r.status.ok()) return numeric::far_field_pattern{r.status, {}};
                // The names must be the ones the runs set. A missing one would leave 0 here
                // without an error.
                double centre_ghz = 0, directivity_db = 0;
                for (const auto& x : r.values) {
                    if (x.name == "centre_freq_ghz") centre_ghz = x.value;
                    if (x.name == "directivity_db") directivity_db = x.value;
                }
                // field is a local object, so the callback below takes its own copy and stays
                // usable after this function returns.
                const patch_far_field field(geometry_of(v), static_cast<float>(centre_ghz));
                return numeric::relative_half_space_field(
                    [field](double theta, double phi) {
                        const patch_far_value e = field(theta, phi);
                        return numeric::far_field_value{e.e_theta, e.e_phi};
                    },
                    directivity_db);
            },
            "the patch in the xy plane over its ground plane, z up, its resonant length along x (the E-plane is "
            "phi = 0, the H-plane phi = 90 deg), at centre_freq_ghz",
            "directivity: the element field scaled so that boresight is directivity_db", "directivity_db"};
}

// The patch screens plot with three rings.
const table_desc pattern_table = {"pattern",
                                  "E- and H-plane patterns at the centre frequency, -90 to 90 degrees",
                                  {output("angle_deg", "deg", "angle", "###"),
                                   output("e_plane_db", "dB", "E-plane level", "###.##"),
                                   output("h_plane_db", "dB", "H-plane level", "###.##")},
                                  30};

// Shared by both table kinds. The order must match the values pushed in the runs, since rows are
// plain lists without names.
std::vector<output_desc> impedance_columns() {
    return {output("freq_ghz", "GHz", "frequency", "###.###"),
            output("zin_re_ohm", "ohm", "input resistance", "####.#"),
            output("zin_im_ohm", "ohm", "input reactance", "#####.#")};
}

// The default of 0 is the value the runs replace by a centre of their own; note tells the user
// which one, as it differs between the models.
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

// The two zin outputs are declared here although a run sets them only when freq_ghz is given.
std::vector<output_desc> patch_outputs() {
    return {output("centre_freq_ghz", "GHz", "center frequency", "###.######"),
            output("bandwidth_percent", "%", "approx. bandwidth (VSWR=2)", "##.#"),
            output("directivity_db", "dB", "directivity", "#.##"),
            output("zin_re_ohm", "ohm", "input resistance at freq_ghz (absent without it)", "####.#"),
            output("zin_im_ohm", "ohm", "input reactance at freq_ghz (absent without it)", "#####.#")};
}

// Builds the description for one probe-fed shape. rect is captured by value in the callbacks,
// because they are used long after this function has returned.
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
    // The rectangle's probe is measured from the radiating edge and the circle's from the centre.
    // For the circle 0 is a real position, so its default is -1, which probe_request_of turns into
    // the patch radius.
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
    // Must come before patch_far_field_desc, which copies the run that is set here.
    set_typed_run(
        a, [rect](const input_values& v) { return probe_request_of(rect, v); },
        [rect](const probe_request& q, const run_options& o) { return run_probe_fed(rect, q, o); });
    a.envelope = {patch_substrate_limit()};
    a.far_field = patch_far_field_desc(
        a, [rect](const input_values& v) { return probe_patch_geometry(rect, probe_request_of(rect, v).patch); });
    // Ties the reflection columns to the impedance table through names declared above; a renamed
    // column or input has to be renamed here as well.
    add_reflection(a, {.table = "impedance",
                       .axis_column = "freq_ghz",
                       .axis_is_frequency = true,
                       .freq_input = "centre_freq_ghz",
                       .point_input = "freq_ghz"});
    return a;
}

// Puts the two probe-fed patches first and then adds the aperture-coupled one, which is written
// out here because its inputs, extra output and flag column are its own.
std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c = {probe_fed(true), probe_fed(false)};
    analysis_desc ac;
    ac.name = "aperture-patch";
    ac.title = "Aperture Coupled Patch";
    ac.summary = "aperture-coupled rectangular patch: impedance table, bandwidth, front-to-back ratio, patterns, "
                 "directivity";
    // The aperture screen looks up its starting values by these names.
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
    // Position 2 places the ratio after the centre frequency and the bandwidth and before the
    // directivity. The offset depends on the order in patch_outputs.
    ac.outputs.insert(ac.outputs.begin() + 2,
                      output("front_to_back_db", "dB", "front-to-back ratio (absent when out of range)", "##"));
    auto cols = impedance_columns();
    // Appended last, because run_aperture_coupled pushes the flag as the fourth value of a row.
    cols.push_back(output("in_range", "", "0: out of range, no impedance", "#"));
    ac.tables = {{"impedance", "input impedance at five frequencies about the center", cols}, pattern_table};
    set_typed_run(ac, aperture_request_of, run_aperture_coupled);
    ac.envelope = {patch_substrate_limit()};
    ac.far_field = patch_far_field_desc(
        ac, [](const input_values& v) { return aperture_patch_geometry(aperture_request_of(v).in); });
    // Unlike the probe-fed tables, this one names a flag column, so that rows with in_range = 0
    // are known to hold no impedance and their zeros are not taken as a short circuit.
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

// Only the dimensions of the chosen shape are passed on. Lengths go from centimetres to metres
// here, and range checks are left to the cavity models, which name the inputs when they refuse.
patch_cavity probe_patch_cavity(bool rect, const probe_patch_cm& p) {
    return rect ? rect_patch_cavity(p.length_cm / 100, p.width_cm / 100, p.eps_r, p.height_cm / 100, p.probe_cm / 100)
                : circ_patch_cavity(p.radius_cm / 100, p.eps_r, p.height_cm / 100, p.probe_cm / 100);
}

float resonance_ghz(const patch_cavity& model) { return model.fr_hz / 1E9f; }

// Copies the sides and the radius whatever the shape; shape tells which of them count, and the
// unused ones are 0 if they were not entered.
patch_geometry probe_patch_geometry(bool rect, const probe_patch_cm& p) {
    patch_geometry g;
    g.shape = rect ? patch_shape::rectangular : patch_shape::circular;
    g.length_m = p.length_cm / 100;
    g.width_m = p.width_cm / 100;
    g.radius_m = p.radius_cm / 100;
    return g;
}

// The values are matched by position, so this order must be the member order of
// aperture_patch_inputs. The fields are nearly all plain numbers, and a swap would compile without
// complaint.
aperture_patch_inputs aperture_patch_from_cm(const aperture_patch_cm& p) {
    return {p.eps_r,
            p.height_cm / 100,
            p.length_cm / 100,
            p.width_cm / 100,
            p.feed_eps_r,
            p.feed_height_cm / 100,
            p.slot_length_cm / 100,
            p.slot_width_cm / 100,
            p.feed_width_cm / 100,
            p.stub_length_cm / 100};
}

// Sets no shape and no radius, so it relies on the defaults of patch_geometry for a rectangular
// patch.
patch_geometry aperture_patch_geometry(const aperture_patch_inputs& in) {
    patch_geometry g;
    g.length_m = in.length_m;
    g.width_m = in.width_m;
    return g;
}

// Built at the first call and kept for the life of the program, so the reference stays valid and
// repeated look-ups of single defaults do not rebuild it.
const std::vector<analysis_desc>& microstrip_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

}  // namespace miran::microstrip
