#include "arrays/arrays_catalog.h"

#include <cmath>
#include <string>
#include <vector>

#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "arrays/element_fields.h"
#include "arrays/grating_lobe.h"
#include "arrays/synthesis.h"
#include "lines/surface_wave.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace {

analysis_result refused_result(const std::string& input, const std::string& reason) {
    return {refuse(input, reason), {}, {}, {}, {}};
}

constexpr float deg = 0.0174533f;
// Beyond these counts the element loops, the table and the directivity grid stop being useful.
constexpr int max_linear_elements = 1000;
constexpr int max_planar_elements = 1024;

const std::vector<std::string> amplitude_kinds = {"uniform", "chebyshev", "taylor", "pedestal", "file"};
const std::vector<std::string> phase_kinds = {"broadside", "scan", "shift", "file"};
const std::vector<std::string> element_kinds = {"isotropic", "dipole", "slot", "rect-patch", "circ-patch"};

int index_of(const std::vector<std::string>& list, const std::string& s) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == s) return static_cast<int>(i) + 1;
    return 1;
}

// Weights of one axis for a synthesised amplitude kind (1..4), as the screens make them.
engine_status axis_weights(int kind, const input_values& v, int n, float spacing_m, std::vector<float>& w) {
    switch (kind) {
        case 2:
            if (n > chebyshev_max_elements)
                return refuse("amplitude", "chebyshev holds its level up to 400 elements an axis");
            w = chebyshev_weights(n, v.number("sidelobe_db"));
            break;
        case 3:
            if (n > taylor_max_elements)
                return refuse("amplitude", "taylor holds its level up to 1000 elements an axis");
            w = taylor_weights(n, v.number("sidelobe_db"), v.whole("nbar"));
            break;
        case 4: w = pedestal_weights(n, spacing_m, v.number("pedestal_db")); break;
        default: w.assign(static_cast<size_t>(n) + 1, 1.0f); break;
    }
    // A sidelobe level of thousands of dB overflows the syntheses.
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(w[static_cast<size_t>(i)])) return refuse("sidelobe_db", "overflows the synthesis");
    return computed();
}

engine_status coefficient_file(const input_values& v, const char* name, int count, std::vector<float>& values) {
    if (v.text(name).empty()) return refuse(name, "names no file");
    const int got = parse_coefficients(v.file_text(name), count, values);
    if (got < count)
        return refuse(name, "holds " + std::to_string(got) + " of the " + std::to_string(count) + " numbers needed");
    return computed();
}

analysis_result run_array(bool planar, const input_values& v, const run_options& opt) {
    const float nx = v.number(planar ? "elements_x" : "elements");
    const float ny = planar ? v.number("elements_y") : 1;
    const float dx_cm = v.number(planar ? "spacing_x_cm" : "spacing_cm");
    const float dy_cm = planar ? v.number("spacing_y_cm") : 15;
    const float freq = v.number("freq_ghz");
    const int limit = planar ? max_planar_elements : max_linear_elements;
    auto count_ok = [limit](float n) { return n > 0 && n == std::floor(n) && n <= static_cast<float>(limit); };
    if (!count_ok(nx))
        return refused_result(planar ? "elements_x" : "elements",
                              "must be a whole number from 1 to " + std::to_string(limit));
    if (planar && !count_ok(ny)) return refused_result("elements_y", "must be a whole number from 1 to 1024");
    if (planar && nx * ny > static_cast<float>(max_planar_elements))
        return refused_result("elements_y", "makes more than 1024 elements");
    if (!(freq > 0)) return refused_result("freq_ghz", "must be positive");
    const float k = static_cast<float>(freq * 6.2831853 / 0.3);
    // Past a million radians a spacing overflows the phase shifts.
    auto spacing_ok = [k](float d_cm) { return d_cm > 0 && double(k) * d_cm / 100 < 1e6; };
    if (!spacing_ok(dx_cm))
        return refused_result(planar ? "spacing_x_cm" : "spacing_cm", "must be positive and below 1E6 radians");
    if (planar && !spacing_ok(dy_cm)) return refused_result("spacing_y_cm", "must be positive and below 1E6 radians");

    const int amp = index_of(amplitude_kinds, v.text("amplitude"));
    if ((amp == 2 || amp == 3) && !(v.number("sidelobe_db") > 0))
        return refused_result("sidelobe_db", "must be positive");
    if (amp == 3 && !(v.number("nbar") >= 1)) return refused_result("nbar", "must be at least 1");
    if (amp == 4 && !(v.number("pedestal_db") <= 0)) return refused_result("pedestal_db", "must be 0 or below");
    const int elem = index_of(element_kinds, v.text("element"));
    const std::string pol = v.text("polarization");
    if (elem != element_dipole && elem != element_isotropic && pol == "Z")
        return refused_result("polarization", "Z is for dipoles only");
    if (elem == element_rect_patch && v.number("element_length_cm") == 0)
        return refused_result("element_length_cm", "a rectangular patch needs a resonant length");
    const float inc = v.number("increment_deg");
    if (!(inc > 0 && inc <= 180 && round_half_even(180.0 / inc + 1) <= 3600))
        return refused_result("increment_deg", "must lie above 0 and at most 180, with at most 3600 points");
    const float cut = v.number("cut_deg");
    if (!planar && cut != 0 && cut != 90) return refused_result("cut_deg", "must be 0 or 90");

    array_setup a;
    a.planar = planar;
    a.nx = static_cast<int>(nx);
    a.ny = static_cast<int>(ny);
    a.k_rad_per_m = k;
    a.dx_m = dx_cm / 100;
    a.dy_m = dy_cm / 100;
    a.element.kind = elem;
    a.element.polarization = pol[0];
    a.element.length_m = v.number("element_length_cm") / 100;
    a.element.width_m = v.number("element_width_cm") / 100;
    a.element.height_m = v.number("ground_cm") / 100;
    a.element.radius_m = v.number("element_radius_cm") / 100;
    const int ntot = a.nx * a.ny;
    if (amp == 5) {
        if (auto s = coefficient_file(v, "amplitude_file", ntot, a.amplitude); !s.ok()) return {s, {}, {}, {}, {}};
    } else {
        std::vector<float> wx, wy;
        if (auto s = axis_weights(amp, v, a.nx, a.dx_m, wx); !s.ok()) return {s, {}, {}, {}, {}};
        if (auto s = axis_weights(amp, v, a.ny, a.dy_m, wy); !s.ok()) return {s, {}, {}, {}, {}};
        a.amplitude = array_amplitudes(planar, a.nx, a.ny, wx, wy);
    }
    // The scan and the phase shift from each other, as the phase dialog sets them.
    const int phase = index_of(phase_kinds, v.text("phase"));
    float theta_s = phase == 2 ? v.number("scan_theta_deg") : 0, phi_s = phase == 2 ? v.number("scan_phi_deg") : 0;
    float psi_x = phase == 3 ? v.number("phase_shift_x_deg") : 0,
          psi_y = phase == 3 ? v.number("phase_shift_y_deg") : 0;
    if (planar) {
        if (phase <= 2) planar_phase_from_scan(theta_s, phi_s, k, a.dx_m, a.dy_m, psi_x, psi_y);
        if (phase == 3) planar_scan_from_phase(psi_x, psi_y, k, a.dx_m, a.dy_m, theta_s, phi_s);
    } else {
        if (phase <= 2) psi_x = linear_phase_from_scan(theta_s, k, a.dx_m);
        if (phase == 3) theta_s = linear_scan_from_phase(psi_x, k, a.dx_m);
    }
    if (phase == 4) {
        if (auto s = coefficient_file(v, "phase_file", ntot, a.phase_deg); !s.ok()) return {s, {}, {}, {}, {}};
    } else {
        a.phase_deg = progressive_phases_deg(planar, a.nx, a.ny, psi_x, psi_y);
    }
    a.closed_form = amp == 1 && phase != 4;
    a.psi_x_rad = psi_x * deg;
    a.psi_y_rad = planar ? psi_y * deg : 0.0f;
    a.beam_known = phase != 4;
    a.beam_theta_deg = theta_s;
    a.beam_phi_deg = planar ? phi_s : 0.0f;

    analysis_result r;
    auto progress = [&opt](double offset) {
        return [&opt, offset](int step) {
            if (opt.progress && step >= 0 && step <= 10) opt.progress(offset + step / 20.0);
        };
    };
    const pattern_cut c = compute_pattern_cut(a, cut, inc, progress(0));
    if (c.element_error) return refused_result("polarization", "is not one the element takes (error in dipfld)");
    if (phase != 4) {
        r.set("phase_shift_x_deg", psi_x);
        if (planar) r.set("phase_shift_y_deg", psi_y);
        r.set("scan_theta_deg", theta_s);
        if (planar) r.set("scan_phi_deg", phi_s);
    }
    const directivity_result d = compute_directivity(a, c.peak, progress(0.5), opt.threads);
    if (d.zero_excitation)
        r.notes.push_back("excitation is zero: no directivity");
    else
        r.set("directivity_db", d.directivity_db);
    auto& coeffs = r.table("coefficients");
    for (int m = 1; m <= ntot; ++m) {
        const float amp_m = a.amplitude[static_cast<size_t>(m)];
        // The coefficient table's own rules: |a| at least 0.001, 180 degrees more for a negative one.
        float mag = std::fabs(amp_m);
        if (mag < 0.001f) mag = 0.001f;
        float ph = amp_m < 0 ? a.phase_deg[static_cast<size_t>(m)] + 180 : a.phase_deg[static_cast<size_t>(m)];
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
    if (opt.want_files) {
        std::vector<std::string> amp_lines, phase_lines;
        for (int m = 1; m <= ntot; ++m) {
            amp_lines.push_back(csv_line({a.amplitude[static_cast<size_t>(m)]}));
            phase_lines.push_back(csv_line({a.phase_deg[static_cast<size_t>(m)]}));
        }
        r.files.push_back({"AMPL.DAT", amp_lines});
        r.files.push_back({"PHASE.DAT", phase_lines});
        if (planar) {
            r.files.push_back({"ETHETA.DAT", pattern_lines(t, 1)});
            r.files.push_back({"EPHI.DAT", pattern_lines(t, 2)});
        } else {
            r.files.push_back({"PATTERN.DAT", pattern_lines(t, 1)});
        }
    }
    return r;
}

// The largest surface-wave circle the diagram draws.
constexpr float max_circle = 5;

analysis_result run_grating_lobe(const input_values& v, const run_options&) {
    const float e = v.number("e_spacing_wl"), h = v.number("h_spacing_wl"), grid = v.number("grid_angle_deg");
    if (!(e > 0)) return refused_result("e_spacing_wl", "must be positive");
    if (!(h > 0)) return refused_result("h_spacing_wl", "must be positive");
    if (!(grid > 0)) return refused_result("grid_angle_deg", "must be positive");
    analysis_result r;
    const std::string& surface = v.text("surface_waves");
    if (surface == "given") {
        const float b = v.number("beta_over_k0");
        if (!(b > 0 && b <= max_circle)) return refused_result("beta_over_k0", "must lie above 0 and at most 5");
        r.set("beta_over_k0", b);
    } else if (surface == "calculate") {
        const float er = v.number("eps_r"), t_cm = v.number("thickness_cm"), f = v.number("freq_ghz");
        if (!(er > 1)) return refused_result("eps_r", "must exceed 1 (air guides no surface wave)");
        if (!(t_cm > 0)) return refused_result("thickness_cm", "must be positive");
        if (!(f > 0)) return refused_result("freq_ghz", "must be positive");
        const double count = 2 * (f * 6.28318533 / 0.3) * (t_cm / 100.0) * std::sqrt(double(er) - 1) / 3.14159265 + 1;
        const float k0 = float(f * 6.28318533 / 0.3);
        if (!(count <= 1000 && std::isfinite(2 * k0 * (t_cm / 100))))
            return refused_result("freq_ghz", "gives more than 1000 surface-wave modes");
        const surface_wave_modes m = newrhap(er, t_cm / 100, k0, [&r](const std::string& message) {
            if (r.notes.empty() || r.notes.back() != message) r.notes.push_back(message);
        });
        if (!(m.count >= 1 && m.beta_over_k0[1] > 0 && m.beta_over_k0[1] <= max_circle))
            return refused_result("freq_ghz", "gives no surface-wave circle within 5");
        if (m.count > 1) r.notes.push_back(std::to_string(m.count) + " surface wave modes found, will use first mode");
        r.set("beta_over_k0", m.beta_over_k0[1]);
    }
    crosshair_state cursor{v.number("theta_deg"), v.number("phi_deg")};
    float u = 0, w = 0;
    crosshair_uv(cursor, u, w);
    r.set("u", u);
    r.set("v", w);
    auto& t = r.table("lobes");
    for (const lobe_centre& c : grating_lobe_centres(e, h, grid))
        t.rows.push_back({static_cast<double>(c.m), static_cast<double>(c.n), c.u, c.v});
    return r;
}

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
    in.push_back(number_input("sidelobe_db", "dB", "sidelobe level (chebyshev, taylor)", 20, "> 0"));
    in.push_back(whole_input("nbar", "n-bar (taylor)", 2, ">= 1"));
    in.push_back(number_input("pedestal_db", "dB", "pedestal level (pedestal)", -20, "<= 0"));
    in.push_back(file_input("amplitude_file", "amplitude data file (amplitude=file)", "one number an element"));
    in.push_back(choice_input("phase", "phase distribution", phase_kinds, "broadside"));
    in.push_back(number_input("scan_theta_deg", "deg", "scan angle theta (phase=scan)", 0, "any"));
    if (planar) in.push_back(number_input("scan_phi_deg", "deg", "scan angle phi (phase=scan)", 0, "any"));
    in.push_back(number_input("phase_shift_x_deg", "deg",
                              planar ? "phase shift in x (phase=shift)" : "inter-element phase shift (phase=shift)", 0,
                              "any"));
    if (planar) in.push_back(number_input("phase_shift_y_deg", "deg", "phase shift in y (phase=shift)", 0, "any"));
    in.push_back(file_input("phase_file", "phase data file in degrees (phase=file)", "one number an element"));
    in.push_back(choice_input("element", "element type", element_kinds, "isotropic"));
    in.push_back(choice_input("polarization", "polarization of elements (Z: dipoles only)", {"X", "Y", "Z"}, "X"));
    in.push_back(number_input("element_length_cm", "cm", "dipole, slot or resonant patch length", 15, "> 0"));
    in.push_back(number_input("element_width_cm", "cm", "patch width", 10, "> 0"));
    in.push_back(number_input("ground_cm", "cm", "dipole ground plane separation (0: no ground plane)", 0, ">= 0"));
    in.push_back(number_input("element_radius_cm", "cm", "circular patch radius", 5, "> 0"));
    in.push_back(number_input("cut_deg", "deg", planar ? "pattern cut phi" : "pattern cut phi (0 or 90)", 0,
                              planar ? "any" : "0 or 90"));
    in.push_back(number_input("increment_deg", "deg", "pattern increment", 1, "> 0 and <= 180"));
    return in;
}

analysis_desc array_desc(bool planar) {
    analysis_desc a;
    a.name = planar ? "planar-array" : "linear-array";
    a.title = planar ? "Planar Array" : "Linear Array";
    a.summary =
        std::string(planar ? "planar" : "linear") + " array: excitation coefficients, pattern cut and directivity";
    a.inputs = array_inputs(planar);
    a.outputs = {
        output("phase_shift_x_deg", "deg", planar ? "phase shift in x" : "inter-element phase shift", "####.#")};
    if (planar) a.outputs.push_back(output("phase_shift_y_deg", "deg", "phase shift in y", "####.#"));
    a.outputs.push_back(output("scan_theta_deg", "deg", "scan angle theta", "####.#"));
    if (planar) a.outputs.push_back(output("scan_phi_deg", "deg", "scan angle phi", "####.#"));
    a.outputs.push_back(output("directivity_db", "dB", "directivity", "##.##"));
    a.tables = {
        {"coefficients",
         "amplitude and phase of every element, as Type A / P Coefficients lists them",
         {output("element", "", "element", "###"), output("amplitude", "", "amplitude", "##.###"),
          output("level_db", "dB", "amplitude in dB", "###.##"), output("phase_deg", "deg", "phase", "####.#")}}};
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
    a.run = [planar](const input_values& v, const run_options& o) { return run_array(planar, v, o); };
    return a;
}

std::vector<analysis_desc> build() {
    std::vector<analysis_desc> c = {array_desc(false), array_desc(true)};
    analysis_desc g;
    g.name = "grating-lobe";
    g.title = "Grating Lobe Diagram";
    g.summary = "grating lobe centres in direction-cosine space, a cursor direction and the surface-wave circle";
    g.inputs = {
        number_input("e_spacing_wl", "wavelengths", "E-plane spacing", 0, "> 0", true),
        number_input("h_spacing_wl", "wavelengths", "H-plane spacing", 0, "> 0", true),
        number_input("grid_angle_deg", "deg", "array grid angle", 90, "> 0"),
        choice_input("surface_waves", "surface wave circles: none, calculated from a slab, or given",
                     {"no", "calculate", "given"}, "no"),
        number_input("beta_over_k0", "", "surface wave propagation constant (surface_waves=given)", 0, "> 0, <= 5"),
        number_input("eps_r", "", "slab dielectric constant (surface_waves=calculate)", 0, "> 1"),
        number_input("thickness_cm", "cm", "slab thickness (surface_waves=calculate)", 0, "> 0"),
        number_input("freq_ghz", "GHz", "frequency (surface_waves=calculate)", 0, "> 0"),
        number_input("theta_deg", "deg", "cursor theta", 0, "0 to 90"),
        number_input("phi_deg", "deg", "cursor phi", 0, "any"),
    };
    g.outputs = {output("beta_over_k0", "", "surface wave circle radius (with surface waves)", "#.######"),
                 output("u", "", "cursor u = sin(theta) cos(phi)", "##.###"),
                 output("v", "", "cursor v = sin(theta) sin(phi)", "##.###")};
    g.tables = {{"lobes",
                 "grating lobe centres for m, n = -2..2 without (0, 0)",
                 {output("m", "", "m", "##"), output("n", "", "n", "##"), output("u", "", "u", "##.###"),
                  output("v", "", "v", "##.###")}}};
    g.run = run_grating_lobe;
    c.push_back(g);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& arrays_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}
