/*
 * Checks typed inputs and solves a dipole, a folded dipole, a dipole's radar cross section, a Yagi
 * and a finite dipole array. The solvers share one route: status checks, warnings against
 * wire_limits, an impedance matrix with ground and metal terms where the analysis has them, a
 * linear solve, then impedances and gains. Lengths arrive in cm and frequency in GHz, and are
 * turned into metres and rad/m first. Lists of modes, elements and dipoles count from 1. A failed
 * step returns early, so the status must be read before the figures. finite_array_patterns and
 * finite_array_elevation need a solution from solve_finite_array that succeeded.
 */
#include "wire/wire_solutions.h"

#include <cmath>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "wire/parallel_dipoles.h"
#include "wire/pws_kernel.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::all_finite;
using numeric::check_limit;
using numeric::computed;
using numeric::engine_status;
using numeric::envelope_limit;
using numeric::general_number;
using numeric::model_warning;
using numeric::outcome;
using numeric::progress_fn;
using numeric::refuse;
using numeric::report;
using numeric::round_half_even;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

// The Yagi's forward and backward fields at 1.5708, the angle its printed gains carry;
// elements closer than a thousandth of a segment share the self term.
constexpr parallel_dipole_rules yagi_rules{konst::half_pi_5, self_term_rule::within_thousandth_segment};

// Progress from 0 to 10; total must be above zero. 5 of 36 is 1.39 and reports 1, 18 of 36 reports
// 5.
int tenths(int done, int total) { return round_half_even(static_cast<double>(done) * 10 / total); }

complex_d widen(complex_f a) { return {a.re, a.im}; }

// Segments shorter than about 0.01 wavelength (d < 0.0628 / k).
bool short_segment(double k, double segment_m) { return 0.0628 / k > segment_m; }

// The loads as typed, in double; zeros when none were given.
std::vector<complex_d> loads_or_none(const std::vector<complex_f>& loads, int n) {
    // The result has n + 1 entries, with slot 0 left at zero. A list that is not empty must
    // already hold n + 1 loads, which loads_status makes sure of before the solvers call this.
    std::vector<complex_d> out(at(n + 1));
    if (!loads.empty())
        for (int i = 1; i <= n; ++i)
            out[at(i)] = widen(loads[at(i)]);
    return out;
}

// The n modes of one straight wire along its axis from -length_m / 2: mode t at -length / 2 + t d.
std::vector<wire_mode> single_wire_modes(double length_m, int n) {
    std::vector<wire_mode> modes(at(n + 1));
    const double d = length_m / (n + 1);
    // For 1 m and n = 3, d is 0.25 m and the terminals lie at -0.25, 0 and 0.25 m. The ends get no
    // mode, since the current is zero there. Wire number 1 matches the radius lists {0, radius}
    // that the solvers hand to wire_environment_terms.
    for (int t = 1; t <= n; ++t)
        modes[at(t)] = {-length_m / 2 + t * d, 0, d, 1};
    return modes;
}

// When this is false the solvers skip wire_environment_terms and go on with an empty set of terms.
bool has_environment(const wire_environment& env) { return env.ground || env.lossy(); }

// Both arguments are twice a power, so the factor cancels: 0.002 lost out of 0.01 leaves 80. norm
// must not be zero.
double percent_left(double lost, double norm) { return (1 - lost / norm) * 100; }

// A straight wire's radius against the wavelength and its modes, its modes against the
// wavelength. `radius` and `length` name the inputs they come from.
void straight_wire_warnings(std::vector<model_warning>& out, double k, double segment_m, double radius_m,
                            bool short_segments, const std::vector<std::string>& radius,
                            const std::vector<std::string>& length, const envelope_limit& radius_mode) {
    const wire_envelope& e = wire_limits();
    // The lists name the inputs behind a warning. Frequency and mode count are appended here, so
    // callers pass just the names of their own radius and length fields.
    std::vector<std::string> r = radius, l = length;
    r.emplace_back("freq_ghz");
    l.insert(l.end(), {"modes", "freq_ghz"});
    check_limit(out, e.radius_wavelength, k * radius_m, r);
    std::vector<std::string> rm = radius;
    rm.insert(rm.end(), length.begin(), length.end());
    rm.emplace_back("modes");
    // The limit is passed in because the folded dipole judges its equivalent radius by a separate
    // entry, with its own input names and message.
    check_limit(out, radius_mode, radius_m / segment_m, rm);
    // k / (2 pi) is one over the wavelength, so this is the mode length in wavelengths: a
    // half-wave dipole with 5 modes gives 0.5 / 6, about 0.083.
    const double per_wavelength = segment_m * k / (2 * M_PI);
    // The caution's own test decides, so the warning and the screen's line never disagree.
    if (short_segments) check_limit(out, e.mode_short, std::min(per_wavelength, 0.01 * (1 - 1e-12)), l);
    check_limit(out, e.mode_long, per_wavelength, l);
}

void centre_feed_warning(std::vector<model_warning>& out, int modes) {
    // An odd count gives an offset of 0. An even one gives 0.5: with 4 modes the feed is mode 2
    // while the centre lies at 2.5.
    check_limit(out, wire_limits().feed_off_centre,
                std::fabs(centre_mode(modes, centre_rounding::half_even) - (modes + 1) / 2.0));
}

// Wires `i` and `j` (from 1) of the same radius, their centres `s_m` apart side by side:
// refused when they touch or overlap, warned when close.
engine_status spacing_check(std::vector<model_warning>& out, double s_m, double radius_m, const std::string& named) {
    // Negated so that a spacing that is not a number is refused too. With a radius of 0.5 cm the
    // centres must be more than 1 cm apart; the warning's limit of ten radii then lies at 5 cm.
    if (!(s_m > 2 * radius_m * (1 + 1e-6)))
        return refuse(named, "puts two wires into each other (their centres " +
                                 general_number(static_cast<float>(s_m * 100)) +
                                 " cm apart, at most twice the radius)");
    check_limit(out, wire_limits().wire_spacing, s_m / radius_m, {named, "radius_cm"});
    return computed();
}

}  // namespace

void ground_warning(std::vector<model_warning>& out, const wire_environment& env, double radius_cm,
                    const std::string& radius_input) {
    // The image lies 2h away, so the ground is judged like a second parallel wire: a 1 cm radius 4
    // cm above it gives a ratio of 8, under the limit of 10.
    if (env.ground)
        check_limit(out, wire_limits().wire_spacing, 2.0 * env.height_cm / radius_cm, {"height_cm", radius_input});
}

const wire_envelope& wire_limits() {
    // Built once on the first call and shared by reference, so the warnings and the envelope lists
    // quote the same numbers. The entries fill the struct by position: a new limit has to go where
    // its member stands in the declaration. The flag is true where the bound is a ceiling and
    // false where it is a floor.
    static const wire_envelope e{
        {"wire_radius_wavelength",
         "2 pi radius / wavelength",
         true,
         0.1,
         {"radius_cm", "freq_ghz"},
         "The wire is too thick for the thin-wire kernel at this frequency (check the frequency's unit).",
         "the thin-wire approximation asks 2 pi a / wavelength << 1 (NEC-2 user's guide); 0.1 is the bound taken"},
        {"wire_radius_mode",
         "radius / mode length",
         true,
         0.5,
         {"radius_cm", "length_cm", "modes"},
         "The wire is thick against its modes: fewer modes, or a thinner wire, keep the kernel's thin-wire terms.",
         "NEC-2 user's guide: its extended thin-wire kernel holds down to segment / radius 2 (its plain one to 8 "
         "for 1 %)"},
        {"mode_short",
         "mode length / wavelength",
         false,
         0.01,
         {"length_cm", "modes", "freq_ghz"},
         "CAUTION - SEGMENT LENGTH < 0.01 WVL.",
         "the screens' caution (k d < 0.0628): the kernel's closed-form terms lose digits on short modes"},
        {"mode_long",
         "mode length / wavelength",
         true,
         0.375,
         {"length_cm", "modes", "freq_ghz"},
         "The modes are too long for the sinusoidal basis: use more modes, or check the frequency's unit.",
         "each mode is sin k(d - |z|) / sin kd, singular at d = wavelength / 2; 3/8 keeps sin kd above 0.7 "
         "(NEC-2 asks segments under 0.1 wavelength)"},
        {"feed_off_centre",
         "feed offset from the wire's centre, in modes",
         true,
         0,
         {"modes"},
         "An even mode count has no centre mode: the wire is fed half a mode off its centre (an odd count feeds "
         "the centre).",
         "the generator sits at mode (modes + 1) / 2, halves to even"},
        {"wire_spacing",
         "centre spacing / radius",
         false,
         10,
         {"radius_cm"},
         "Parallel wires this close crowd their currents onto the facing sides, which the kernel, taking each "
         "current on its axis, does not see.",
         "proximity effect of two round wires: resistance times x / sqrt(x^2 - 1), x = s / 2a, 2 % at s = 10 a; "
         "wires that touch or overlap (s <= 2 a) are refused"},
        {"folded_radius_mode",
         "equivalent radius / mode length",
         true,
         0.5,
         {"radius1_cm", "radius2_cm", "separation_cm", "length_cm", "modes"},
         "The folded dipole's equivalent radius is thick against its modes: the dipole it is solved as lies "
         "outside the thin-wire kernel.",
         "as wire_radius_mode, for the equivalent dipole the transmission-line model solves"},
    };
    return e;
}

std::vector<envelope_limit> straight_wire_envelope() {
    const wire_envelope& e = wire_limits();
    return {e.radius_wavelength, e.radius_mode, e.mode_short, e.mode_long, e.feed_off_centre};
}

// Differs from the straight wire's list in its second entry, the limit that solve_folded_dipole
// hands to straight_wire_warnings for its equivalent radius.
std::vector<envelope_limit> folded_dipole_envelope() {
    const wire_envelope& e = wire_limits();
    return {e.radius_wavelength, e.folded_radius_mode, e.mode_short, e.mode_long, e.feed_off_centre};
}

std::vector<envelope_limit> parallel_wires_envelope() {
    std::vector<envelope_limit> all = straight_wire_envelope();
    all.push_back(wire_limits().wire_spacing);
    return all;
}

// For an odd count both roundings agree: 5 modes give 3. For an even count they can differ: 6
// modes give 3 truncated and 4 with halves to even, while 4 modes give 2 either way.
int centre_mode(int modes, centre_rounding rounding) {
    return rounding == centre_rounding::truncated ? (modes + 1) / 2 : round_half_even((modes + 1) / 2.0);
}

engine_status straight_wire_status(float freq_ghz, float length_cm, float radius_cm, float modes) {
    // The first bad input ends the check, so the order decides which one is named.
    // mode_sine_status comes last because it takes the mode count as an int, which is sound once
    // whole_in has accepted it.
    if (auto s = positive_status("freq_ghz", freq_ghz, wave_number_rad_per_m(freq_ghz)); !s.ok()) return s;
    if (auto s = positive_status("length_cm", length_cm, length_cm / 100.0); !s.ok()) return s;
    // A zero radius puts the logarithm of zero into the self impedance.
    if (auto s = positive_status("radius_cm", radius_cm, radius_cm / 100.0); !s.ok()) return s;
    if (!whole_in(modes, 1, max_straight_wire_modes)) return refuse("modes", "must be a whole number from 1 to 31");
    return mode_sine_status(freq_ghz, length_cm, static_cast<int>(modes));
}

engine_status mode_sine_status(float freq_ghz, double length_cm, int modes) {
    // The electrical length of one mode. A wire one wavelength long with 1 mode has kd = pi, where
    // the sine all but vanishes, and is refused; with 3 modes kd is pi / 2 and it passes.
    const double kd = wave_number_rad_per_m(freq_ghz) * length_cm / 100.0 / (modes + 1);
    // Short modes (kd near 0) are the kernel's small-argument forms, not this.
    if (!(kd > 1) || std::fabs(std::sin(kd)) >= half_wave_mode_sine) return computed();
    return refuse("modes",
                  "makes each mode (length / (modes + 1)) a whole number of half wavelengths at this "
                  "frequency, where the sinusoidal modes have no value: use more modes (or check the frequency's "
                  "unit)");
}

engine_status generator_mode_status(float generator_mode, int modes) {
    // The mode arrives as a float, so a fraction such as 2.5 is refused here, before a solver uses
    // the number as an index.
    if (!whole_in(generator_mode, 1, modes))
        return refuse("generator", "must be a mode from 1 to " + std::to_string(modes));
    return computed();
}

engine_status loads_status(const std::vector<complex_f>& loads_ohm, int modes) {
    // An empty list means no loads. In a full one slot 0 is not looked at, and zero or negative
    // loads pass as long as they are finite.
    if (loads_ohm.empty()) return computed();
    if (loads_ohm.size() != at(modes + 1)) return refuse("loads", "one load per mode");
    for (int i = 1; i <= modes; ++i)
        if (!complex_is_finite(loads_ohm[at(i)]))
            return refuse("loads", "the load of mode " + std::to_string(i) + " must be finite");
    return computed();
}

// The checks run from the wire outward, because the generator and load checks need a valid mode
// count. The environment terms then go into solve_straight_dipole together with the loads, so the
// currents already allow for them, and over ground the peak of the elevation cut replaces the
// solver's gain.
dipole_result solve_dipole(const dipole_input& in) {
    dipole_result out;
    out.status = straight_wire_status(in.freq_ghz, in.length_cm, in.radius_cm, in.modes);
    if (!out.status.ok()) return out;
    const int n = in.modes;
    out.status = generator_mode_status(in.generator_mode, n);
    if (!out.status.ok()) return out;
    out.status = loads_status(in.loads_ohm, n);
    if (!out.status.ok()) return out;
    out.status = wire_environment_status(in.env, in.radius_cm);
    if (!out.status.ok()) return out;

    const double k = wave_number_rad_per_m(in.freq_ghz);
    const double length_m = in.length_cm / 100.0;
    out.short_segments = short_segment(k, length_m / (n + 1));
    const std::vector<wire_mode> modes = single_wire_modes(length_m, n);
    environment_terms terms;
    if (has_environment(in.env)) {
        terms = wire_environment_terms(in.env, modes, {0, in.radius_cm / 100.0}, in.freq_ghz, k);
        if (!terms.status.ok()) return ended(out, terms.status);
    }
    straight_wire_warnings(out.warnings, k, length_m / (n + 1), in.radius_cm / 100.0, out.short_segments, {"radius_cm"},
                           {"length_cm"}, wire_limits().radius_mode);
    ground_warning(out.warnings, in.env, in.radius_cm, "radius_cm");
    const auto r = solve_straight_dipole(length_m, in.radius_cm / 100.0, n, in.generator_mode, k,
                                         loads_or_none(in.loads_ohm, n), in.keep_matrix_lines, terms.all);
    // Copied before the status is looked at, so lines the solver has kept reach the caller on a
    // failure as well.
    out.matrix_lines = r.matrix_lines;
    out.status = as_unsolvable(r.status);
    if (!out.status.ok()) return out;
    out.input_ohm = r.input_impedance_ohm;
    out.gain_db = r.gain_db;
    out.efficiency_percent = r.efficiency_percent;
    // For a 1 V source the real part of the feed current is twice the power delivered. Efficiency,
    // elevation cut and radiator share this norm.
    const double norm = r.currents[at(in.generator_mode)].re;
    // Takes just the metal's share off the solver's own figure: 90 % with 5 % lost in the wire
    // becomes 85 %.
    if (in.env.lossy()) out.efficiency_percent -= 100 - percent_left(dissipated(terms.metal, r.currents), norm);
    if (in.env.ground) {
        // Azimuth pi / 2 is the plane square to the wire. There the wire's own pattern does not
        // change with elevation, so the height alone shapes the cut: at half a wavelength it peaks
        // at 30 degrees.
        out.elevation = elevation_cut(modes, r.currents, k, in.env.height_cm / 100.0, norm, konst::two_pi_exact / 4);
        if (!out.elevation.status.ok()) return ended(out, out.elevation.status);
        out.gain_db = out.elevation.peak_gain_dbi;
    }
    if (!all_in_float_range({out.efficiency_percent})) return ended(out, unsolvable("the efficiency has no value"));
    // Filled by position, so the order must follow the members of wire_radiator; field_scale is
    // left at its default of 1.
    out.radiator = {modes, r.currents, k, in.env.ground, in.env.height_cm / 100.0, norm};
    return out;
}

engine_status folded_dipole_status(const folded_dipole_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (auto s = positive_status("length_cm", in.length_cm, in.length_cm / 100.0); !s.ok()) return s;
    if (auto s = positive_status("radius1_cm", in.radius1_cm, in.radius1_cm / 100.0); !s.ok()) return s;
    if (auto s = positive_status("radius2_cm", in.radius2_cm, in.radius2_cm / 100.0); !s.ok()) return s;
    // Added in double, so that float rounding cannot hide a small gap or make one. In units of the
    // first radius the test says v > 1 + u, which is exactly what puts w1 and w2 above 1 in
    // solve_folded_dipole.
    if (!std::isfinite(in.separation_cm) ||
        !(static_cast<double>(in.radius1_cm) + in.radius2_cm < static_cast<double>(in.separation_cm)))
        return refuse("separation_cm", "must exceed the sum of the radii");
    if (!whole_in(in.modes, 1, max_straight_wire_modes)) return refuse("modes", "must be a whole number from 1 to 31");
    if (auto s = mode_sine_status(in.freq_ghz, in.length_cm, in.modes); !s.ok()) return s;
    // Because loss is refused here, the solver needs environment terms for the ground alone and
    // works out no efficiency.
    if (in.env.lossy()) return refuse("conductor", "the folded dipole's conductors are perfect");
    // The thicker conductor sets the least height.
    return wire_environment_status(in.env, std::fmax(in.radius1_cm, in.radius2_cm));
}

// Replaces the two conductors by one dipole of an equivalent radius, solves that with the shared
// dipole solver, then joins its impedance, stepped up by (1 + alpha)^2, with the reactance of the
// two stubs. Warnings, ground terms and the elevation cut all work on the equivalent dipole.
folded_dipole_result solve_folded_dipole(const folded_dipole_input& in) {
    folded_dipole_result out;
    out.status = folded_dipole_status(in);
    if (!out.status.ok()) return out;
    const int n = in.modes;
    const double k = wave_number_rad_per_m(in.freq_ghz);
    const double length_m = in.length_cm / 100.0;
    const double a1_m = in.radius1_cm / 100.0;
    // The second radius and the separation in units of the first radius. Equal radii with their
    // centres ten radii apart give u = 1, v = 10, w1 = w2 = 5, alpha = 1 and z0 of about 275 ohm.
    const double u = static_cast<double>(in.radius2_cm) / in.radius1_cm;
    const double v = static_cast<double>(in.separation_cm) / in.radius1_cm;
    // The check above makes both at least 1; rounding must not take them below.
    const double w1 = std::max(1.0, (v * v - u * u + 1) / (2 * v));
    const double w2 = std::max(1.0, (v * v + u * u - 1) / (2 * u * v));
    // log(w + sqrt(w^2 - 1)) is acosh(w). If rounding leaves w2 at exactly 1, a2 is zero and alpha
    // has no finite value; the finite check further down then ends the solution as unsolvable.
    const double a1 = std::log(w1 + std::sqrt(w1 * w1 - 1));
    const double a2 = std::log(w2 + std::sqrt(w2 * w2 - 1));
    const double alpha = a1 / a2;
    const double z0 = 60 * (a1 + a2);
    // The radius of the single wire that replaces the pair. For equal radii the log(u) part is
    // zero and the result is the radius times sqrt(v): 0.1 cm wires with centres 1 cm apart act as
    // one of about 0.316 cm.
    const double ae_m = a1_m * std::exp((u * u * std::log(u) + 2 * u * std::log(v)) / ((1 + u) * (1 + u)));
    out.short_segments = short_segment(k, length_m / (n + 1));
    straight_wire_warnings(out.warnings, k, length_m / (n + 1), ae_m, out.short_segments,
                           {"radius1_cm", "radius2_cm", "separation_cm"}, {"length_cm"},
                           wire_limits().folded_radius_mode);
    centre_feed_warning(out.warnings, n);
    ground_warning(out.warnings, in.env, std::fmax(in.radius1_cm, in.radius2_cm),
                   in.radius1_cm >= in.radius2_cm ? "radius1_cm" : "radius2_cm");

    // The two-wire stubs; within 0.1 % of resonance they act as an open circuit.
    const double c = std::cos(k * length_m / 2);
    // For a length of half a wavelength k L / 2 is pi / 2, the cosine vanishes and the fixed value
    // is taken.
    const double x = std::fabs(c) > 0.001 ? z0 * std::sin(k * length_m / 2) / c : 1E8;

    if (!all_finite({alpha, z0, ae_m, x}) || !(ae_m > 0))
        return ended(out, unsolvable("the line parameters are beyond the number range"));
    const std::vector<wire_mode> modes = single_wire_modes(length_m, n);
    environment_terms terms;
    if (in.env.ground) {
        // The radius list is read for lossy metal alone, which folded_dipole_status has refused,
        // so here it has no effect on the terms.
        terms = wire_environment_terms(in.env, modes, {0, ae_m}, in.freq_ghz, k);
        if (!terms.status.ok()) return ended(out, terms.status);
    }
    // Fed at the centre mode and without loads. The elevation cut and the radiator's norm read the
    // current of this same mode; if the feed moved, they would have to move with it.
    const auto dipole = solve_straight_dipole(length_m, ae_m, n, centre_mode(n, centre_rounding::half_even), k,
                                              std::vector<complex_d>(at(n + 1)), in.keep_matrix_lines, terms.all);
    out.matrix_lines = dipole.matrix_lines;
    out.status = as_unsolvable(dipole.status);
    if (!out.status.ok()) return out;
    if (in.env.ground) {
        out.elevation =
            elevation_cut(modes, dipole.currents, k, in.env.height_cm / 100.0,
                          dipole.currents[at(centre_mode(n, centre_rounding::half_even))].re, konst::two_pi_exact / 4);
        if (!out.elevation.status.ok()) return ended(out, out.elevation.status);
    }
    const complex_d zd = dipole.input_impedance_ohm;
    // zf is cc Zd in parallel with the two stubs in series, 2jx: num is their product and den
    // their sum. Near half a wavelength x is so large that zf comes out close to cc Zd, four times
    // Zd for equal radii.
    const double cc = (1 + alpha) * (1 + alpha);
    const complex_d num = {-2 * cc * x * zd.im, 2 * cc * x * zd.re};
    const complex_d den = {cc * zd.re, cc * zd.im + 2 * x};
    if (den.re == 0 && den.im == 0) return ended(out, unsolvable("the folded dipole impedance has no value"));
    const complex_d zf = complex_div(num, den);
    if (!all_in_float_range({zf.re, zf.im, ae_m * 100, z0, x}))
        return ended(out, unsolvable("the folded dipole impedance is beyond the number range"));
    out.equivalent_radius_cm = ae_m * 100;
    out.isolated_ohm = zd;
    out.line_impedance_ohm = z0;
    out.stub_reactance_ohm = x;
    out.folded_ohm = zf;
    // The antenna mode: the equivalent dipole carries (1 + alpha) times the current of the
    // (1 + alpha)^2 Zd branch, so 1 V at the terminals drives it as 1 / (1 + alpha) volts.
    const double norm = dipole.currents[at(centre_mode(n, centre_rounding::half_even))].re;
    // norm stays that of the equivalent dipole while the field carries the factor, 0.5 for equal
    // radii. wire_far_field_pattern divides the square of the factor out again, so the gain is the
    // equivalent dipole's.
    out.radiator = {modes, dipole.currents, k, in.env.ground, in.env.height_cm / 100.0, norm, 1 / (1 + alpha)};
    return out;
}

engine_status rcs_angles_status(float incidence_deg, float scattering_deg) {
    if (!std::isfinite(incidence_deg)) return refuse("incidence_deg", "must be finite");
    if (!std::isfinite(scattering_deg)) return refuse("scattering_deg", "must be finite");
    return computed();
}

// A plane wave sets a voltage on each mode, the matrix turns these into currents, and the currents
// are summed toward the scattering angle. Equal angles give the backscatter case.
dipole_rcs_result solve_dipole_rcs(const dipole_rcs_input& in) {
    dipole_rcs_result out;
    out.status = straight_wire_status(in.freq_ghz, in.length_cm, in.radius_cm, in.modes);
    if (!out.status.ok()) return out;
    const int n = in.modes;
    out.status = loads_status(in.loads_ohm, n);
    if (!out.status.ok()) return out;
    out.status = rcs_angles_status(in.incidence_deg, in.scattering_deg);
    if (!out.status.ok()) return out;

    const double incidence_rad = in.incidence_deg * konst::deg_to_rad;
    const double scattering_rad = in.scattering_deg * konst::deg_to_rad;
    // Metres from GHz, 0.3 m at 1 GHz. It is kept by itself because the cross section is also
    // given relative to its square.
    const double lambda_m = 0.3 / in.freq_ghz;
    const double k = konst::two_pi_k / lambda_m;
    const double length_m = in.length_cm / 100.0;
    const double d = length_m / (n + 1);
    out.short_segments = short_segment(k, d);
    straight_wire_warnings(out.warnings, k, d, in.radius_cm / 100.0, out.short_segments, {"radius_cm"}, {"length_cm"},
                           wire_limits().radius_mode);
    std::vector<complex_d> z;
    // The matrix holds the wire and its loads in free space; ground and metal loss take no part in
    // this analysis.
    out.status = as_unsolvable(straight_wire_matrix(d, in.radius_cm / 100.0, n, k, loads_or_none(in.loads_ohm, n), z));
    if (!out.status.ok()) return out;
    // Taken before z is handed to the solver, so the lines show the matrix as it was filled.
    if (in.keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(z, n);

    // Open-circuit voltages induced by a unit plane wave.
    const pattern_factor fi = pws_mode_pattern(k, d, incidence_rad);
    if (!fi.status.ok()) return ended(out, as_unsolvable(fi.status));
    std::vector<complex_d> v(at(n + 1));
    for (int m = 1; m <= n; ++m) {
        // Terminals run from the positive end down: 0.25, 0 and -0.25 m for 1 m and 3 modes. The
        // scattering sum below must use the same positions, or its phases would no longer belong
        // to the solved currents.
        const double zm = length_m / 2 - m * d;
        const double p = k * zm * std::cos(incidence_rad);
        v[at(m)] = {std::cos(p), std::sin(p)};
        // The segments are equal, so one pattern factor serves the whole wire and just the phase
        // differs between modes.
        complex_scale(2 * fi.value / k, v[at(m)]);
    }
    // v goes in as the induced voltages and comes back as the mode currents.
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));

    complex_d sum;
    for (int m = 1; m <= n; ++m) {
        const double zm = length_m / 2 - m * d;
        const double q = k * zm * std::cos(scattering_rad);
        sum = complex_add(sum, complex_mul(v[at(m)], {std::cos(q), std::sin(q)}));
    }
    const pattern_factor fs = pws_mode_pattern(k, d, scattering_rad);
    if (!fs.status.ok()) return ended(out, as_unsolvable(fs.status));
    complex_d e = sum;
    complex_scale(60 * fs.value, e);
    const double ae = complex_abs(e);
    double sigma = ae * ae * konst::four_pi_kernel;
    // Keeps a null out of the logarithm; the floor is -100 dB relative to a square metre.
    if (sigma < 1E-10) sigma = 1E-10;
    const double dbsm = kernel_db(sigma);
    const double db_per_wvl = kernel_db(sigma / (lambda_m * lambda_m));
    if (!all_in_float_range({dbsm, db_per_wvl}))
        return ended(out, unsolvable("the cross section is beyond the number range"));
    out.rcs_dbsm = dbsm;
    out.rcs_db_per_wvl = db_per_wvl;
    return out;
}

engine_status yagi_array_status(const yagi_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    // Tested before the modes, whose limit depends on the element count directors + 2: 3 directors
    // make 5 elements, which leaves at most 7 modes on each.
    if (!whole_in(in.directors, 0, max_yagi_elements - 2))
        return refuse("directors", "must be a whole number from 0 to 10");
    if (auto s = positive_status("radius_cm", in.radius_cm, in.radius_cm / 100.0); !s.ok()) return s;
    if (!whole_in(in.modes, 1, max_yagi_modes) || (in.directors + 2) * in.modes > max_yagi_modes)
        return refuse("modes", "must be a whole number, at most 35 over all elements");
    // Element lengths must be positive, or the segments have no length.
    if (in.lengths_cm.size() < 3) return refuse("reflector_length_cm", "the reflector and fed element must be given");
    // Slot 1 is the reflector and slot 2 the fed element, and spacings_cm[1] is the distance
    // between them. The directors' entries are left to yagi_director_status.
    if (auto s = positive_status("reflector_length_cm", in.lengths_cm[1], in.lengths_cm[1] / 100.0); !s.ok()) return s;
    if (auto s = positive_status("fed_length_cm", in.lengths_cm[2], in.lengths_cm[2] / 100.0); !s.ok()) return s;
    if (in.spacings_cm.size() < 2) return refuse("fed_spacing_cm", "must be given");
    if (auto s = positive_status("fed_spacing_cm", in.spacings_cm[1], in.spacings_cm[1] / 100.0); !s.ok()) return s;
    return wire_environment_status(in.env, in.radius_cm);
}

std::string yagi_director_input(int m, const char* what) { return "director" + std::to_string(m) + "_" + what + "_cm"; }

engine_status yagi_director_status(int m, float length_cm, float spacing_cm) {
    if (auto s = positive_status(yagi_director_input(m, "length"), length_cm, length_cm / 100.0); !s.ok()) return s;
    // The sign is left open: a zero or negative spacing passes here, and solve_yagi_array tests
    // the resulting positions pair by pair.
    if (!std::isfinite(spacing_cm)) return refuse(yagi_director_input(m, "spacing"), "must be finite");
    return computed();
}

// Lays the elements out side by side, fills one matrix over the modes of the whole array, adds
// ground and metal, drives the fed element with 1 V and reads impedance, gains and efficiency from
// the currents. The other elements carry no source, so their currents come from coupling alone.
yagi_result solve_yagi_array(const yagi_input& in, const progress_fn& progress) {
    yagi_result out;
    out.status = yagi_array_status(in);
    if (!out.status.ok()) return out;
    const int elements = in.directors + 2;
    // yagi_array_status has already asked for what two elements need, so this can fail only when
    // there are directors; the last of them is named.
    if (in.lengths_cm.size() < at(elements + 1) || in.spacings_cm.size() < at(elements))
        return ended(out, refuse(yagi_director_input(elements - 2, "length"), "one length and spacing per director"));
    for (int e = 3; e <= elements; ++e) {
        // Element e is director e - 2, and the spacing in front of it sits at e - 1.
        out.status = yagi_director_status(e - 2, in.lengths_cm[at(e)], in.spacings_cm[at(e - 1)]);
        if (!out.status.ok()) return out;
    }
    const int p = in.modes;
    const int n = elements * p;
    const double k = wave_number_rad_per_m(in.freq_ghz);
    const double a_m = in.radius_cm / 100.0;

    std::vector<double> x_m(at(elements + 1)), length_m(at(elements + 1)), radius_m(at(elements + 1), a_m);
    for (int e = 1; e <= elements; ++e) {
        // Positions add up from the reflector at 0: spacings of 10 and 8 cm put the elements at 0,
        // 0.10 and 0.18 m.
        x_m[at(e)] = e == 1 ? 0.0 : x_m[at(e - 1)] + in.spacings_cm[at(e - 1)] / 100.0;
        length_m[at(e)] = in.lengths_cm[at(e)] / 100.0;
    }
    const parallel_dipoles array = parallel_dipole_geometry(x_m, length_m, radius_m, p);
    const std::vector<double>& d_m = array.d_m;
    auto length_input = [](int e) {
        return e == 1   ? std::string("reflector_length_cm")
               : e == 2 ? std::string("fed_length_cm")
                        : yagi_director_input(e - 2, "length");
    };
    auto spacing_input = [](int e) {
        return e == 2 ? std::string("fed_spacing_cm") : yagi_director_input(e - 2, "spacing");
    };
    for (int e = 1; e <= elements; ++e) {
        // Tested per element, because their lengths differ and with them the kd of their modes.
        if (auto s = mode_sine_status(in.freq_ghz, in.lengths_cm[at(e)], p); !s.ok()) return ended(out, s);
        straight_wire_warnings(out.warnings, k, d_m[at(e)], a_m, short_segment(k, d_m[at(e)]), {"radius_cm"},
                               {length_input(e)}, wire_limits().radius_mode);
        // Pairs that are not neighbours are compared too, as a negative spacing can fold an
        // element back onto an earlier one. The spacing of the later element is the input named.
        for (int f = 1; f < e; ++f)
            if (auto s = spacing_check(out.warnings, std::fabs(x_m[at(e)] - x_m[at(f)]), a_m, spacing_input(e));
                !s.ok())
                return ended(out, s);
    }
    centre_feed_warning(out.warnings, p);
    ground_warning(out.warnings, in.env, in.radius_cm, "radius_cm");
    packed_terms fill = parallel_dipole_matrix(array, k, yagi_rules.self_term, progress, 10);
    if (!fill.status.ok()) return ended(out, fill.status);
    // A reference into fill: what is added to z changes fill.z, so fill has to live until the
    // solve is done.
    std::vector<complex_d>& z = fill.z;
    environment_terms terms;
    if (has_environment(in.env)) {
        terms = wire_environment_terms(in.env, array.modes, radius_m, in.freq_ghz, k);
        if (!terms.status.ok()) return ended(out, terms.status);
        // Added before the range check and the dump, so that both see the matrix that is solved.
        add_terms(z, terms.all);
    }
    if (!matrix_in_float_range(z, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    if (in.keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(z, n);

    // The fed element is the second, with modes p + 1 to 2p: for p = 5 its centre mode is 3 and
    // gen is 8.
    const int gen = p + centre_mode(p, centre_rounding::half_even);
    std::vector<complex_d> v(at(n + 1));
    v[at(gen)] = {1, 0};
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));
    const complex_d ig = v[at(gen)];
    // With a 1 V source ig.re is the norm that efficiency and gains divide by, so zero, a negative
    // value or NaN must stop here.
    if (!(ig.re > 0)) return ended(out, unsolvable("the generator delivers no power"));
    const complex_d zin = complex_div({1, 0}, ig);
    if (in.env.lossy()) out.efficiency_percent = percent_left(dissipated(terms.metal, v), ig.re);
    const double height_m = in.env.ground ? in.env.height_cm / 100.0 : 0.0;
    broadside_gains gains = parallel_dipole_gains(array, v, k, ig.re, yagi_rules.broadside_rad, height_m);
    if (!gains.status.ok()) return ended(out, gains.status);
    if (!all_in_float_range({zin.re, zin.im, gains.forward_gain_db, gains.front_to_back_db, out.efficiency_percent}))
        return ended(out, unsolvable("the results are beyond the number range"));
    out.input_ohm = zin;
    out.forward_gain_db = gains.forward_gain_db;
    out.front_to_back_db = gains.front_to_back_db;
    out.elevation = std::move(gains.elevation);
    out.radiator = {array.modes, v, k, in.env.ground, height_m, ig.re};
    return out;
}

engine_status finite_array_status(const finite_array_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (!whole_in(in.dipoles, 1, max_array_dipoles)) return refuse("dipoles", "must be a whole number from 1 to 12");
    if (auto s = positive_status("length_cm", in.length_cm, in.length_cm / 100.0); !s.ok()) return s;
    if (auto s = positive_status("radius_cm", in.radius_cm, in.radius_cm / 100.0); !s.ok()) return s;
    // The product is reached just when modes has passed as a whole number. With 12 dipoles at most
    // 3 modes are left for each.
    if (!whole_in(in.modes, 1, max_array_modes) || in.dipoles * in.modes > max_array_modes)
        return refuse("modes", "must be a whole number, at most 36 over all dipoles");
    // One length and one mode count serve the whole array, so a single test covers it.
    if (auto s = mode_sine_status(in.freq_ghz, in.length_cm, in.modes); !s.ok()) return s;
    if (!std::isfinite(in.generator_ohm)) return refuse("generator_ohm", "must be finite");
    return wire_environment_status(in.env, in.radius_cm);
}

std::string array_dipole_input(int i, const char* what) { return "dipole" + std::to_string(i) + "_" + what; }

engine_status array_dipole_status(int i, const array_dipole& d) {
    if (!std::isfinite(d.x_cm)) return refuse(array_dipole_input(i, "x_cm"), "must be finite");
    if (!std::isfinite(d.y_cm)) return refuse(array_dipole_input(i, "y_cm"), "must be finite");
    // A feed of 0 V is finite and passes: the dipole is then driven by coupling alone, with the
    // generator's resistance still in its feed.
    if (!std::isfinite(d.feed_v.re)) return refuse(array_dipole_input(i, "feed_re_v"), "must be finite");
    if (!std::isfinite(d.feed_v.im)) return refuse(array_dipole_input(i, "feed_im_v"), "must be finite");
    return computed();
}

// Works like the Yagi's solver but fills the matrix itself, since dipoles may also be shifted
// along their axis, and drives each one with its own voltage behind generator_ohm. The result
// keeps modes, currents and positions, from which finite_array_patterns and finite_array_elevation
// work later without another solve.
finite_array_solution solve_finite_array(const finite_array_input& in, const progress_fn& progress) {
    finite_array_solution out;
    out.status = finite_array_status(in);
    if (!out.status.ok()) return out;
    const int nd = in.dipoles;
    // Slot 0 of the table is unused, hence nd + 1 entries.
    if (in.table.size() < at(nd + 1)) return ended(out, refuse(array_dipole_input(nd, "x_cm"), "one entry per dipole"));
    for (int i = 1; i <= nd; ++i) {
        out.status = array_dipole_status(i, in.table[at(i)]);
        if (!out.status.ok()) return out;
    }
    const int p = in.modes;
    const int n = nd * p;
    const double k = wave_number_rad_per_m(in.freq_ghz);
    const double length_m = in.length_cm / 100.0;
    const double a_m = in.radius_cm / 100.0;
    const double d = length_m / (p + 1);
    straight_wire_warnings(out.warnings, k, d, a_m, short_segment(k, d), {"radius_cm"}, {"length_cm"},
                           wire_limits().radius_mode);
    centre_feed_warning(out.warnings, p);
    // Side by side (their extents along the axis overlapping): refused when they touch.
    for (int i = 2; i <= nd; ++i)
        for (int j = 1; j < i; ++j) {
            const double dx = std::fabs(in.table[at(i)].x_cm - in.table[at(j)].x_cm) / 100.0;
            const double dy = std::fabs(in.table[at(i)].y_cm - in.table[at(j)].y_cm) / 100.0;
            // x runs along the wires. Centres a full length or more apart leave no stretch side by
            // side, so dipoles in one line pass even with dy = 0.
            if (dx >= length_m) continue;
            if (auto s = spacing_check(out.warnings, dy, a_m, array_dipole_input(i, "y_cm")); !s.ok())
                return ended(out, s);
        }
    ground_warning(out.warnings, in.env, in.radius_cm, "radius_cm");
    const double cos_kd = std::cos(k * d);
    const double sin_kd = std::sin(k * d);
    std::vector<double> mx(at(n + 1)), my(at(n + 1));
    for (int i = 1; i <= nd; ++i)
        for (int t = 1; t <= p; ++t) {
            // Modes are numbered dipole by dipole: with p = 3 the first mode of dipole 2 is g = 4.
            // The wire numbers and the feed indices below follow the same rule and must change
            // with it.
            const int g = (i - 1) * p + t;
            mx[at(g)] = in.table[at(i)].x_cm / 100.0 - length_m / 2 + t * d;
            my[at(g)] = in.table[at(i)].y_cm / 100.0;
        }

    std::vector<complex_d> z(at(packed_size(n)));
    for (int g = 1; g <= n; ++g) {
        const double xg = mx[at(g)], yg = my[at(g)];
        for (int h = g; h <= n; ++h) {
            const double xh = mx[at(h)], yh = my[at(h)];
            const double s = xg - xh;
            double y = std::fabs(yg - yh);
            // Modes of one wire have y = 0. Taking the radius as their distance puts the field
            // point on the wire's surface and keeps the kernel away from its singularity on the
            // axis.
            if (y < a_m) {
                // Two distinct modes on top of each other make the system singular.
                if (h != g && std::fabs(s) < 0.001 * d)
                    return ended(out, unsolvable("two modes lie on top of each other"));
                y = a_m;
            }
            // The spacing across the wires decides: at a full dipole length or more the mutual
            // impedance is integrated, below that the closed form is used. Modes of one thin wire,
            // at y = a, take the closed form.
            const mutual_impedance e =
                y >= length_m ? integrated_mutual_impedance(k, xg, d, xh, d, y, cos_kd, sin_kd, cos_kd, sin_kd)
                              : closed_form_mutual_impedance(d, s, y, k, cos_kd, sin_kd);
            if (!e.status.ok()) return ended(out, as_unsolvable(e.status));
            z[at(packed_index(g, h, n))] = e.z;
        }
        report(progress, tenths(g, n));
    }
    std::vector<wire_mode> modes(at(n + 1));
    // Whole-number division gives the dipole back: g = 4 with p = 3 is wire 2. conductor_terms
    // needs this number to keep the last mode of one dipole from overlapping the first of the
    // next.
    for (int g = 1; g <= n; ++g)
        modes[at(g)] = {mx[at(g)], my[at(g)], d, (g - 1) / p + 1};
    environment_terms terms;
    if (has_environment(in.env)) {
        terms = wire_environment_terms(in.env, modes, std::vector<double>(at(nd + 1), a_m), in.freq_ghz, k);
        if (!terms.status.ok()) return ended(out, terms.status);
        add_terms(z, terms.all);
    }
    std::vector<int> feed(at(nd + 1));
    for (int i = 1; i <= nd; ++i) {
        feed[at(i)] = (i - 1) * p + centre_mode(p, centre_rounding::half_even);
        // The generator's resistance is in series with the feed, so it joins the diagonal term of
        // the feed mode. It goes in before the solve, so the currents allow for it, and is taken
        // out of the input impedance afterwards.
        z[at(packed_index(feed[at(i)], feed[at(i)], n))].re += in.generator_ohm;
    }
    if (!matrix_in_float_range(z, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    if (in.keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(z, n);

    std::vector<complex_d> v(at(n + 1));
    for (int i = 1; i <= nd; ++i)
        v[at(feed[at(i)])] = widen(in.table[at(i)].feed_v);
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return ended(out, as_unsolvable(out.status));
    out.input_ohm.assign(at(nd + 1), {});
    out.feed_currents.assign(at(nd + 1), {});
    for (int i = 1; i <= nd; ++i) {
        const complex_d c = v[at(feed[at(i)])];
        // Tested before the division by c that follows.
        if (c.re == 0 && c.im == 0) return ended(out, unsolvable("a dipole carries no feed current"));
        complex_d zin = complex_div(widen(in.table[at(i)].feed_v), c);
        zin.re -= in.generator_ohm;
        if (!all_in_float_range({zin.re, zin.im}))
            return ended(out, unsolvable("an input impedance is beyond the number range"));
        out.input_ohm[at(i)] = zin;
        out.feed_currents[at(i)] = c;
        // Twice the power that enters the dipoles, without what the generators' resistances take.
        // One dipole's share can be negative when its neighbours feed it; the sum is what gain and
        // efficiency are measured against.
        out.power_norm += zin.re * (c.re * c.re + c.im * c.im);
    }
    if (in.env.lossy()) {
        // Keeps percent_left from dividing by zero or by a negative power. Without loss the power
        // is not tested here.
        if (!(out.power_norm > 0)) return ended(out, unsolvable("the dipoles take no power"));
        out.efficiency_percent = percent_left(dissipated(terms.metal, v), out.power_norm);
        if (!all_in_float_range({out.efficiency_percent})) return ended(out, unsolvable("the efficiency has no value"));
    }
    out.modes = modes;
    // Set just over ground: the pattern and elevation functions take a positive height as the sign
    // that there is an image.
    if (in.env.ground) out.height_m = in.env.height_cm / 100.0;
    out.currents = v;
    out.mode_x_m = mx;
    out.mode_y_m = my;
    out.k = k;
    out.segment_m = d;
    return out;
}

array_patterns finite_array_patterns(const finite_array_solution& s, const progress_fn& progress) {
    array_patterns out;
    const int points = array_pattern_points;
    // Filled to full length with the -60 dB floor first, so a refusal further down still leaves
    // arrays of the expected size.
    out.angles_deg.assign(at(points + 1), 0);
    out.e_db.assign(at(points + 1), -60);
    out.h_db.assign(at(points + 1), -60);
    // Angles count from broadside: entry 1 is -90 degrees and entry 91 is 0.
    for (int j = 1; j <= points; ++j)
        out.angles_deg[at(j)] = static_cast<float>(j - 91);
    if (!s.status.ok() || s.currents.size() < 2 || s.mode_x_m.size() != s.currents.size() ||
        s.mode_y_m.size() != s.currents.size())
        return ended(out, refuse("solution", "must be a computed array solution"));

    const int n = static_cast<int>(s.currents.size()) - 1;
    const double k = s.k;
    std::vector<double> e_field(at(points + 1)), h_field(at(points + 1));
    double peak = 0;
    // In the H plane the direction stays square to the wires, so one factor serves the whole cut.
    // In the E plane the angle from the axis is t plus a quarter turn, and the factor is worked
    // out again at each step.
    const pattern_factor fh = pws_mode_pattern(k, s.segment_m, konst::half_pi_5);
    if (!fh.status.ok()) return ended(out, as_unsolvable(fh.status));
    for (int j = 1; j <= points; ++j) {
        const double t = (j - 91) * konst::deg_to_rad;
        const double u = std::sin(t);
        complex_d se, sh;
        for (int m = 1; m <= n; ++m) {
            // The E plane holds the wires, so position along them sets the phase there; in the H
            // plane it is the position across them.
            const double pe = k * s.mode_x_m[at(m)] * u;
            const double ph = k * s.mode_y_m[at(m)] * u;
            se = complex_add(se, complex_mul(s.currents[at(m)], {std::cos(pe), std::sin(pe)}));
            sh = complex_add(sh, complex_mul(s.currents[at(m)], {std::cos(ph), std::sin(ph)}));
        }
        const pattern_factor fe = pws_mode_pattern(k, s.segment_m, t + konst::half_pi_5);
        if (!fe.status.ok()) return ended(out, as_unsolvable(fe.status));
        complex_scale(fe.value, se);
        complex_scale(fh.value, sh);
        // The image factor is 2 at broadside for a height of a quarter wavelength and falls to 0
        // toward -90 and 90 degrees. It depends on t alone, so both planes get the same one.
        if (s.height_m > 0) {
            // The image's reversed current, below the array's plane.
            const double image = 2 * std::fabs(std::sin(k * s.height_m * std::cos(t)));
            complex_scale(image, se);
            complex_scale(image, sh);
        }
        e_field[at(j)] = complex_abs(se);
        h_field[at(j)] = complex_abs(sh);
        if (e_field[at(j)] > peak) peak = e_field[at(j)];
        if (h_field[at(j)] > peak) peak = h_field[at(j)];
        report(progress, tenths(j, points));
    }
    if (!(peak > 0) || !std::isfinite(peak)) return ended(out, unsolvable("nothing is radiated"));
    // One normalisation for both planes: the stronger one peaks at 0 dB.
    for (int j = 1; j <= points; ++j) {
        const double re = e_field[at(j)] / peak;
        const double rh = h_field[at(j)] / peak;
        // These are field ratios, so the decibels are doubled: 0.5 gives about -6 dB, and 0.001 is
        // the -60 dB floor, below which the logarithm is not taken.
        out.e_db[at(j)] = re > 0.001 ? static_cast<float>(2 * kernel_db(re)) : -60.0f;
        out.h_db[at(j)] = rh > 0.001 ? static_cast<float>(2 * kernel_db(rh)) : -60.0f;
    }
    return out;
}

elevation_result finite_array_elevation(const finite_array_solution& s) {
    elevation_result out;
    if (!s.status.ok() || !(s.height_m > 0) || s.modes.size() != s.currents.size())
        return ended(out, refuse("solution", "must be a computed array solution over ground"));
    // The strongest direction on a one-degree grid of the upper half space names the cut's azimuth.
    const double degree = konst::two_pi_exact / 360;
    double best = -1, phi = 0;
    for (int az = 0; az < 360; ++az)
        for (int el = 0; el <= 90; ++el) {
            const double g = gain_toward(s.modes, s.currents, s.k, s.height_m, s.power_norm, az * degree, el * degree);
            // best starts below zero, so a gain of 0 is still accepted at first. The strict
            // comparison keeps the first of equal directions, the one at the lowest azimuth, so a
            // symmetric array does not jump between its equal lobes unless rounding separates
            // them.
            if (g > best) {
                best = g;
                phi = az * degree;
            }
        }
    // The norm is not tested in this function: elevation_cut refuses one that is not positive and
    // finite, and searches the chosen azimuth again on its finer grid.
    return elevation_cut(s.modes, s.currents, s.k, s.height_m, s.power_norm, phi);
}

}  // namespace miran::wire
