/*
 * Builds the catalogue of transmission-line analyses and holds the functions that run them. An
 * entry joins input and output descriptions to a run function, which reads the typed values, calls
 * a closed form or an engine, and records results and range warnings. Runs that offer losses, a
 * physical length or the field check do these in that order after the closed form, and a refusal
 * on the way replaces the whole result. The names in the descriptions are the keys the runs read
 * and write, so both sides must change together. Inputs arrive in centimetres and reach the
 * engines in metres, partly through the wrappers at the end. The catalogue and the board limits
 * are built once, on first use.
 */
#include "lines/lines_catalog.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "lines/board_lines.h"
#include "lines/field_solver.h"
#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/surface_wave.h"
#include "numeric/constants.h"

namespace miran::lines {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::check_limit;
using numeric::choice_input;
using numeric::computed;
using numeric::engine_status;
using numeric::envelope_limit;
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
    // The waveguide passes false because it declares a freq_ghz of its own; asking here too would
    // put two inputs of the same name in one analysis.
    if (ask_frequency)
        v.push_back(number_input("freq_ghz", "GHz", "frequency of the attenuation and the length", 0,
                                 "> 0 (with attenuation=yes or electrical_length_deg)"));
    v.push_back(number_input("tan_delta", "", "dielectric loss tangent", 0, ">= 0"));
    v.push_back(choice_input("conductor", "conductor", conductor_names(), "copper"));
    // Read by losses_of when conductor is "other"; for a named conductor the typed value is
    // ignored.
    v.push_back(number_input("conductivity_s_per_m", "S/m", "conductivity of conductor=other", 0,
                             "> 0 (with conductor=other)"));
    return v;
}

// The three names must match the keys add_losses sets. With attenuation=no they stay declared but
// get no value.
std::vector<output_desc> loss_outputs() {
    return {
        output("conductor_loss_db_per_cm", "dB/cm", "attenuation due to the conductor (attenuation=yes)", "##.####"),
        output("dielectric_loss_db_per_cm", "dB/cm", "attenuation due to the dielectric (attenuation=yes)", "##.####"),
        output("total_loss_db_per_cm", "dB/cm", "total attenuation (attenuation=yes)", "##.####"),
    };
}

// An analysis that calls this must have declared the loss dialog, since the answer is looked up by
// the name "attenuation".
bool wants_losses(const input_values& in) { return in.text("attenuation") == "yes"; }

// The dialog's answers: the conductivity from the conductor table, or typed for conductor=other.
loss_inputs losses_of(const input_values& in, float freq_ghz) {
    const std::string& name = in.text("conductor");
    // The text "other" is the switch between typed and tabulated conductivity, so the table lookup
    // is not asked for that name.
    const float sigma = name == "other" ? in.number("conductivity_s_per_m") : named_conductivity(name);
    return {freq_ghz, in.number("tan_delta"), sigma};
}

// The rms roughness of the conductor in metres, where the analysis asks it (0: smooth).
double roughness_m(const input_values& in) {
    // Looked up with find because coaxial-line and two-wire-line share with_losses but declare no
    // roughness_um; a missing entry counts as smooth. Micrometres become metres here: 1.5 um gives
    // 1.5e-6.
    const auto it = in.numbers.find("roughness_um");
    return it == in.numbers.end() ? 0 : it->second * 1e-6;
}

// The three result lines of the dialog, in dB/cm as the screen prints them; the conductor
// loss grown by the roughness factor where a roughness is given.
engine_status add_losses(result& r, const attenuation_db_per_m& a, double roughness = 1) {
    // Returns before anything is written, so a refused attenuation leaves r as it was.
    if (!a.status.ok()) return a.status;
    // The roughness argument is a multiplying factor, not a length. Its default of 1 leaves the
    // conductor loss unchanged, which is what the waveguide relies on.
    const losses_db_per_cm l = losses_per_cm(a, roughness);
    r.set("conductor_loss_db_per_cm", l.conductor);
    r.set("dielectric_loss_db_per_cm", l.dielectric);
    r.set("total_loss_db_per_cm", l.total);
    return computed();
}

// Runs the dialog's part of an analysis: nothing unless attenuation=yes.
template <class loss>
result with_losses(result r, const input_values& in, loss compute) {
    // A result that has already failed comes back unchanged, so a caller can pass its result
    // through here and test the status once afterwards.
    if (!r.status.ok() || !wants_losses(in)) return r;
    const loss_inputs l = losses_of(in, in.number("freq_ghz"));
    const double rms = roughness_m(in);
    // Written as a negated condition so that NaN is refused along with negative and infinite
    // values; a plain rms < 0 test would let NaN through.
    if (!(std::isfinite(rms) && rms >= 0)) return failed(refuse("roughness_um", "must be 0 or more"));
    const attenuation_db_per_m a = compute(l);
    // The roughness factor is worked out only after the attenuation has succeeded for the same
    // frequency and conductivity. On failure 1 stands in and is not used, because add_losses
    // returns the attenuation's status first.
    const double k = a.status.ok() ? roughness_factor(rms, l.freq_ghz, l.conductivity_s_per_m) : 1;
    // A failure here drops the impedance and other values already in r: the answer is either
    // complete or a refusal.
    if (auto s = add_losses(r, a, k); !s.ok()) return failed(s);
    return r;
}

// The physical length of electrical_length_deg at freq_ghz (nothing when 0).
engine_status add_length(result& r, const input_values& in,
                         std::initializer_list<std::pair<const char*, double>> lines) {
    // Needs both electrical_length_deg and freq_ghz among the declared inputs. Each pair in lines
    // is an output name and the effective dielectric constant of that wave, so a coupled pair can
    // ask for two lengths in one call.
    const double degrees = in.number_double("electrical_length_deg"), f = in.number_double("freq_ghz");
    // Zero means no length is wanted and must return before the frequency test; otherwise a run
    // without a length would be refused for leaving freq_ghz at 0.
    if (degrees == 0) return computed();
    if (!(std::isfinite(degrees) && degrees > 0)) return refuse("electrical_length_deg", "must be 0 or more");
    if (!(std::isfinite(f) && f > 0)) return refuse("freq_ghz", "must be positive for a physical length");
    for (const auto& [name, eps_eff] : lines) {
        const double cm = physical_length_m(degrees, f, eps_eff) * 100;
        // Catches a length that overflowed, vanished or became NaN although both inputs passed.
        // Names handled earlier in the loop may already be set in r; the callers turn this refusal
        // into a failed result, which discards them.
        if (!(std::isfinite(cm) && cm > 0)) return refuse("electrical_length_deg", "gives no finite length");
        r.set_double(name, cm);
    }
    return computed();
}

// Dimension ratios the field check is made for: each named dimension within 1/1000 to 1000
// times its reference (beyond them a mesh would need more cells than it is worth).
engine_status field_domain(std::initializer_list<std::tuple<const char*, double, double>> ratios) {
    // Both bounds are inclusive and the first ratio outside them names the refused input. With a
    // width checked against a height of 0.16 cm, widths from 0.00016 to 160 cm pass. The negated
    // test also refuses NaN. Since these are ratios, callers may use centimetres or metres, as
    // long as value and reference share the unit.
    for (const auto& [name, value, reference] : ratios)
        if (!(value >= 1e-3 * reference && value <= 1e3 * reference))
            return refuse(name, "outside 1/1000 to 1000 times the other dimensions for check=field");
    return computed();
}

// The caller must have declared check_input; the design runs do not, and do not ask.
bool wants_field(const input_values& in) { return in.text("check") == "field"; }

// The field check's envelope: a closed form within its stated accuracy of the field solution,
// the solution's own error estimate allowed for.
envelope_limit field_limit(double accuracy_percent, std::string source, std::string code = "field_deviation") {
    // The quantity compared is the size of the deviation less the solver's own error. With a limit
    // of 1, a deviation of 1.4 % and an error of 0.3 % leave 1.1 and exceed it, while 1.2 % with
    // an error of 0.9 % leaves 0.3 and does not.
    return {std::move(code),
            "|deviation_percent| - field_error_percent",
            true,
            accuracy_percent,
            {"check"},
            "the closed form and the field solution part by more than the form's stated accuracy",
            std::move(source)};
}

// The limits the board lines' fits were made for: `quantity` at most (upper) or at least `limit`.
envelope_limit fit_limit(std::string code, std::string quantity, bool upper, double limit,
                         std::vector<std::string> inputs, std::string source) {
    // The inputs name the typed values the quantity is made of. The quantity itself is text for
    // the reader; the number is computed separately at the check, so the two have to be kept in
    // step by hand.
    return {std::move(code),
            std::move(quantity),
            upper,
            limit,
            std::move(inputs),
            "outside the range the closed form was fitted to",
            std::move(source)};
}

// Each line's limits, declared once: the runs check them, the envelopes list them.
struct board_limits {
    envelope_limit microstrip = field_limit(1, "the usual accuracy of the quasi-static microstrip forms");
    envelope_limit microstrip_thickness =
        fit_limit("thickness_fit", "thickness / height", true, 0.2, {"thickness_cm", "height_cm"},
                  "the effective-width correction of a thick strip, made for thin strips");
    envelope_limit stripline = field_limit(0.5, "the thick-strip form's stated 0.5 % for w/(b - t) below 10");
    // The margin in numbers: eta0 / 2 pi is about 59.958, so a factor of 60 reads about 0.07 %
    // high. A limit of 0.1 lets that rounding pass and leaves little room beyond it.
    envelope_limit exact_tem =
        field_limit(0.1, "exact but for its constant: 60 and 120 are eta0 / 2 pi and eta0 / pi rounded (0.07 %)");
    envelope_limit cpw = field_limit(1, "the conformal mapping of a finite substrate (partial capacitances)");
    envelope_limit grounded_cpw = field_limit(2, "the conformal mapping with a ground plane (partial capacitances)");
    // Has a code of its own because the cpw envelopes list it beside the limit for strips of no
    // thickness, and the codes tell the two apart.
    envelope_limit cpw_thick =
        field_limit(3, "the conformal mapping with the thick-strip correction", "field_deviation_thick");
    // Measured against the gap, not the substrate height as for microstrip; both use the code
    // thickness_fit but belong to different analyses.
    envelope_limit cpw_thickness = fit_limit("thickness_fit", "thickness / gap", true, 0.1, {"thickness_cm", "gap_cm"},
                                             "the thick-strip correction, made for thin strips");
    envelope_limit coupled_microstrip = field_limit(3, "the even/odd capacitance fit's stated 3 % in its range");
    // The false marks a lower bound: the fit holds from a width of 0.2 heights up to the 2 heights
    // of the next limit.
    envelope_limit coupled_width_low = fit_limit("coupled_width_low", "width / height", false, 0.2,
                                                 {"width_cm", "height_cm"}, "the even/odd fit's range");
    envelope_limit coupled_width_high = fit_limit("coupled_width_high", "width / height", true, 2,
                                                  {"width_cm", "height_cm"}, "the even/odd fit's range");
    envelope_limit coupled_gap_low =
        fit_limit("coupled_gap_low", "gap / height", false, 0.05, {"gap_cm", "height_cm"}, "the even/odd fit's range");
    envelope_limit coupled_gap_high =
        fit_limit("coupled_gap_high", "gap / height", true, 2, {"gap_cm", "height_cm"}, "the even/odd fit's range");
    envelope_limit coupled_stripline = field_limit(0.1, "exact for strips of no thickness");
    // Replaces the 0.1 % limit as soon as the strips have a thickness, because the exact solution
    // then carries an approximate correction.
    envelope_limit coupled_stripline_thick =
        field_limit(2, "the fringing-capacitance correction of thick strips", "field_deviation_thick");
    envelope_limit stripline_thickness =
        fit_limit("thickness_fit", "thickness / spacing", true, 0.1, {"thickness_cm", "spacing_cm"},
                  "the fringing-capacitance correction, made for thin strips");
};
const board_limits& limits() {
    // Built on the first call and kept until the program ends. The fixed address matters:
    // coupled_checks stores pointers to these members.
    static const board_limits l;
    return l;
}

// Runs the solver and warns by `limit` where the closed form parts from it.
struct field_answer {
    field_result solution;
    engine_status status;
};
field_answer solve_field(const run_options& opt, const cross_section& section) {
    // Only the progress callback is carried over from the run options; the solver's other settings
    // keep their defaults.
    field_options o;
    o.progress = opt.progress;
    field_answer a{solve_cross_section(section, o), {}};
    // The status is copied up beside the solution so that the two check functions can test it
    // before reading any impedance.
    a.status = a.solution.status;
    return a;
}

// The second opinion beside a closed form of one line: the solver's impedance and eps_eff,
// its error estimate, and the closed form's deviation from it, warned beyond the form's
// stated accuracy.
engine_status add_field_check(result& r, const run_options& opt, const cross_section& section, double closed_z0,
                              const envelope_limit& limit) {
    const field_answer a = solve_field(opt, section);
    // A solver that refuses or finds no solution passes its status up before r is touched.
    if (!a.status.ok()) return a.status;
    const field_result& f = a.solution;
    // For a solution of a coupled pair, the single line being checked is the pair driven
    // differentially: its impedance is zdiff and its field is that of the odd mode. Otherwise the
    // solver's single line is compared.
    const double z = f.coupled ? f.zdiff_ohm : f.line.z0_ohm, eps_eff = f.coupled ? f.odd.eps_eff : f.line.eps_eff;
    // Relative to the solver's value and signed: a closed form of 50.5 ohm against 50 ohm gives +1
    // %, so a positive number means the closed form reads high.
    const double deviation = 100 * (closed_z0 - z) / z;
    r.set_double("field_z0_ohm", z);
    r.set_double("field_eps_eff", eps_eff);
    r.set_double("field_error_percent", f.error_percent);
    r.set_double("deviation_percent", deviation);
    // The sign is dropped for the limit only; the reported deviation_percent keeps it. A result
    // inside the limit adds no warning and the run succeeds either way.
    numeric::check_limit(r.warnings, limit, std::abs(deviation) - f.error_percent);
    return computed();
}

// The same for a coupled pair: both modes, the deviation the larger of the two.
engine_status add_coupled_field_check(result& r, const run_options& opt, const cross_section& section,
                                      const coupled_line& closed, const envelope_limit& limit) {
    const field_answer a = solve_field(opt, section);
    if (!a.status.ok()) return a.status;
    const field_result& f = a.solution;
    // Both modes are compared as closed form against solver, each relative to the solver's own
    // impedance for that mode.
    const double de = 100 * (closed.z_even_ohm - f.even.z0_ohm) / f.even.z0_ohm;
    const double dodd = 100 * (closed.z_odd_ohm - f.odd.z0_ohm) / f.odd.z0_ohm;
    // Picks by size but keeps the sign: -2 % in the even mode and 1.5 % in the odd mode report -2.
    // At equal size the odd mode's figure is taken.
    const double deviation = std::abs(de) > std::abs(dodd) ? de : dodd;
    r.set_double("field_z_even_ohm", f.even.z0_ohm);
    r.set_double("field_z_odd_ohm", f.odd.z0_ohm);
    r.set_double("field_eps_eff_even", f.even.eps_eff);
    r.set_double("field_eps_eff_odd", f.odd.eps_eff);
    r.set_double("field_zdiff_ohm", f.zdiff_ohm);
    r.set_double("field_error_percent", f.error_percent);
    r.set_double("deviation_percent", deviation);
    // One limit covers both modes, since the mode that deviates more has been picked above.
    numeric::check_limit(r.warnings, limit, std::abs(deviation) - f.error_percent);
    return computed();
}

// Appends a step's refusal to a result that was computed so far.
result then(result r, const engine_status& s) { return s.ok() ? r : failed(s); }

// Where the frequency is given: the quasi-static line against the substrate's first surface wave.
void surface_wave_warning(result& r, const input_values& in, float eps_r, float h_cm) {
    const double f = in.number_double("freq_ghz");
    // The frequency is optional, and at its default of 0 there is nothing to compare. When given,
    // the ratio of frequency to the surface-wave frequency is checked; exceeding the limit warns
    // and does not refuse.
    if (f > 0)
        check_limit(r.warnings, lines_limits().microstrip_surface_wave,
                    f / microstrip_surface_wave_ghz(eps_r, h_cm / 100));
}

// Two routes fill the same microstrip_line: the classic form for a strip of no thickness and the
// thick-strip form otherwise. The steps after that, from envelope checks to field check, use the
// line without knowing which route made it.
result run_microstrip(const input_values& in, const run_options& opt) {
    const float eps_r = in.number("eps_r"), h_cm = in.number("height_cm"), w_cm = in.number("width_cm");
    const double t_cm = in.number_double("thickness_cm");
    microstrip_line line;
    result r;
    // An exact comparison with the input's default. Any other value, negative ones included, goes
    // to thick_microstrip, whose status decides whether it is accepted.
    if (t_cm == 0) {
        line = microstrip_analysis_cm(eps_r, h_cm, w_cm);
        if (!line.status.ok()) return failed(line.status);
        r.set("eps_eff", line.eps_eff);
        r.set("z0_ohm", line.z0_ohm);
    } else {
        // A thick strip: the same forms on its effective width, in double.
        const board_line thick = thick_microstrip(eps_r, in.number_double("height_cm") / 100,
                                                  in.number_double("width_cm") / 100, t_cm / 100);
        if (!thick.status.ok()) return failed(thick.status);
        numeric::check_limit(r.warnings, limits().microstrip_thickness, t_cm / h_cm);
        // The thick route gets a board_line back, so the members used further down are filled by
        // hand. The ratio u comes from the physical width, not the effective one: 0.3 cm on 0.16
        // cm gives 1.875. If a later step starts to use another member of line, it has to be set
        // here as well.
        line.u = w_cm / h_cm, line.width_m = w_cm / 100;
        line.eps_eff = float(thick.eps_eff), line.z0_ohm = float(thick.z0_ohm);
        // Reported in double straight from the thick form, while line holds the values rounded to
        // float for the steps that take a microstrip_line.
        r.set_double("eps_eff", thick.eps_eff);
        r.set_double("z0_ohm", thick.z0_ohm);
    }
    const lines_envelope& e = lines_limits();
    // The range checks add warnings and do not stop the run. They come before with_losses because
    // that call takes the result, warnings included, and hands it back.
    check_limit(r.warnings, e.microstrip_narrow, line.u);
    check_limit(r.warnings, e.microstrip_wide, line.u);
    check_limit(r.warnings, e.microstrip_eps_r, eps_r);
    surface_wave_warning(r, in, eps_r, h_cm);
    r = with_losses(r, in, [&](const loss_inputs& l) { return microstrip_attenuation(line, eps_r, l); });
    if (!r.status.ok()) return r;
    // The wave travels partly in air, so the length uses the effective constant rather than eps_r.
    if (auto s = add_length(r, in, {{"physical_length_cm", line.eps_eff}}); !s.ok()) return failed(s);
    if (!wants_field(in)) return r;
    // Read again in double because the solver works in double; the float copies above are for the
    // classic forms.
    const double h = in.number_double("height_cm"), w = in.number_double("width_cm");
    // A thickness of 0 would fail the 1/1000 bound, so the height stands in for it, giving a ratio
    // of 1 that passes.
    if (auto s = field_domain({{"width_cm", w, h}, {"thickness_cm", t_cm > 0 ? t_cm : h, h}}); !s.ok())
        return failed(s);
    return then(r, add_field_check(r, opt, microstrip_section(eps_r, h / 100, w / 100, t_cm / 100), line.z0_ohm,
                                   limits().microstrip));
}

// A designed line's width is an output: what the losses refuse of it is the input that
// made the width (the substrate height, the ground plane spacing).
result of_designed_width(result r, const char* made_by) {
    // Someone designing a line did not type width_cm, so a refusal naming it would point at an
    // input that does not exist in that analysis. Only refusals of that one input are renamed;
    // other failures pass unchanged, and the original reason is kept in brackets.
    if (r.status.kind == outcome::refused && r.status.input == "width_cm")
        r.status = refuse(made_by, "gives a line width that is refused (" + r.status.reason + ")");
    return r;
}

result run_microstrip_design(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), h_cm = in.number("height_cm"), z0 = in.number("z0_ohm");
    // The design returns the same type as the analysis, with the width found, so the attenuation
    // and length steps take it as they would an analysed line.
    const microstrip_line line = microstrip_design_cm(eps_r, h_cm, z0);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("eps_eff", line.eps_eff);
    r.set("width_cm", width_cm_of(line.width_m));
    const lines_envelope& e = lines_limits();
    // The design has its own limits on u, separate from the analysis's, since here u is what the
    // form produced and not what was typed.
    check_limit(r.warnings, e.designed_narrow, line.u);
    check_limit(r.warnings, e.designed_wide, line.u);
    check_limit(r.warnings, e.microstrip_eps_r, eps_r);
    // The limit is stated for a width in centimetres, hence the factor 100 on the metres the line
    // holds.
    check_limit(r.warnings, e.buildable_width, line.width_m * 100.0);
    surface_wave_warning(r, in, eps_r, h_cm);
    // The order matters: the losses may refuse the width, and the renaming must see that status
    // before the length step runs.
    r = of_designed_width(
        with_losses(r, in, [&](const loss_inputs& l) { return microstrip_attenuation(line, eps_r, l); }), "height_cm");
    return r.status.ok() ? then(r, add_length(r, in, {{"physical_length_cm", line.eps_eff}})) : r;
}

result run_microstrip_full_wave(const input_values& in, const run_options& opt) {
    // Not const, unlike its neighbours, because the engine takes it by reference and may raise it.
    float eps_r = in.number("eps_r");
    const float h_cm = in.number("height_cm"), w_cm = in.number("width_cm"), f_ghz = in.number("freq_ghz");
    result r;
    const float typed_eps_r = eps_r;
    // The first callback turns the engine's step into a fraction for the caller, so step 3 reports
    // 0.333 and step 9 reports 1; an empty progress function is skipped. The second collects the
    // engine's messages as notes of r.
    const full_wave_result fw = microstrip_full_wave_cm(
        h_cm, w_cm, eps_r, f_ghz,
        [&opt](int step, float, float) {
            if (opt.progress) opt.progress(step / 9.0);
        },
        [&r](const std::string& message) { r.notes.push_back(message); });
    // The failed result is a fresh one, so notes gathered in r during the calculation are not
    // carried over.
    if (!fw.status.ok()) return failed(fw.status);
    // The typed value was kept before the call for this comparison; without it a changed constant
    // would go unreported.
    if (eps_r != typed_eps_r) r.notes.push_back("eps_r below 1.001 computed as 1.001");
    r.set("eps_eff", fw.eps_eff);
    r.set("z0_ohm", fw.z0_ohm);
    return r;
}

// Shared by analysis and design. The flag picks the output that was unknown, width or impedance,
// and the matching envelope limits; the losses and the length are the same for both.
result stripline_result(const stripline& line, const input_values& in, float eps_r, bool design) {
    if (!line.status.ok()) return failed(line.status);
    result r;
    if (design)
        r.set("width_cm", width_cm_of(line.width_m));
    else
        r.set("z0_ohm", line.z0_ohm);
    r.set("cutoff_ghz", line.cutoff_ghz);
    // The thick-strip form's range: of the strip analysed, or of the width the design found.
    const lines_envelope& e = lines_limits();
    // The dimensions come from the returned line, not from the inputs: a design has no typed
    // width, and a typed thickness of 0 is documented as standing for a small fraction of the
    // width or the spacing.
    const double w = line.width_m, b = line.spacing_m, t = line.thickness_m;
    // The width is compared with the room left between the ground planes beside the strip. With a
    // spacing of 0.32 cm, a thickness of 0.02 cm and a width of 3 cm the ratio is 3 / 0.3 = 10.
    check_limit(r.warnings, design ? e.stripline_designed_wide : e.stripline_wide, w / (b - t));
    check_limit(r.warnings, e.stripline_thick, t / b);
    check_limit(r.warnings, design ? e.stripline_designed_narrow : e.stripline_narrow, w / t);
    r = with_losses(r, in, [&](const loss_inputs& l) { return stripline_attenuation(line, eps_r, l); });
    return r.status.ok() ? then(r, add_length(r, in, {{"physical_length_cm", eps_r}})) : r;
}

result run_stripline(const input_values& in, const run_options& opt) {
    const float eps_r = in.number("eps_r"), b_cm = in.number("spacing_cm"), w_cm = in.number("width_cm");
    const float t_cm = in.number("thickness_cm");
    const stripline line = stripline_analysis_cm(eps_r, b_cm, w_cm, t_cm);
    // The impedance, losses and length are finished before the field check is considered, and a
    // failure in them ends the run without starting the solver.
    result r = stripline_result(line, in, eps_r, false);
    if (!r.status.ok() || !wants_field(in)) return r;
    // The solver takes a thickness of 0 (or less) as a strip of none.
    const double b = in.number_double("spacing_cm"), w = in.number_double("width_cm");
    const double t = std::max(0.0, in.number_double("thickness_cm"));
    // The thickness is judged by what it leaves free, b - t, since that gap is what the mesh has
    // to resolve. A strip of 0.3199 cm in a spacing of 0.32 cm leaves 0.0001 cm, below the 0.00032
    // cm allowed, and is refused; a thickness of 0 gives a ratio of 1.
    if (auto s = field_domain({{"width_cm", w, b}, {"thickness_cm", b - t, b}}); !s.ok()) return failed(s);
    return then(r, add_field_check(r, opt, stripline_section(eps_r, b / 100, w / 100, t / 100), line.z0_ohm,
                                   limits().stripline));
}

result run_stripline_design(const input_values& in, const run_options&) {
    const float eps_r = in.number("eps_r"), b_cm = in.number("spacing_cm"), t_cm = in.number("thickness_cm");
    const float z0 = in.number("z0_ohm");
    // The whole result passes through the renaming, so a width refused at any stage is reported
    // against the ground plane spacing.
    return of_designed_width(stripline_result(stripline_design_cm(eps_r, b_cm, t_cm, z0), in, eps_r, true),
                             "spacing_cm");
}

result run_coaxial(const input_values& in, const run_options& opt) {
    const float eps_r = in.number("eps_r"), a_cm = in.number("inner_radius_cm"), b_cm = in.number("outer_radius_cm");
    const two_conductor_line line = coaxial_line_cm(eps_r, a_cm, b_cm);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("z0_ohm", line.z0_ohm);
    r.set("cutoff_ghz", line.cutoff_ghz);
    // The same freq_ghz serves the losses, the length and this check. At 0 the check is skipped,
    // so a plain impedance calculation gets no warning about higher modes.
    if (const double f = in.number_double("freq_ghz"); f > 0)
        check_limit(r.warnings, lines_limits().coaxial_te11, f / line.cutoff_ghz);
    // The attenuation takes the impedance found above instead of deriving it again, so the line's
    // status must have been tested first.
    r = with_losses(r, in,
                    [&](const loss_inputs& l) { return coaxial_attenuation_cm(eps_r, a_cm, b_cm, line.z0_ohm, l); });
    if (!r.status.ok()) return r;
    // The dielectric fills the space between the conductors, so eps_r itself is the effective
    // constant for the length.
    if (auto s = add_length(r, in, {{"physical_length_cm", eps_r}}); !s.ok()) return failed(s);
    if (!wants_field(in)) return r;
    const double a = in.number_double("inner_radius_cm"), b = in.number_double("outer_radius_cm");
    // The outer radius against the inner one is the only ratio of this section, so one entry is
    // enough.
    if (auto s = field_domain({{"outer_radius_cm", b, a}}); !s.ok()) return failed(s);
    return then(r, add_field_check(r, opt, coaxial_section(eps_r, a / 100, b / 100), line.z0_ohm, limits().exact_tem));
}

result run_two_wire(const input_values& in, const run_options& opt) {
    const float eps_r = in.number("eps_r"), d_cm = in.number("diameter_cm"), s_cm = in.number("separation_cm");
    const two_conductor_line line = two_wire_line_cm(eps_r, d_cm, s_cm);
    if (!line.status.ok()) return failed(line.status);
    result r;
    r.set("z0_ohm", line.z0_ohm);
    // Roughness is not among this line's inputs, so with_losses applies a factor of 1 to the
    // conductor loss.
    r = with_losses(r, in,
                    [&](const loss_inputs& l) { return two_wire_attenuation_cm(eps_r, d_cm, s_cm, line.z0_ohm, l); });
    if (!r.status.ok()) return r;
    if (auto s = add_length(r, in, {{"physical_length_cm", eps_r}}); !s.ok()) return failed(s);
    if (!wants_field(in)) return r;
    const double d = in.number_double("diameter_cm"), sep = in.number_double("separation_cm");
    // The separation is measured against the diameter; the surroundings have no dimension to
    // check.
    if (auto s = field_domain({{"separation_cm", sep, d}}); !s.ok()) return failed(s);
    return then(r,
                add_field_check(r, opt, two_wire_section(eps_r, d / 100, sep / 100), line.z0_ohm, limits().exact_tem));
}

// Serves both coplanar analyses, with grounded fixed by the catalogue entry. Dimensions are
// converted to metres in double on reading, and the same values go to the closed form and the
// solver. There is no loss step, as these analyses declare no loss dialog.
result run_coplanar(const input_values& in, const run_options& opt, bool grounded) {
    const double eps_r = in.number_double("eps_r"), h = in.number_double("height_cm") / 100;
    const double w = in.number_double("width_cm") / 100, g = in.number_double("gap_cm") / 100;
    const double t = in.number_double("thickness_cm") / 100;
    const board_line line = coplanar_waveguide(eps_r, h, w, g, t, grounded);
    if (!line.status.ok()) return failed(line.status);
    result r;
    // The limit concerns the thick-strip correction, which has no bearing on a strip of no
    // thickness.
    if (t > 0) numeric::check_limit(r.warnings, limits().cpw_thickness, t / g);
    r.set_double("eps_eff", line.eps_eff);
    r.set_double("z0_ohm", line.z0_ohm);
    if (auto s = add_length(r, in, {{"physical_length_cm", line.eps_eff}}); !s.ok()) return failed(s);
    if (!wants_field(in)) return r;
    // The gap is measured against the width and the thickness against the gap, the dimensions they
    // adjoin. For t = 0 the gap stands in for the thickness so that the ratio is 1.
    if (auto s = field_domain({{"width_cm", w, h}, {"gap_cm", g, w}, {"thickness_cm", t > 0 ? t : g, g}}); !s.ok())
        return failed(s);
    // A thickness above 0 takes precedence over the ground plane: a thick grounded line is held to
    // the 3 % of the thick-strip form, not to the 2 % of the grounded one.
    return then(r, add_field_check(r, opt, coplanar_section(eps_r, h, w, g, t, grounded), line.z0_ohm,
                                   t > 0      ? limits().cpw_thick
                                   : grounded ? limits().grounded_cpw
                                              : limits().cpw));
}

// A coupled pair's fit checks (the ranges it holds in) and field check.
struct coupled_checks {
    // The pointers refer to the members of limits(), which outlive the run; a pointer to a
    // temporary limit would dangle.
    std::vector<std::pair<const envelope_limit*, double>> ranges;  // each limit with its value
    // Followed without a null test when check=field, so whoever fills this struct has to set it.
    const envelope_limit* field = nullptr;
    // Worked out by the caller in advance but acted on only when the field check is asked for. A
    // pair too extreme for the mesh still gets its closed-form answer.
    engine_status field_domain;
};

// The common tail of both coupled analyses, which differ in their closed form, section and limits.
// The callers supply these ready made.
result coupled_result(const coupled_line& line, const input_values& in, const run_options& opt,
                      const cross_section& section, const coupled_checks& checks) {
    // This test comes first because the ratios in checks were formed before the closed form's
    // verdict was known. A height of 0, for instance, makes them infinite or NaN, and they must
    // not reach the range checks.
    if (!line.status.ok()) return failed(line.status);
    result r;
    for (const auto& [limit, value] : checks.ranges)
        numeric::check_limit(r.warnings, *limit, value);
    r.set_double("z_even_ohm", line.z_even_ohm);
    r.set_double("z_odd_ohm", line.z_odd_ohm);
    r.set_double("eps_eff_even", line.eps_eff_even);
    r.set_double("eps_eff_odd", line.eps_eff_odd);
    // Driven oppositely, the two strips are in series, so 50 ohm odd gives 100 ohm differential.
    // Driven together they are in parallel, so 60 ohm even gives 30 ohm common.
    r.set_double("zdiff_ohm", 2 * line.z_odd_ohm);
    r.set_double("zcommon_ohm", line.z_even_ohm / 2);
    // The modes may have different effective constants, so the same electrical length can come out
    // as two physical lengths.
    if (auto s = add_length(
            r, in, {{"physical_length_even_cm", line.eps_eff_even}, {"physical_length_odd_cm", line.eps_eff_odd}});
        !s.ok())
        return failed(s);
    if (!wants_field(in)) return r;
    if (!checks.field_domain.ok()) return failed(checks.field_domain);
    return then(r, add_coupled_field_check(r, opt, section, line, *checks.field));
}

result run_coupled_microstrip(const input_values& in, const run_options& opt) {
    const double eps_r = in.number_double("eps_r"), h = in.number_double("height_cm") / 100;
    const double w = in.number_double("width_cm") / 100, g = in.number_double("gap_cm") / 100;
    const double t = in.number_double("thickness_cm") / 100;
    const board_limits& l = limits();
    // The braces fill coupled_checks in member order: the ranges, the field limit, then the domain
    // status. Width and gap appear twice because the fit has a lower and an upper bound for each,
    // and the thickness uses the limit of the single microstrip.
    return coupled_result(coupled_microstrip(eps_r, h, w, g, t), in, opt, coupled_microstrip_section(eps_r, h, w, g, t),
                          {{{&l.coupled_width_low, w / h},
                            {&l.coupled_width_high, w / h},
                            {&l.coupled_gap_low, g / h},
                            {&l.coupled_gap_high, g / h},
                            {&l.microstrip_thickness, t / h}},
                           &l.coupled_microstrip,
                           field_domain({{"width_cm", w, h}, {"gap_cm", g, h}, {"thickness_cm", t > 0 ? t : h, h}})});
}

result run_coupled_stripline(const input_values& in, const run_options& opt) {
    const double eps_r = in.number_double("eps_r"), b = in.number_double("spacing_cm") / 100;
    const double w = in.number_double("width_cm") / 100, g = in.number_double("gap_cm") / 100;
    const double t = in.number_double("thickness_cm") / 100;
    const board_limits& l = limits();
    // As for the single stripline, the thickness entry of the domain is the free height b - t. The
    // field limit depends on t: 0.1 % for strips of no thickness, 2 % once the correction applies.
    return coupled_result(coupled_stripline(eps_r, b, w, g, t), in, opt, coupled_stripline_section(eps_r, b, w, g, t),
                          {{{&l.stripline_thickness, t / b}},
                           t > 0 ? &l.coupled_stripline_thick : &l.coupled_stripline,
                           field_domain({{"width_cm", w, b}, {"gap_cm", g, b}, {"thickness_cm", b - t, b}})});
}

result run_waveguide(const input_values& in, const run_options&) {
    const float a_cm = in.number("width_cm"), b_cm = in.number("height_cm"), eps_r = in.number("eps_r");
    const float f_ghz = in.number("freq_ghz");
    const waveguide_table modes = waveguide_modes_cm(a_cm, b_cm, eps_r, f_ghz);
    if (!modes.status.ok()) return failed(modes.status);
    result r;
    // The columns are positional and follow the table description in build(): m, n, cut-off, a
    // flag for propagation, and the phase constant, which is written as 0 for a mode that is cut
    // off.
    auto& t = r.table("modes");
    for (const waveguide_mode& m : modes.modes)
        t.rows.push_back({static_cast<double>(m.m), static_cast<double>(m.n), m.cutoff_ghz, m.propagates ? 1.0 : 0.0,
                          m.propagates ? m.beta_rad_per_m : 0.0f});
    // The first row is the (1,0) mode, so the ratio tells how far the frequency lies from that
    // mode's cut-off. The emptiness test guards front(), which is undefined on an empty vector.
    if (!modes.modes.empty())
        check_limit(r.warnings, lines_limits().waveguide_cutoff, f_ghz / modes.modes.front().cutoff_ghz);
    if (!wants_losses(in)) return r;
    // Bypasses with_losses because the frequency is a main input here and a guide below cut-off
    // needs its own treatment.
    const attenuation_db_per_m w = waveguide_te10_attenuation_cm(a_cm, b_cm, eps_r, losses_of(in, f_ghz));
    // Below cut-off there is no travelling TE10 wave to attenuate, yet the mode table is still a
    // valid answer. The run therefore ends with a note and keeps its result, while other failures
    // go through add_losses and refuse the analysis.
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
    // Skips a message equal to the one just before it, so a repeating solver does not fill the
    // notes. Only neighbours are compared: A, A, B, A is kept as A, B, A.
    const surface_wave_modes m = surface_wave_modes_cm(eps_r, d_cm, f_ghz, [&r](const std::string& message) {
        if (r.notes.empty() || r.notes.back() != message) r.notes.push_back(message);
    });
    if (!m.status.ok()) return failed(m.status);
    r.set("mode_count", static_cast<float>(m.count));
    auto& t = r.table("modes");
    // The solver's arrays are read from index 1 to count, matching the mode numbers shown in the
    // first column; starting at 0 would print an element that belongs to no listed mode.
    for (int i = 1; i <= m.count; ++i)
        t.rows.push_back({static_cast<double>(i), m.is_te[static_cast<size_t>(i)] ? 1.0 : 0.0,
                          m.beta_over_k0[static_cast<size_t>(i)]});
    return r;
}

input_desc eps_r_input() { return number_input("eps_r", "", "dielectric constant", 0, ">= 1", true); }

// Fills the parts common to the entries. Tables and envelope are left empty and are added
// afterwards by name or on the returned object.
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
    // The first list is taken by value and extended, so the caller's list stays unchanged and the
    // order is a followed by b.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the classic lines gain: strip thickness, roughness, physical length, the field check.
input_desc length_input() {
    // The default of 0 is what makes add_length do nothing.
    return number_input("electrical_length_deg", "deg", "electrical length for a physical length", 0, ">= 0 (0: none)");
}
input_desc check_input() {
    // The word "field" is what wants_field compares with, and the default keeps the solver out of
    // an ordinary run.
    return choice_input("check", "second opinion by the field solver", {"none", "field"}, "none");
}
input_desc roughness_input() {
    return number_input("roughness_um", "um", "rms surface roughness of the conductor (attenuation=yes)", 0, ">= 0");
}
output_desc length_output(const std::string& name = "physical_length_cm", const std::string& of = "") {
    // The coupled pairs pass their own names, and these must equal the names their run hands to
    // add_length. The second argument is added to the end of the description, so it starts with a
    // space.
    return output(name, "cm", "physical length of electrical_length_deg" + of, "####.####");
}
std::vector<output_desc> field_outputs() {
    // The names are the keys add_field_check sets, which in turn serves the lines with one
    // impedance.
    return {output("field_z0_ohm", "ohm", "characteristic impedance by the field solver (check=field)", "###.##"),
            output("field_eps_eff", "", "effective dielectric constant by the field solver", "##.###"),
            output("field_error_percent", "%", "the field solution's error estimate", "#.###"),
            output("deviation_percent", "%", "closed form against the field solution", "###.##")};
}
std::vector<output_desc> coupled_field_outputs() {
    // The counterpart for add_coupled_field_check; field_error_percent and deviation_percent keep
    // the names used for single lines.
    return {output("field_z_even_ohm", "ohm", "even-mode impedance by the field solver (check=field)", "###.##"),
            output("field_z_odd_ohm", "ohm", "odd-mode impedance by the field solver", "###.##"),
            output("field_eps_eff_even", "", "even-mode effective dielectric constant by the field solver", "##.###"),
            output("field_eps_eff_odd", "", "odd-mode effective dielectric constant by the field solver", "##.###"),
            output("field_zdiff_ohm", "ohm", "differential impedance by the field solver", "###.##"),
            output("field_error_percent", "%", "the field solution's error estimate", "#.###"),
            output("deviation_percent", "%", "closed form against the field solution (the larger mode)", "###.##")};
}

// The reference points into the vector, so a later push_back may invalidate it. The callers use it
// at once and do not keep it across an addition.
analysis_desc& named(std::vector<analysis_desc>& c, const std::string& name) {
    for (analysis_desc& a : c)
        if (a.name == name) return a;
    // Reached when code names an analysis that has not been added yet or is misspelt, a
    // programming error and not a bad input.
    throw std::logic_error("no analysis " + name);
}

void extend(std::vector<analysis_desc>& c, const std::string& name, const std::vector<input_desc>& inputs,
            const std::vector<output_desc>& outputs) {
    analysis_desc& a = named(c, name);
    // Appended after the existing inputs, so those keep their positions.
    a.inputs = joined(a.inputs, inputs);
    a.outputs = joined(a.outputs, outputs);
}

// Has two parts: it extends analyses already in c, then adds the coplanar and coupled ones. It
// must therefore run after the classic lines have been pushed, or named() throws.
void add_board_lines(std::vector<analysis_desc>& c) {
    extend(c, "microstrip",
           {number_input("thickness_cm", "cm", "strip thickness", 0, ">= 0, < height_cm"), roughness_input(),
            length_input(), check_input()},
           joined({length_output()}, field_outputs()));
    // The designs get no check input and no field outputs, in line with their run functions, which
    // do not call the solver. The stripline already has a thickness input, so only microstrip
    // gains one.
    extend(c, "microstrip-design", {roughness_input(), length_input()}, {length_output()});
    extend(c, "stripline", {roughness_input(), length_input(), check_input()},
           joined({length_output()}, field_outputs()));
    extend(c, "stripline-design", {roughness_input(), length_input()}, {length_output()});
    const board_limits& l = limits();
    // These assignments replace the envelope, so ranges appended earlier would be lost; build()
    // adds the closed forms' own ranges after this function returns.
    named(c, "microstrip").envelope = {l.microstrip, l.microstrip_thickness};
    named(c, "stripline").envelope = {l.stripline};
    for (const char* name : {"coaxial-line", "two-wire-line"}) {
        // No roughness input here, unlike the strip lines; roughness_m treats the missing entry as
        // smooth.
        extend(c, name, {length_input(), check_input()}, joined({length_output()}, field_outputs()));
        named(c, name).envelope = {l.exact_tem};
    }

    const auto eps_r = eps_r_input();
    const auto w = number_input("width_cm", "cm", "strip width", 0, "> 0", true);
    const auto gap = [](const char* of) { return number_input("gap_cm", "cm", of, 0, "> 0", true); };
    const auto t = [](const char* below) { return number_input("thickness_cm", "cm", "strip thickness", 0, below); };
    // These analyses have no loss dialog to bring a frequency along, so add_length needs this one.
    const auto f = number_input("freq_ghz", "GHz", "frequency of the length", 0, "> 0 (with electrical_length_deg)");
    const auto h = number_input("height_cm", "cm", "substrate thickness", 0, "> 0", true);
    const std::vector<output_desc> single = {output("eps_eff", "", "effective dielectric constant", "##.###"),
                                             output("z0_ohm", "ohm", "characteristic impedance", "###.##")};
    // The lambda fixes the grounded flag, because a run function takes only the inputs and the
    // options.
    c.push_back(
        make("cpw", "", "coplanar waveguide on a substrate in air (conformal mapping)",
             {eps_r, h, w, gap("gap to each coplanar ground"), t(">= 0, < gap_cm"), length_input(), f, check_input()},
             joined(joined(single, {length_output()}), field_outputs()),
             [](const input_values& in, const run_options& o) { return run_coplanar(in, o, false); }));
    c.push_back(
        make("grounded-cpw", "", "coplanar waveguide over a ground plane (conformal mapping)",
             {eps_r, h, w, gap("gap to each coplanar ground"), t(">= 0, < gap_cm"), length_input(), f, check_input()},
             joined(joined(single, {length_output()}), field_outputs()),
             [](const input_values& in, const run_options& o) { return run_coplanar(in, o, true); }));
    // The first six names are set directly by coupled_result and the two lengths through
    // add_length.
    const std::vector<output_desc> coupled = {
        output("z_even_ohm", "ohm", "even-mode impedance", "###.##"),
        output("z_odd_ohm", "ohm", "odd-mode impedance", "###.##"),
        output("eps_eff_even", "", "even-mode effective dielectric constant", "##.###"),
        output("eps_eff_odd", "", "odd-mode effective dielectric constant", "##.###"),
        output("zdiff_ohm", "ohm", "differential impedance (2 z_odd)", "###.##"),
        output("zcommon_ohm", "ohm", "common-mode impedance (z_even / 2)", "###.##"),
        length_output("physical_length_even_cm", " in the even mode"),
        length_output("physical_length_odd_cm", " in the odd mode")};
    c.push_back(
        make("coupled-microstrip", "", "edge-coupled microstrip pair: even and odd modes",
             {eps_r, h, w, gap("gap between the strips"), t(">= 0, < height_cm"), length_input(), f, check_input()},
             joined(coupled, coupled_field_outputs()), run_coupled_microstrip));
    c.push_back(make("coupled-stripline", "", "edge-coupled stripline pair: even and odd modes",
                     {eps_r, number_input("spacing_cm", "cm", "ground plane spacing", 0, "> 0", true), w,
                      gap("gap between the strips"), t(">= 0, < spacing_cm"), length_input(), f, check_input()},
                     joined(coupled, coupled_field_outputs()), run_coupled_stripline));
    // Lists the limits for strips with and without thickness together, although one run checks a
    // single field limit, because the envelope describes the analysis and not a particular input.
    named(c, "cpw").envelope = {l.cpw, l.cpw_thick, l.cpw_thickness};
    named(c, "grounded-cpw").envelope = {l.grounded_cpw, l.cpw_thick, l.cpw_thickness};
    named(c, "coupled-microstrip").envelope = {l.coupled_microstrip, l.coupled_width_low, l.coupled_width_high,
                                               l.coupled_gap_low,    l.coupled_gap_high,  l.microstrip_thickness};
    named(c, "coupled-stripline").envelope = {l.coupled_stripline, l.coupled_stripline_thick, l.stripline_thickness};
}

// Order matters in three stages: the classic analyses are pushed first, add_board_lines then
// extends them and adds the board lines, and the closed forms' ranges are appended last.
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
    // Frequency is a main input here, not part of a dialog, since the full-wave solution depends
    // on it. The analysis takes neither losses nor a physical length.
    c.push_back(make("microstrip-full-wave", "Microstrip Line", "microstrip line, full-wave analysis (Zo)",
                     {eps_r_input(), h, w, number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                     {eps_eff, z0_out}, run_microstrip_full_wave));
    c.push_back(
        make("stripline", "Stripline", "stripline, analysis (find Zo)",
             joined({eps_r_input(), b, number_input("width_cm", "cm", "conductor width", 0, "> 0", true),
                     number_input("thickness_cm", "cm", "conductor thickness", 0, "< spacing_cm (0: width / 1000)")},
                    loss_dialog_inputs(true)),
             joined({z0_out, cutoff}, loss_outputs()), run_stripline));
    // Thickness 0 means spacing / 1000 here and not width / 1000 as in the analysis, because the
    // width is still unknown when the design starts.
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
    // Held in a variable so that the table and the envelope can be set before it is copied into
    // the catalogue.
    analysis_desc wg =
        make("waveguide", "Rectangular Waveguide", "rectangular waveguide: the five lowest modes and the TE10 losses",
             joined({number_input("width_cm", "cm", "waveguide width", 0, "> 0", true),
                     number_input("height_cm", "cm", "waveguide height", 0, "> 0", true), eps_r_input(),
                     number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                    loss_dialog_inputs(false)),
             loss_outputs(), run_waveguide);
    // The column order has to follow the rows pushed by run_waveguide, which carry numbers without
    // names.
    wg.tables = {{"modes",
                  "the modes (1,0), (2,0), (0,1), (1,1), (0,2)",
                  {output("m", "", "m", "#"), output("n", "", "n", "#"),
                   output("cutoff_ghz", "GHz", "cut-off", "###.###"), output("propagates", "", "1: above cut-off", "#"),
                   output("beta_rad_per_m", "rad/m", "phase constant (0 when cut off)", "####.##")}}};
    wg.envelope = {lines_limits().waveguide_cutoff};
    c.push_back(wg);
    analysis_desc sw = make("surface-wave", "Surface Waveguide", "surface-wave modes of a grounded dielectric slab",
                            {eps_r_input(), number_input("thickness_cm", "cm", "substrate thickness", 0, "> 0", true),
                             number_input("freq_ghz", "GHz", "frequency", 0, "> 0", true)},
                            {output("mode_count", "", "surface wave modes", "####")}, run_surface_wave);
    // Three columns, in the order run_surface_wave pushes them: mode number, the TE flag and the
    // normalised constant.
    sw.tables = {{"modes",
                  "the modes, highest order first, TM0 last",
                  {output("mode", "", "mode", "####"), output("te", "", "1: TE, 0: TM", "#"),
                   output("beta_over_k0", "", "normalised propagation constant", "##.######")}}};
    c.push_back(sw);
    add_board_lines(c);
    // The closed forms' own ranges beside the field check's.
    const lines_envelope& e = lines_limits();
    // Appends to what add_board_lines assigned, so the field check's limits come first in the
    // list. Inside this lambda limits is the parameter and hides the function of that name.
    auto add = [&c](const char* name, std::initializer_list<envelope_limit> limits) {
        auto& env = named(c, name).envelope;
        env.insert(env.end(), limits);
    };
    add("microstrip", {e.microstrip_narrow, e.microstrip_wide, e.microstrip_eps_r, e.microstrip_surface_wave});
    add("microstrip-design",
        {e.designed_narrow, e.designed_wide, e.microstrip_eps_r, e.buildable_width, e.microstrip_surface_wave});
    add("stripline", {e.stripline_wide, e.stripline_thick, e.stripline_narrow});
    // The thickness limit is shared with the analysis, while the wide and narrow limits are the
    // design's own, matching the choice made in stripline_result.
    add("stripline-design", {e.stripline_designed_wide, e.stripline_thick, e.stripline_designed_narrow});
    add("coaxial-line", {e.coaxial_te11});
    return c;
}

}  // namespace

microstrip_line microstrip_analysis_cm(float eps_r, float height_cm, float width_cm) {
    return microstrip_analysis(eps_r, height_cm / 100, width_cm / 100);
}

microstrip_line microstrip_design_cm(float eps_r, float height_cm, float z0_ohm) {
    return microstrip_design(eps_r, height_cm / 100, z0_ohm);
}

// Takes the dielectric constant by value, unlike the calculation below, so the caller's number
// cannot change during the check.
engine_status check_microstrip_full_wave_cm(float height_cm, float width_cm, float eps_r, float freq_ghz) {
    return check_microstrip_full_wave(height_cm / 100, width_cm / 100, eps_r, freq_ghz);
}

// The reference is passed straight on, so a constant raised by the engine reaches the caller, who
// can compare it with the typed one.
full_wave_result microstrip_full_wave_cm(float height_cm, float width_cm, float& eps_r, float freq_ghz,
                                         const full_wave_progress_fn& progress, const full_wave_message_fn& message) {
    return microstrip_full_wave(height_cm / 100, width_cm / 100, eps_r, freq_ghz, progress, message);
}

stripline stripline_analysis_cm(float eps_r, float spacing_cm, float width_cm, float thickness_cm) {
    return stripline_analysis(eps_r, spacing_cm / 100, width_cm / 100, thickness_cm / 100);
}

// The result's width stays in metres; width_cm_of converts it for display.
stripline stripline_design_cm(float eps_r, float spacing_cm, float thickness_cm, float z0_ohm) {
    return stripline_design(eps_r, spacing_cm / 100, thickness_cm / 100, z0_ohm);
}

float width_cm_of(float width_m) { return width_m * 100; }

two_conductor_line coaxial_line_cm(float eps_r, float inner_radius_cm, float outer_radius_cm) {
    return coaxial_line(eps_r, inner_radius_cm / 100, outer_radius_cm / 100);
}

attenuation_db_per_m coaxial_attenuation_cm(float eps_r, float inner_radius_cm, float outer_radius_cm, float z0_ohm,
                                            const loss_inputs& loss) {
    return coaxial_attenuation(eps_r, inner_radius_cm / 100, outer_radius_cm / 100, z0_ohm, loss);
}

two_conductor_line two_wire_line_cm(float eps_r, float diameter_cm, float separation_cm) {
    return two_wire_line(eps_r, diameter_cm / 100, separation_cm / 100);
}

attenuation_db_per_m two_wire_attenuation_cm(float eps_r, float diameter_cm, float separation_cm, float z0_ohm,
                                             const loss_inputs& loss) {
    return two_wire_attenuation(eps_r, diameter_cm / 100, separation_cm / 100, z0_ohm, loss);
}

waveguide_table waveguide_modes_cm(float width_cm, float height_cm, float eps_r, float freq_ghz) {
    return waveguide_modes(width_cm / 100, height_cm / 100, eps_r, freq_ghz);
}

attenuation_db_per_m waveguide_te10_attenuation_cm(float width_cm, float height_cm, float eps_r,
                                                   const loss_inputs& loss) {
    return waveguide_te10_attenuation(width_cm / 100, height_cm / 100, eps_r, loss);
}

// Roughness multiplies the conductor part only. With 20 dB/m in the conductor, 10 dB/m in the
// dielectric and a factor of 1.5, the lines are 0.3, 0.1 and 0.4 dB/cm. The total is summed from
// the converted parts, so it agrees with the two figures beside it.
losses_db_per_cm losses_per_cm(const attenuation_db_per_m& a, double roughness) {
    const float c = float(a.conductor * roughness / 100), d = a.dielectric / 100;
    return {c, d, c + d};
}

surface_wave_modes surface_wave_modes_cm(float eps_r, float thickness_cm, float freq_ghz,
                                         const solver_message_fn& message) {
    // The free-space wave number in rad/m, with the speed of light as 0.3 metres per nanosecond to
    // suit a frequency in GHz: 10 GHz gives about 209.4.
    const float k0 = konst::two_pi_written_f * freq_ghz / 0.3f;
    return newrhap(eps_r, thickness_cm / 100, k0, message);
}

const std::vector<analysis_desc>& lines_catalog() {
    // Built on the first call and shared afterwards, so returned references stay valid for the
    // rest of the program. If build() throws, the static stays uninitialised and the next call
    // tries again.
    static const std::vector<analysis_desc> catalog = build();
    return catalog;
}

}  // namespace miran::lines
