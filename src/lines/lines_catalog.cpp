#include "lines/lines_catalog.h"

#include <string>
#include <vector>

#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/surface_wave.h"
#include "numeric/constants.h"

namespace miran::lines {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::choice_input;
using numeric::computed;
using numeric::engine_status;
using numeric::input_desc;
using numeric::input_values;
using numeric::number_input;
using numeric::outcome;
using numeric::output;
using numeric::output_desc;
using numeric::refuse;
using numeric::run_options;

namespace konst = numeric::konst;

namespace {

using result = analysis_result;

// What the engine refused or could not solve, with no results.
result failed(const engine_status& s) { return {s, {}, {}, {}, {}}; }

// The attenuation dialog of the screen: its question (default N), frequency, loss tangent and conductor.
std::vector<input_desc> loss_dialog_inputs(bool ask_frequency) {
    std::vector<input_desc> v = {choice_input("attenuation", "calculate attenuation", {"no", "yes"}, "no")};
    if (ask_frequency)
        v.push_back(number_input("freq_ghz", "GHz", "frequency of the attenuation", 0, "> 0 (with attenuation=yes)"));
    v.push_back(number_input("tan_delta", "", "dielectric loss tangent", 0, ">= 0"));
    v.push_back(choice_input("conductor", "conductor", conductor_names(), "copper"));
    v.push_back(number_input("conductivity_s_per_m", "S/m", "conductivity of conductor=other", 0,
                             "> 0 (with conductor=other)"));
    return v;
}

std::vector<output_desc> loss_outputs() {
    return {
        output("conductor_loss_db_per_cm", "dB/cm", "attenuation due to the conductor (attenuation=yes)", "##.####"),
        output("dielectric_loss_db_per_cm", "dB/cm", "attenuation due to the dielectric (attenuation=yes)", "##.####"),
        output("total_loss_db_per_cm", "dB/cm", "total attenuation (attenuation=yes)", "##.####"),
    };
}

bool wants_losses(const input_values& in) { return in.text("attenuation") == "yes"; }

// The dialog's answers: the conductivity from the conductor table, or typed for conductor=other.
loss_inputs losses_of(const input_values& in, float freq_ghz) {
    const std::string& name = in.text("conductor");
    const float sigma = name == "other" ? in.number("conductivity_s_per_m") : named_conductivity(name);
    return {freq_ghz, in.number("tan_delta"), sigma};
}

// The three result lines of the dialog, in dB/cm as the screen prints them.
engine_status add_losses(result& r, const attenuation_db_per_m& a) {
    if (!a.status.ok()) return a.status;
    const float c = a.conductor / 100, d = a.dielectric / 100;
    r.set("conductor_loss_db_per_cm", c);
    r.set("dielectric_loss_db_per_cm", d);
    r.set("total_loss_db_per_cm", c + d);
    return computed();
}

// Runs the dialog's part of an analysis: nothing unless attenuation=yes.
template <class loss>
result with_losses(result r, const input_values& in, loss compute) {
    if (!r.status.ok() || !wants_losses(in)) return r;
    if (auto s = add_losses(r, compute(losses_of(in, in.number("freq_ghz")))); !s.ok()) return failed(s);
    return r;
}

result run_microstrip(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), h_cm = in.number("height_cm"), w_cm = in.number("width_cm");
    const microstrip_line line = microstrip_analysis(eps_r, h_cm / 100, w_cm / 100);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("eps_eff", line.eps_eff);
    r.set("z0_ohm", line.z0_ohm);
    return with_losses(r, in, [&](const loss_inputs& l) { return microstrip_attenuation(line, eps_r, l); });
}

// A designed line's width is an output: what the losses refuse of it is the input that
// made the width (the substrate height, the ground plane spacing).
result of_designed_width(result r, const char* made_by) {
    if (r.status.kind == outcome::refused && r.status.input == "width_cm")
        r.status = refuse(made_by, "gives a line width that is refused (" + r.status.reason + ")");
    return r;
}

result run_microstrip_design(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), h_cm = in.number("height_cm"), z0 = in.number("z0_ohm");
    const microstrip_line line = microstrip_design(eps_r, h_cm / 100, z0);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("eps_eff", line.eps_eff);
    r.set("width_cm", line.width_m * 100);
    return of_designed_width(
        with_losses(r, in, [&](const loss_inputs& l) { return microstrip_attenuation(line, eps_r, l); }), "height_cm");
}

result run_microstrip_full_wave(const input_values& in, const run_options& opt) {
    float eps_r = in.number("eps_r");
    const float h_cm = in.number("height_cm"), w_cm = in.number("width_cm"), f_ghz = in.number("freq_ghz");
    result r;
    const float typed_eps_r = eps_r;
    const full_wave_result fw = microstrip_full_wave(
        h_cm / 100, w_cm / 100, eps_r, f_ghz,
        [&opt](int step, float, float) {
            if (opt.progress) opt.progress(step / 9.0);
        },
        [&r](const std::string& message) { r.notes.push_back(message); });
    if (!fw.status.ok()) return failed(fw.status);
    if (eps_r != typed_eps_r) r.notes.push_back("eps_r below 1.001 computed as 1.001");
    r.set("eps_eff", fw.eps_eff);
    r.set("z0_ohm", fw.z0_ohm);
    return r;
}

result stripline_result(const stripline& line, const input_values& in, float eps_r, bool design) {
    if (!line.status.ok()) return failed(line.status);
    result r;
    if (design)
        r.set("width_cm", line.width_m * 100);
    else
        r.set("z0_ohm", line.z0_ohm);
    r.set("cutoff_ghz", line.cutoff_ghz);
    return with_losses(r, in, [&](const loss_inputs& l) { return stripline_attenuation(line, eps_r, l); });
}

result run_stripline(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), b_cm = in.number("spacing_cm"), w_cm = in.number("width_cm");
    const float t_cm = in.number("thickness_cm");
    return stripline_result(stripline_analysis(eps_r, b_cm / 100, w_cm / 100, t_cm / 100), in, eps_r, false);
}

result run_stripline_design(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), b_cm = in.number("spacing_cm"), t_cm = in.number("thickness_cm");
    const float z0 = in.number("z0_ohm");
    return of_designed_width(stripline_result(stripline_design(eps_r, b_cm / 100, t_cm / 100, z0), in, eps_r, true),
                             "spacing_cm");
}

result run_coaxial(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), a_cm = in.number("inner_radius_cm"), b_cm = in.number("outer_radius_cm");
    const two_conductor_line line = coaxial_line(eps_r, a_cm / 100, b_cm / 100);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("z0_ohm", line.z0_ohm);
    r.set("cutoff_ghz", line.cutoff_ghz);
    return with_losses(r, in, [&](const loss_inputs& l) {
        return coaxial_attenuation(eps_r, a_cm / 100, b_cm / 100, line.z0_ohm, l);
    });
}

result run_two_wire(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), d_cm = in.number("diameter_cm"), s_cm = in.number("separation_cm");
    const two_conductor_line line = two_wire_line(eps_r, d_cm / 100, s_cm / 100);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("z0_ohm", line.z0_ohm);
    return with_losses(r, in, [&](const loss_inputs& l) {
        return two_wire_attenuation(eps_r, d_cm / 100, s_cm / 100, line.z0_ohm, l);
    });
}

result run_waveguide(const input_values& in, const run_options&) {
    const float a_cm = in.number("width_cm"), b_cm = in.number("height_cm"), eps_r = in.number("eps_r");
    const float f_ghz = in.number("freq_ghz");
    const float a = a_cm / 100, b = b_cm / 100;
    const waveguide_table modes = waveguide_modes(a, b, eps_r, f_ghz);
    if (!modes.status.ok()) return failed(modes.status);
    result r;
    auto& t = r.table("modes");
    for (const waveguide_mode& m : modes.modes)
        t.rows.push_back({static_cast<double>(m.m), static_cast<double>(m.n), m.cutoff_ghz, m.propagates ? 1.0 : 0.0,
                          m.propagates ? m.beta_rad_per_m : 0.0f});
    if (!wants_losses(in)) return r;
    const attenuation_db_per_m w = waveguide_te10_attenuation(a, b, eps_r, losses_of(in, f_ghz));
    if (w.status.kind == outcome::unsolvable) {
        r.notes.push_back("attenuation: TE10 is below cut-off");
        return r;
    }
    if (auto s = add_losses(r, w); !s.ok()) return failed(s);
    return r;
}

result run_surface_wave(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), d_cm = in.number("thickness_cm"), f_ghz = in.number("freq_ghz");
    result r;
    const float k0 = konst::two_pi_written_f * f_ghz / 0.3f;
    const surface_wave_modes m = newrhap(eps_r, d_cm / 100, k0, [&r](const std::string& message) {
        if (r.notes.empty() || r.notes.back() != message) r.notes.push_back(message);
    });
    if (!m.status.ok()) return failed(m.status);
    r.set("mode_count", static_cast<float>(m.count));
    auto& t = r.table("modes");
    for (int i = 1; i <= m.count; ++i)
        t.rows.push_back({static_cast<double>(i), m.is_te[static_cast<size_t>(i)] ? 1.0 : 0.0,
                          m.beta_over_k0[static_cast<size_t>(i)]});
    return r;
}

input_desc eps_r_input() { return number_input("eps_r", "", "dielectric constant", 0, ">= 1", true); }

analysis_desc make(std::string name, std::string title, std::string summary, std::vector<input_desc> inputs,
                   std::vector<output_desc> outputs,
                   std::function<analysis_result(const input_values&, const run_options&)> run) {
    analysis_desc a;
    a.name = std::move(name);
    a.title = std::move(title);
    a.summary = std::move(summary);
    a.inputs = std::move(inputs);
    a.outputs = std::move(outputs);
    a.run = std::move(run);
    return a;
}

template <class T>
std::vector<T> joined(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<analysis_desc> build() {
    const auto h = number_input("height_cm", "cm", "substrate thickness", 0, "> 0", true);
    const auto w = number_input("width_cm", "cm", "line width", 0, "> 0", true);
    const auto b = number_input("spacing_cm", "cm", "ground plane spacing", 0, "> 0", true);
    const auto z0 = number_input("z0_ohm", "ohm", "characteristic impedance", 0, "> 0", true);
    const auto eps_eff = output("eps_eff", "", "effective dielectric constant", "##.##");
    const auto z0_out = output("z0_ohm", "ohm", "characteristic impedance", "###.#");
    const auto cutoff = output("cutoff_ghz", "GHz", "higher order mode cutoff", "###.#");
    std::vector<analysis_desc> c;
    c.push_back(make("microstrip", "Microstrip Line", "microstrip line, approximate analysis (Zo)",
                     joined({eps_r_input(), h, w}, loss_dialog_inputs(true)), joined({eps_eff, z0_out}, loss_outputs()),
                     run_microstrip));
    c.push_back(make("microstrip-design", "Microstrip Line", "microstrip line, design (find w)",
                     joined({eps_r_input(), h, z0}, loss_dialog_inputs(true)),
                     joined({output("eps_eff", "", "effective dielectric constant", "##.##"),
                             output("width_cm", "cm", "line width", "##.#####")},
                            loss_outputs()),
                     run_microstrip_design));
    c.push_back(make("microstrip-full-wave", "Microstrip Line", "microstrip line, full-wave analysis (Zo)",
                     {eps_r_input(), h, w, number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                     {eps_eff, z0_out}, run_microstrip_full_wave));
    c.push_back(
        make("stripline", "Stripline", "stripline, analysis (find Zo)",
             joined({eps_r_input(), b, number_input("width_cm", "cm", "conductor width", 0, "> 0", true),
                     number_input("thickness_cm", "cm", "conductor thickness", 0, "< spacing_cm (0: width / 1000)")},
                    loss_dialog_inputs(true)),
             joined({z0_out, cutoff}, loss_outputs()), run_stripline));
    c.push_back(make(
        "stripline-design", "Stripline", "stripline, design (find w)",
        joined({eps_r_input(), b,
                number_input("thickness_cm", "cm", "strip thickness", 0, "< spacing_cm (0: spacing / 1000)"), z0},
               loss_dialog_inputs(true)),
        joined({output("width_cm", "cm", "line width", "##.####"), cutoff}, loss_outputs()), run_stripline_design));
    c.push_back(make("coaxial-line", "Coaxial Line", "coaxial line: impedance, cut-off and losses",
                     joined({eps_r_input(), number_input("inner_radius_cm", "cm", "inner radius", 0, "> 0", true),
                             number_input("outer_radius_cm", "cm", "outer radius", 0, "> inner_radius_cm", true)},
                            loss_dialog_inputs(true)),
                     joined({z0_out, cutoff}, loss_outputs()), run_coaxial));
    c.push_back(make("two-wire-line", "Two-wire Line", "two-wire line: impedance and losses",
                     joined({eps_r_input(), number_input("diameter_cm", "cm", "conductor diameter", 0, "> 0", true),
                             number_input("separation_cm", "cm", "conductor separation", 0, "> diameter_cm", true)},
                            loss_dialog_inputs(true)),
                     joined({z0_out}, loss_outputs()), run_two_wire));
    analysis_desc wg =
        make("waveguide", "Rectangular Waveguide", "rectangular waveguide: the five lowest modes and the TE10 losses",
             joined({number_input("width_cm", "cm", "waveguide width", 0, "> 0", true),
                     number_input("height_cm", "cm", "waveguide height", 0, "> 0", true), eps_r_input(),
                     number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                    loss_dialog_inputs(false)),
             loss_outputs(), run_waveguide);
    wg.tables = {{"modes",
                  "the modes (1,0), (2,0), (0,1), (1,1), (0,2)",
                  {output("m", "", "m", "#"), output("n", "", "n", "#"),
                   output("cutoff_ghz", "GHz", "cut-off", "###.###"), output("propagates", "", "1: above cut-off", "#"),
                   output("beta_rad_per_m", "rad/m", "phase constant (0 when cut off)", "####.##")}}};
    c.push_back(wg);
    analysis_desc sw = make("surface-wave", "Surface Waveguide", "surface-wave modes of a grounded dielectric slab",
                            {eps_r_input(), number_input("thickness_cm", "cm", "substrate thickness", 0, "> 0", true),
                             number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                            {output("mode_count", "", "surface wave modes", "####")}, run_surface_wave);
    sw.tables = {{"modes",
                  "the modes, highest order first, TM0 last",
                  {output("mode", "", "mode", "####"), output("te", "", "1: TE, 0: TM", "#"),
                   output("beta_over_k0", "", "normalised propagation constant", "##.######")}}};
    c.push_back(sw);
    return c;
}

}  // namespace

const std::vector<analysis_desc>& lines_catalog() {
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

}  // namespace miran::lines
