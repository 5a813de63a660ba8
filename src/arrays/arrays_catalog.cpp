/*
 * Describes the linear array, planar array and grating lobe analyses as catalogue entries and runs
 * them. Each entry pairs a function that turns named inputs into a typed request with one that
 * computes a result from that request. Both array kinds share the same functions, with a planar
 * flag choosing names, columns and files. An array run prepares the excitation, computes the
 * pattern cut, and then passes the cut's peak to the directivity, so that order is fixed. Input,
 * output and table names are plain strings, so those in the descriptions have to match those the
 * run functions use.
 */
#include "arrays/arrays_catalog.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arrays/array_entries.h"
#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "arrays/element_fields.h"
#include "arrays/grating_lobe.h"
#include "arrays/synthesis.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::arrays {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::choice_input;
using numeric::csv_line;
using numeric::engine_status;
using numeric::file_input;
using numeric::input_desc;
using numeric::input_values;
using numeric::log10_approx;
using numeric::number_input;
using numeric::output;
using numeric::pattern_lines;
using numeric::run_options;
using numeric::set_typed_run;
using numeric::whole_input;

namespace {

// The order of these three lists carries meaning: index_of turns a place into the kind's number,
// so "taylor", the third, becomes amplitude kind 3. Reordering or inserting a name would select
// another kind without any error.
const std::vector<std::string> amplitude_kinds = {"uniform", "chebyshev", "taylor", "pedestal", "file"};
const std::vector<std::string> phase_kinds = {"broadside", "scan", "shift", "file"};
const std::vector<std::string> element_kinds = {"isotropic", "dipole", "slot", "rect-patch", "circ-patch"};

// Counts from 1, as the kinds do; a name not in the list gives 1, the first kind.
int index_of(const std::vector<std::string>& list, const std::string& s) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == s) return static_cast<int>(i) + 1;
    return 1;
}

// The entries as the screens hold them; the engine checks and prepares them.
array_entries entries_of(bool planar, const input_values& v) {
    // A linear array has no inputs for y, so its names must not be asked for: ny becomes 1, the
    // scan phi and the y phase shift 0, and dy_cm keeps its initial value.
    array_entries e;
    e.planar = planar;
    e.nx = v.number(planar ? "elements_x" : "elements");
    e.ny = planar ? v.number("elements_y") : 1;
    e.dx_cm = v.number(planar ? "spacing_x_cm" : "spacing_cm");
    if (planar) e.dy_cm = v.number("spacing_y_cm");
    e.freq_ghz = v.number("freq_ghz");
    e.amp.kind = amplitude_kind(index_of(amplitude_kinds, v.text("amplitude")));
    e.amp.sidelobe_db = v.number("sidelobe_db");
    e.amp.nbar = v.number("nbar");
    e.amp.pedestal_db = v.number("pedestal_db");
    e.amp.file = v.text("amplitude_file");
    // The scan and the phase shift from each other, as the phase dialog sets them (each
    // read whichever is chosen, so that the catalogue check sees every name).
    e.phase = phase_kind(index_of(phase_kinds, v.text("phase")));
    const float theta_s = v.number("scan_theta_deg"), psi_x = v.number("phase_shift_x_deg");
    const float phi_s = planar ? v.number("scan_phi_deg") : 0, psi_y = planar ? v.number("phase_shift_y_deg") : 0;
    // Only the pair that belongs to the chosen phase kind is taken over. With broadside or file
    // both pairs keep their initial values, even if the user typed some.
    if (e.phase == phase_kind::scan_angle) e.theta_s_deg = theta_s, e.phi_s_deg = phi_s;
    if (e.phase == phase_kind::phase_shift) e.psi_x_deg = psi_x, e.psi_y_deg = psi_y;
    e.phase_file = v.text("phase_file");
    e.elem.kind = index_of(element_kinds, v.text("element"));
    e.elem.polarization = v.text("polarization");
    e.elem.length_cm = v.number("element_length_cm");
    e.elem.width_cm = v.number("element_width_cm");
    e.elem.height_cm = v.number("ground_cm");
    e.elem.radius_cm = v.number("element_radius_cm");
    e.cut_deg = v.number("cut_deg");
    e.increment_deg = v.number("increment_deg");
    return e;
}

// An array's run as typed: the entries, the data files' texts where they are chosen, and
// whether the directivity is asked.
struct array_request {
    bool planar = false;
    array_entries entries;
    // Neither text is owned: the pointers refer to strings held outside the request, which have to
    // outlive it. Null means that the distribution does not come from a file.
    const std::string *amplitude_text = nullptr, *phase_text = nullptr;
    bool directivity = false;
};

// Both file texts are fetched whatever the choice; only the pointers depend on it. An unused file
// therefore never reaches prepare_array.
array_request array_request_of(bool planar, const input_values& v) {
    array_request q{planar, entries_of(planar, v)};
    const std::string &amplitude = v.file_text("amplitude_file"), &phase = v.file_text("phase_file");
    if (q.entries.amp.kind == amplitude_kind::file) q.amplitude_text = &amplitude;
    if (q.entries.phase == phase_kind::file) q.phase_text = &phase;
    q.directivity = v.text("directivity") == "yes";
    return q;
}

// A refusal by the preparation or the cut ends the run with that status and no tables. A
// directivity that cannot be computed only adds a note, and the coefficients and the pattern are
// still returned.
analysis_result run_array(const array_request& q, const run_options& opt) {
    const bool planar = q.planar;
    // Turns a null pointer into an empty optional, so that an unchosen file stays distinct from a
    // file with an empty text.
    auto text_of = [](const std::string* text) { return text ? std::optional<std::string>(*text) : std::nullopt; };
    const prepared_array p = prepare_array(q.entries, text_of(q.amplitude_text), text_of(q.phase_text));
    if (!p.status.ok()) return {p.status, {}, {}, {}, {}};
    const array_setup& a = p.setup;
    const array_entries& e = p.entries;
    const int ntot = p.ntot;
    const int phase = int(e.phase);
    const float psi_x = e.psi_x_deg, psi_y = e.psi_y_deg, theta_s = e.theta_s_deg, phi_s = e.phi_s_deg;

    analysis_result r;
    // Maps an engine's steps 0 to 10 onto half of the run: the cut covers 0 to 0.5, the
    // directivity 0.5 to 1. Step 5 of the directivity, for example, reports 0.5 + 5/20 = 0.75. The
    // start and end marks, -1 and 11, are dropped because they would fall outside the half.
    auto progress = [&opt](double offset) {
        return [&opt, offset](int step) {
            if (opt.progress && step >= 0 && step <= 10) opt.progress(offset + step / 20.0);
        };
    };
    const pattern_cut c = compute_pattern_cut(a, e.cut_deg, e.increment_deg, progress(0));
    if (!c.status.ok()) return {c.status, {}, {}, {}, {}};
    // Kind 4 is the phase file. Its phases are free for each element, so no single shift or scan
    // angle describes them and none is reported.
    if (phase != 4) {
        r.set("phase_shift_x_deg", psi_x);
        if (planar) r.set("phase_shift_y_deg", psi_y);
        r.set("scan_theta_deg", theta_s);
        if (planar) r.set("scan_phi_deg", phi_s);
    }
    // The screen's Compute Directivity: on by default, off for a sweep of patterns alone.
    if (q.directivity) {
        // Needs the peak of the finished cut, so it cannot move ahead of compute_pattern_cut. Its
        // warnings are passed on below even when no directivity results.
        const directivity_result d = compute_directivity(a, c.peak, progress(0.5), opt.threads);
        if (d.zero_excitation)
            r.notes.push_back("excitation is zero: no directivity");
        else if (!d.status.ok())
            r.notes.push_back("no directivity: " + d.status.reason);
        else
            r.set("directivity_db", d.directivity_db);
        r.warnings.insert(r.warnings.end(), d.warnings.begin(), d.warnings.end());
    }
    auto& coeffs = r.table("coefficients");
    // The coefficient vectors are indexed from 1, like the pattern's, so the loop includes ntot
    // and the vectors hold at least ntot + 1 values.
    for (int m = 1; m <= ntot; ++m) {
        // As read or synthesised (the setup holds them scaled for the sums).
        const float amp_m = p.amplitude[static_cast<size_t>(m)];
        // The coefficient table's own rules: |a| at least 0.001, 180 degrees more for a negative one.
        float mag = std::fabs(amp_m);
        // The floor also keeps the logarithm finite for a zero amplitude, which is listed as 0.001
        // at about -60 dB.
        if (mag < 0.001f) mag = 0.001f;
        float ph = amp_m < 0 ? p.phase_deg[static_cast<size_t>(m)] + 180 : p.phase_deg[static_cast<size_t>(m)];
        // Brings the phase into one turn, for negative angles too, since floor rounds down: -30
        // gives floor(-0.083) = -1 and so 330. An amplitude of -0.5 at 200 degrees is listed as
        // 0.5 at 380 - 360 = 20 degrees.
        ph -= std::floor(ph / 360) * 360;
        coeffs.rows.push_back({static_cast<double>(m), mag, 20 * log10_approx(mag), ph});
    }
    auto& t = r.table("pattern");
    for (int i = 1; i <= c.points; ++i) {
        const auto at = static_cast<size_t>(i);
        if (planar)
            t.rows.push_back({c.angle_deg[at], c.level_db[at], c.level_phi_db[at]});
        else
            t.rows.push_back({c.angle_deg[at], c.level_db[at]});
    }
    // The files take the coefficients before the table's rules: the -0.5 at 200 degrees that the
    // table lists as 0.5 at 20 is written as -0.5 and 200. Floored or wrapped values would not
    // give back the same excitation data.
    if (opt.want_files) {
        std::vector<std::string> amp_lines, phase_lines;
        for (int m = 1; m <= ntot; ++m) {
            amp_lines.push_back(csv_line({p.amplitude[static_cast<size_t>(m)]}));
            phase_lines.push_back(csv_line({p.phase_deg[static_cast<size_t>(m)]}));
        }
        r.files.push_back({"AMPL.DAT", amp_lines});
        r.files.push_back({"PHASE.DAT", phase_lines});
        // The second argument is the table column to write: column 0 is the angle, 1 the level or
        // E-theta, and 2 E-phi, which only planar rows have.
        if (planar) {
            r.files.push_back({"ETHETA.DAT", pattern_lines(t, 1)});
            r.files.push_back({"EPHI.DAT", pattern_lines(t, 2)});
        } else {
            r.files.push_back({"PATTERN.DAT", pattern_lines(t, 1)});
        }
    }
    return r;
}

// The directivity normalises the field whether or not the run asks for it: the gain is
// 4 pi |E|^2 over the power pattern's integral, which the directivity holds.
numeric::far_field_pattern array_far_field_pattern(const array_request& q, const run_options& opt) {
    // Prepares the setup again from the request, independently of run_array. Here a failed
    // directivity fails the whole pattern, because without it there is nothing to scale the field
    // with.
    numeric::far_field_pattern out;
    auto text_of = [](const std::string* text) { return text ? std::optional<std::string>(*text) : std::nullopt; };
    const prepared_array p = prepare_array(q.entries, text_of(q.amplitude_text), text_of(q.phase_text));
    // Stores the status in the result and tests it in one step, so an early return carries the
    // reason. The cut and the directivity below do the same.
    if (out.status = p.status; !out.status.ok()) return out;
    // Only the cut's peak is used, as the starting value that compute_directivity takes; the
    // levels are dropped.
    const pattern_cut c = compute_pattern_cut(p.setup, p.entries.cut_deg, p.entries.increment_deg);
    if (out.status = c.status; !out.status.ok()) return out;
    const directivity_result d = compute_directivity(p.setup, c.peak, {}, opt.threads);
    if (out.status = d.status; !out.status.ok()) return out;
    // Undoes the decibels and divides by the peak power, giving the factor that turns |E|^2 into
    // gain. With 20 dB and a peak of 4 it is 100 / 4 = 25, so a direction with |E|^2 = 4 gets the
    // full gain of 100 and one with 1 gets 25.
    out.gain_per_v2 = std::pow(10.0, d.directivity_db / 10.0) / d.peak;
    out.power = numeric::far_field_power::radiated;
    // Over a ground the element's field is 0 below z = 0, so only the upper half carries a
    // pattern.
    out.upper_half = element_on_ground(p.setup.element);
    // The function keeps its own copy of the setup, because it is called after p has gone;
    // capturing p by reference would leave it dangling.
    out.field = [a = p.setup](double theta, double phi) { return array_far_field(a, theta, phi); };
    return out;
}

// The grating-lobe run as typed: the grid, the surface wave given or of a slab, the cursor.
struct grating_request {
    grating_lobe_inputs in;
    // A view, not a copy: the text it was made from has to live as long as the request.
    std::string_view surface;
    // This value and the slab's three are filled in whatever the surface choice; run_grating_lobe
    // reads only those that the choice needs.
    float beta_over_k0 = 0;
    float eps_r = 0, thickness_cm = 0, freq_ghz = 0;
    crosshair_state cursor;
};

// The values are matched to the members by position alone. Most are plain numbers, so a changed
// member order would still compile and silently swap inputs.
grating_request grating_request_of(const input_values& v) {
    return {{v.number("e_spacing_wl"), v.number("h_spacing_wl"), v.number("grid_angle_deg")},
            v.text("surface_waves"),
            v.number("beta_over_k0"),
            v.number("eps_r"),
            v.number("thickness_cm"),
            v.number("freq_ghz"),
            {v.number("theta_deg"), v.number("phi_deg")}};
}

// With surface_waves "no" neither branch runs and beta_over_k0 is left out of the result. The
// other two choices set it under the same name, so a reader of the result need not know where it
// came from.
analysis_result run_grating_lobe(const grating_request& q, const run_options& /*unused*/) {
    const grating_lobe_inputs& in = q.in;
    if (engine_status st = grating_lobe_check(in); !st.ok()) return {st, {}, {}, {}, {}};
    analysis_result r;
    const std::string_view surface = q.surface;
    if (surface == "given") {
        const float b = q.beta_over_k0;
        if (engine_status st = surface_wave_circle_check(b); !st.ok()) return {st, {}, {}, {}, {}};
        r.set("beta_over_k0", b);
    } else if (surface == "calculate") {
        const slab_circle c =
            slab_surface_wave_circle(q.eps_r, q.thickness_cm, q.freq_ghz, [&r](const std::string& message) {
                // Drops a message equal to the one just before it, so a repeated report gives one
                // note. The same message after a different one is kept.
                if (r.notes.empty() || r.notes.back() != message) r.notes.push_back(message);
            });
        if (!c.status.ok()) return {c.status, {}, {}, {}, {}};
        // Several modes are not an error: the result holds a single circle, and the note tells the
        // user that others exist.
        if (c.modes > 1) r.notes.push_back(std::to_string(c.modes) + " surface wave modes found, will use first mode");
        r.set("beta_over_k0", c.beta_k0);
    }
    // w holds the direction cosine that is reported as "v". A cursor at theta 30, phi 0 gives u =
    // 0.5 and v = 0.
    float u = 0, w = 0;
    crosshair_uv(q.cursor, u, w);
    r.set("u", u);
    r.set("v", w);
    auto& t = r.table("lobes");
    const lobe_centres lobes = grating_lobe_centres(in);
    // A refusal here returns a fresh result, so the cursor and surface wave values already set are
    // dropped with it.
    if (!lobes.status.ok()) return {lobes.status, {}, {}, {}, {}};
    for (const lobe_centre& c : lobes.centres)
        t.rows.push_back({static_cast<double>(c.m), static_cast<double>(c.n), c.u, c.v});
    return r;
}

// The names are the keys that entries_of and array_request_of look up, so a renamed input has to
// change in both places. The defaults also serve array_catalog_defaults. The range texts are only
// words here and have to be kept in step with the limits in array_pattern.h by hand.
std::vector<input_desc> array_inputs(bool planar) {
    std::vector<input_desc> in;
    if (planar) {
        in.push_back(whole_input("elements_x", "number of elements in x", 5, "1 to 1024, x times y <= 1024"));
        in.push_back(whole_input("elements_y", "number of elements in y", 5, "1 to 1024, x times y <= 1024"));
        in.push_back(number_input("spacing_x_cm", "cm", "element spacing in x", 15, "> 0"));
        in.push_back(number_input("spacing_y_cm", "cm", "element spacing in y", 15, "> 0"));
    } else {
        in.push_back(whole_input("elements", "number of elements", 10, "1 to 1000"));
        in.push_back(number_input("spacing_cm", "cm", "element spacing", 15, "> 0"));
    }
    in.push_back(number_input("freq_ghz", "GHz", "frequency", 1, "> 0"));
    in.push_back(choice_input("amplitude", "amplitude distribution", amplitude_kinds, "uniform"));
    in.push_back(number_input("sidelobe_db", "dB", "sidelobe level (chebyshev, taylor)", 20, "> 0, <= 380"));
    in.push_back(whole_input("nbar", "n-bar (taylor)", 2, "1 to 1000000"));
    in.push_back(number_input("pedestal_db", "dB", "pedestal level (pedestal)", -20, "<= 0"));
    in.push_back(file_input("amplitude_file", "amplitude data file (amplitude=file)", "one number an element",
                            {"a coefficient file", coefficient_file_read_bytes, "amplitude", "file"}));
    in.push_back(choice_input("phase", "phase distribution", phase_kinds, "broadside"));
    in.push_back(number_input("scan_theta_deg", "deg", "scan angle theta (phase=scan)", 0, "within +-99999.99"));
    if (planar)
        in.push_back(number_input("scan_phi_deg", "deg", "scan angle phi (phase=scan)", 0, "within +-99999.99"));
    in.push_back(number_input("phase_shift_x_deg", "deg",
                              planar ? "phase shift in x (phase=shift)" : "inter-element phase shift (phase=shift)", 0,
                              "within +-99999.99"));
    if (planar)
        in.push_back(
            number_input("phase_shift_y_deg", "deg", "phase shift in y (phase=shift)", 0, "within +-99999.99"));
    in.push_back(file_input("phase_file", "phase data file in degrees (phase=file)", "one number an element",
                            {"a coefficient file", coefficient_file_read_bytes, "phase", "file"}));
    in.push_back(choice_input("element", "element type", element_kinds, "isotropic"));
    // A fixed list cannot depend on the element chosen, so Z is offered for every element and the
    // restriction to dipoles is left to the description.
    in.push_back(choice_input("polarization", "polarization of elements (Z: dipoles only)", {"X", "Y", "Z"}, "X"));
    in.push_back(number_input("element_length_cm", "cm", "dipole, slot or resonant patch length", 15, "> 0"));
    in.push_back(number_input("element_width_cm", "cm", "patch width", 10, "> 0"));
    in.push_back(number_input("ground_cm", "cm", "dipole ground plane separation (0: no ground plane)", 0, ">= 0"));
    in.push_back(number_input("element_radius_cm", "cm", "circular patch radius", 5, "> 0"));
    // The angle is a free number for a planar array, but a linear one names just two cuts; both
    // use the same input name.
    in.push_back(number_input("cut_deg", "deg", planar ? "pattern cut phi" : "pattern cut phi (0 or 90)", 0,
                              planar ? "within +-99999.99" : "0 or 90"));
    in.push_back(number_input("increment_deg", "deg", "pattern increment", 1, "> 0 and <= 180"));
    in.push_back(choice_input("directivity", "compute the directivity", {"yes", "no"}, "yes"));
    return in;
}

analysis_desc array_desc(bool planar) {
    analysis_desc a;
    a.name = planar ? "planar-array" : "linear-array";
    a.title = planar ? "Planar Array" : "Linear Array";
    a.summary =
        std::string(planar ? "planar" : "linear") + " array: excitation coefficients, pattern cut and directivity";
    a.inputs = array_inputs(planar);
    // The names are those that run_array sets, but a run need not set them all: the phase and scan
    // values are missing with a phase file, and the directivity when it is not asked for or cannot
    // be computed.
    a.outputs = {
        output("phase_shift_x_deg", "deg", planar ? "phase shift in x" : "inter-element phase shift", "####.#")};
    if (planar) a.outputs.push_back(output("phase_shift_y_deg", "deg", "phase shift in y", "####.#"));
    a.outputs.push_back(output("scan_theta_deg", "deg", "scan angle theta", "####.#"));
    if (planar) a.outputs.push_back(output("scan_phi_deg", "deg", "scan angle phi", "####.#"));
    a.outputs.push_back(output("directivity_db", "dB", "directivity", "##.##"));
    // The columns stand in the order in which run_array fills its rows. Rows are bare numbers, so
    // a column added or moved here has to be added or moved there.
    a.tables = {
        {"coefficients",
         "amplitude and phase of every element, as Type A / P Coefficients lists them",
         {output("element", "", "element", "###"), output("amplitude", "", "amplitude", "##.###"),
          output("level_db", "dB", "amplitude in dB", "###.##"), output("phase_deg", "deg", "phase", "####.#")}}};
    // Planar rows have three values and linear rows two, which is why the same table name is
    // described twice.
    if (planar)
        a.tables.push_back(
            {"pattern",
             "pattern cut at phi = cut_deg, from -90 degrees",
             {output("angle_deg", "deg", "theta", "####.#"), output("e_theta_db", "dB", "E-theta level", "###.##"),
              output("e_phi_db", "dB", "E-phi level", "###.##")}});
    else
        a.tables.push_back(
            {"pattern",
             "pattern cut at phi = cut_deg, from -90 degrees",
             {output("angle_deg", "deg", "theta", "####.#"), output("level_db", "dB", "level", "###.##")}});
    a.files = planar ? std::vector<std::string>{"AMPL.DAT", "PHASE.DAT", "ETHETA.DAT", "EPHI.DAT"}
                     : std::vector<std::string>{"AMPL.DAT", "PHASE.DAT", "PATTERN.DAT"};
    a.envelope.push_back(directivity_grid_limit());
    // The flag is captured by value because the description outlives this call. run_array needs no
    // flag of its own, as the request carries it.
    set_typed_run(
        a, [planar](const input_values& v) { return array_request_of(planar, v); }, run_array);
    // Builds its request from the same inputs as the run, so the far field and the tables belong
    // to the same excitation.
    a.far_field = numeric::far_field_desc{
        [planar](const input_values& v, const run_options& o) {
            return array_far_field_pattern(array_request_of(planar, v), o);
        },
        std::string(planar ? "the elements in the x-y plane, x along elements_x and y along elements_y"
                           : "the elements along x") +
            ", z broadside (a dipole over its ground plane and the patches: z > 0 only); the element's field "
            "times the array factor of the excitations as prepared, its phase referred to the array's centre",
        "directivity: 4 pi |E|^2 over the integral of the power pattern (the directivity's own grid), no losses",
        "directivity_db"};
    return a;
}

std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c = {array_desc(false), array_desc(true)};
    analysis_desc g;
    g.name = "grating-lobe";
    g.title = "Grating Lobe Diagram";
    g.summary = "grating lobe centres in direction-cosine space, a cursor direction and the surface-wave circle";
    // Several defaults of 0 lie outside the range written beside them, so they are not usable
    // values: the spacings have to be typed, and the surface wave or slab values once
    // surface_waves asks for them.
    g.inputs = {
        number_input("e_spacing_wl", "wavelengths", "E-plane spacing", 0, "> 0", true),
        number_input("h_spacing_wl", "wavelengths", "H-plane spacing", 0, "> 0", true),
        number_input("grid_angle_deg", "deg", "array grid angle", 90, "> 0"),
        choice_input("surface_waves", "surface wave circles: none, calculated from a slab, or given",
                     {"no", "calculate", "given"}, "no"),
        number_input("beta_over_k0", "", "surface wave propagation constant (surface_waves=given)", 0, "> 0, <= 5"),
        number_input("eps_r", "", "slab dielectric constant (surface_waves=calculate)", 0, ">= 1"),
        number_input("thickness_cm", "cm", "slab thickness (surface_waves=calculate)", 0, "> 0"),
        number_input("freq_ghz", "GHz", "frequency (surface_waves=calculate)", 0, "> 0"),
        number_input("theta_deg", "deg", "cursor theta", 0, "0 to 90"),
        number_input("phi_deg", "deg", "cursor phi", 0, "any"),
    };
    g.outputs = {output("beta_over_k0", "", "surface wave circle radius (with surface waves)", "#.######"),
                 output("u", "", "cursor u = sin(theta) cos(phi)", "##.###"),
                 output("v", "", "cursor v = sin(theta) sin(phi)", "##.###")};
    // Leaving (0, 0) out of the 5 by 5 orders makes 24 centres at most. The columns follow the row
    // order in run_grating_lobe.
    g.tables = {{"lobes",
                 "grating lobe centres for m, n = -2..2 without (0, 0)",
                 {output("m", "", "m", "##"), output("n", "", "n", "##"), output("u", "", "u", "##.###"),
                  output("v", "", "v", "##.###")}}};
    set_typed_run(g, grating_request_of, run_grating_lobe);
    c.push_back(g);
    return c;
}

}  // namespace

// Built on the first call and then shared, so references into it stay valid until the program
// ends. The build copies the lists of kind names above, so the first call has to come after this
// file's static objects are constructed.
const std::vector<analysis_desc>& arrays_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

// Passes the catalogue's defaults through entries_of, the same way as typed inputs, so both start
// from the same values. The names compared have to match those in array_desc; without a match the
// result is a plain array_entries, not the catalogue's defaults.
array_entries array_catalog_defaults(bool planar) {
    for (const auto& a : arrays_catalog())
        if (a.name == (planar ? "planar-array" : "linear-array")) return entries_of(planar, a.defaults());
    return {};
}

}  // namespace miran::arrays
