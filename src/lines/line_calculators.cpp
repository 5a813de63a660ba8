/*
 * Computes impedance, strip width, mode cut-offs and losses of microstrip, stripline, coaxial,
 * two-wire and rectangular-waveguide lines from closed forms. A line calculator tests its inputs,
 * evaluates the formula, then tests the result, and reports failure through the status beside the
 * numbers. The loss functions for microstrip and stripline take the struct that an analysis or
 * design returned, while the coaxial, two-wire and waveguide ones take dimensions and rerun the
 * line calculator for its checks. All of them share make_loss_basis for the frequency and
 * conductor terms and finish for overflow. The envelope limits are constant data that the
 * calculators do not consult.
 */
#include "lines/line_calculators.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/constants.h"

namespace miran::lines {

using numeric::computed;
using numeric::engine_status;
using numeric::envelope_limit;
using numeric::refuse;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {
constexpr float pi = konst::pi_written_f;
constexpr float two_pi = konst::two_pi_written_f;
constexpr float four_pi = konst::four_pi_written_f;
constexpr float db_per_neper = konst::db_per_neper_f;

// NaN, infinity, zero and negative values all fail, so one call serves both to vet an input and to
// detect a result that overflowed or underflowed.
bool positive(float v) { return std::isfinite(v) && v > 0; }
// The lower bound of 1 keeps eps_r - 1 from going negative in the formulas below and their square
// roots real.
bool dielectric_constant(float eps_r) { return std::isfinite(eps_r) && eps_r >= 1; }

engine_status check_eps_r(float eps_r) {
    return dielectric_constant(eps_r) ? computed() : refuse("eps_r", "must be 1 or more");
}
engine_status must_be_positive(const char* input) { return refuse(input, "must be positive"); }

// Loss constants of a frequency and a conductor.
struct loss_basis {
    float omega_rad_per_s = 0;
    float surface_resistance_ohm = 0;  // Rs
    float wavelength_m = 0;            // lambda0; infinite below about 1E-39 GHz, where losses vanish
    engine_status status;
};

// Checks run in a fixed order, frequency, conductivity, loss tangent, and the first failure wins.
// The fields are only meaningful when status is ok; on an early return they are still 0.
loss_basis make_loss_basis(const loss_inputs& in) {
    loss_basis b;
    if (!(b.status = check_loss_frequency(in.freq_ghz)).ok()) return b;
    if (!(b.status = check_conductivity(in.conductivity_s_per_m)).ok()) return b;
    if (!(std::isfinite(in.tan_delta) && in.tan_delta >= 0)) {
        b.status = refuse("tan_delta", "must be 0 or more");
        return b;
    }
    const float f_hz = in.freq_ghz * 1e9f;
    b.omega_rad_per_s = two_pi * f_hz;
    // The product is formed in double and narrowed only after the root, so the intermediate values
    // do not overflow a float. Copper (5.8e7 S/m) at 1 GHz gives about 0.00825 ohm.
    b.surface_resistance_ohm =
        static_cast<float>(std::sqrt(double(pi) * double(f_hz) * konst::mu0_exact / double(in.conductivity_s_per_m)));
    // With c taken as 0.3 m per nanosecond, a frequency in GHz gives metres directly: 10 GHz gives
    // 0.03 m.
    b.wavelength_m = 0.3f / in.freq_ghz;
    if (!std::isfinite(b.omega_rad_per_s))
        b.status = refuse("freq_ghz", "too high for single precision");
    else if (!std::isfinite(b.surface_resistance_ohm))
        b.status = refuse("conductivity_s_per_m", "too small for this frequency");
    return b;
}

// Losses that single precision cannot hold are refused: the conductor loss under the line's
// smallest dimension, the dielectric loss and the sum under the loss tangent.
attenuation_db_per_m finish(attenuation_db_per_m a, const char* conductor_input) {
    // The conductor term has to be tested first: if it is infinite the sum is too, and the later
    // test would blame tan_delta for it. NaN fails these tests as well as infinity.
    if (!std::isfinite(a.conductor))
        a.status = refuse(conductor_input, "too small: the conductor loss overflows");
    else if (!std::isfinite(a.dielectric) || !std::isfinite(a.conductor + a.dielectric))
        a.status = refuse("tan_delta", "too large: the dielectric loss overflows");
    return a;
}

// A result with nothing in it but why.
template <class Result>
Result refused(engine_status s) {
    // The other fields keep their defaults, so a refused result carries zeros or an empty list
    // rather than half-computed values.
    Result r;
    r.status = std::move(s);
    return r;
}

// Runs from (eps_r + 1) / 2 for a very narrow strip up to eps_r for a very wide one, and is 1 when
// eps_r is 1. For eps_r = 4 and u = 10/3 the root is 2, giving 2.5 + 0.75 = 3.25.
float quasi_static_eps_eff(float eps_r, float u) { return (eps_r + 1) / 2 + (eps_r - 1) / (2 * std::sqrt(1 + 10 / u)); }

// Exponent of the finite-thickness width correction.
float thickness_exponent(float x) { return 2 / (1 + 2 * x / (3 * (1 - x))); }

// The factor 100 turns the spacing into centimetres, which the constant 15 expects. With eps_r = 1
// and both spacing and width 1 cm the result is about 8.4 GHz.
float stripline_cutoff_ghz(float eps_r, float spacing_m, float width_m) {
    return 15 / (spacing_m * 100 * std::sqrt(eps_r) * (width_m / spacing_m + konst::quarter_pi_written_f));
}

// Depends on the dielectric and the frequency only, not on the conductors' shape, so the coaxial
// and two-wire lines share it. The factor db_per_neper turns nepers into decibels.
float tem_dielectric_attenuation(float eps_r, float tan_delta, const loss_basis& loss) {
    return db_per_neper * loss.omega_rad_per_s * (eps_r * tan_delta) * konst::eta0_377_f * konst::eps0_lines_f /
           (2 * std::sqrt(eps_r));
}

// A TEM line's own inputs for its losses: the ones its impedance was computed from.
engine_status check_tem_losses(float eps_r, float z0_ohm) {
    // The delegate is called only to build its refusal; here it cannot come back as computed.
    if (!dielectric_constant(eps_r)) return check_eps_r(eps_r);
    if (!positive(z0_ohm)) return refuse("z0_ohm", "not a computed impedance");
    return computed();
}

float waveguide_k2(float eps_r, float freq_ghz) {
    // Free-space wave number in rad/m, from a frequency in GHz and the same 0.3 as the wavelength
    // above. The square can overflow to infinity, which waveguide_modes tests for.
    const float k0 = two_pi * freq_ghz / 0.3f;
    return k0 * k0 * eps_r;
}
}  // namespace

const std::vector<conductor>& conductor_table() {
    // Positions matter: named_conductivity reaches these rows by index, so an item added or moved
    // here must be added or moved in conductor_names too. The zero rows hold no usable
    // conductivity, and check_conductivity refuses a 0.
    static const std::vector<conductor> t = {{"   Select Conductor", 0}, {" Copper", 5.8e7f}, {" Gold", 4.1e7f},
                                             {" Silver", 6.2e7f},        {" Brass", 2.6e7f},  {" Aluminum", 3.8e7f},
                                             {" Other  (user entry)", 0}};
    return t;
}

const std::vector<std::string>& conductor_names() {
    // Without the title row, each name sits one place lower than its row in conductor_table.
    static const std::vector<std::string> names = {"copper", "gold", "silver", "brass", "aluminum", "other"};
    return names;
}

float named_conductivity(const std::string& name) {
    const std::vector<std::string>& names = conductor_names();
    // The + 1 skips the title row: "gold" is name 1 and row 2, 4.1e7 S/m. The match is exact and
    // case-sensitive, and "other" returns the same 0 as an unknown name, so the caller cannot tell
    // them apart by the result.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return conductor_table()[i + 1].conductivity_s_per_m;
    return 0;
}

engine_status check_loss_frequency(float freq_ghz) {
    return positive(freq_ghz) ? computed() : must_be_positive("freq_ghz");
}

engine_status check_conductivity(float conductivity_s_per_m) {
    return positive(conductivity_s_per_m) ? computed() : must_be_positive("conductivity_s_per_m");
}

namespace {

// A design's width against the range of the analysis formula it inverts: the same bound, named
// by the design's own inputs.
envelope_limit designed(const envelope_limit& analysis, std::string code, std::vector<std::string> inputs) {
    // A limit that is not an upper one is a lower one, so falling outside it means the width came
    // out too narrow. From microstrip_narrow this builds "designed w / h" with the same 0.05 and
    // the word "narrower".
    const bool narrow = !analysis.upper;
    return {std::move(code),
            "designed " + analysis.quantity,
            analysis.upper,
            analysis.limit,
            std::move(inputs),
            std::string("The width found is ") + (narrow ? "narrower" : "wider") +
                " than the analysis formula covers: the line would not have this impedance to the formula's "
                "accuracy.",
            analysis.source};
}

lines_envelope make_lines_envelope() {
    const std::string fit =
        "the closed forms' stated fit: within 1 % for 0.05 <= w/h <= 20 and eps_r <= 16 (I. J. Bahl and D. K. "
        "Trivedi, A designer's guide to microstrip line, Microwaves, 1977)";
    // The stripline's permittivity enters exactly (a TEM line), so only its shape is bounded.
    const std::string strip_fit =
        "H. A. Wheeler, Transmission-line properties of a strip line between parallel planes, IEEE Trans. MTT "
        "1978: within 0.5 % for w/(b - t) < 10; measured against the field solver (docs/validation.md)";
    // Initialisers are positional: code, quantity, whether the limit is an upper one, its value,
    // the inputs concerned, the message and the source. Entries whose quantity is already a ratio
    // to a critical frequency use the limit 1.
    lines_envelope e;
    e.microstrip_narrow = {"microstrip_narrow",
                           "w / h",
                           false,
                           0.05,
                           {"width_cm", "height_cm"},
                           "The strip is narrower than the closed form was fitted to.",
                           fit};
    e.microstrip_wide = {"microstrip_wide",
                         "w / h",
                         true,
                         20,
                         {"width_cm", "height_cm"},
                         "The strip is wider than the closed form was fitted to.",
                         fit};
    e.microstrip_eps_r = {"microstrip_eps_r",
                          "eps_r",
                          true,
                          16,
                          {"eps_r"},
                          "The substrate's permittivity lies above the closed form's fit.",
                          fit};
    // The designed entries are copies of analysis entries, so they must be built after the ones
    // they copy; a later change to the original would not reach them.
    e.designed_narrow = designed(e.microstrip_narrow, "designed_narrow", {"z0_ohm", "eps_r"});
    e.designed_wide = designed(e.microstrip_wide, "designed_wide", {"z0_ohm", "eps_r"});
    e.stripline_wide = {"stripline_wide",
                        "w / (b - t)",
                        true,
                        10,
                        {"width_cm", "spacing_cm", "thickness_cm"},
                        "The strip is wider than the closed form holds its stated accuracy for.",
                        strip_fit};
    e.stripline_thick = {"stripline_thick",
                         "t / b",
                         true,
                         0.2,
                         {"thickness_cm", "spacing_cm"},
                         "The strip is too thick against the ground plane spacing for the thickness correction.",
                         strip_fit + ": 0.51 % at t/b 0.2, 0.64 % at 0.25"};
    e.stripline_narrow = {"stripline_narrow",
                          "w / t",
                          false,
                          0.7,
                          {"width_cm", "thickness_cm"},
                          "The strip is narrower than it is thick: the thickness correction no longer holds.",
                          strip_fit + ": 0.48 % at w/t 0.7, 0.58 % at 0.6"};
    // The narrow design limit names thickness_cm because it bounds w / t, whereas the wide one
    // depends on the impedance and permittivity asked for.
    e.stripline_designed_wide = designed(e.stripline_wide, "designed_wide", {"z0_ohm", "eps_r"});
    e.stripline_designed_narrow = designed(e.stripline_narrow, "designed_narrow", {"z0_ohm", "thickness_cm"});
    // This limit is an absolute width in centimetres, not a ratio: 1E-4 cm is one micrometre. The
    // line structs hold metres, so a width has to be multiplied by 100 before it is compared.
    e.buildable_width = {"width_unbuildable",
                         "designed width, cm",
                         false,
                         1E-4,
                         {"z0_ohm", "height_cm"},
                         "The width found is below a micrometre: no etching or thin-film process makes such a line.",
                         "the finest lines of thin-film lithography, about a micrometre"};
    e.microstrip_surface_wave = {
        "microstrip_surface_wave",
        "frequency / surface-wave coupling frequency",
        true,
        1,
        {"freq_ghz", "height_cm", "eps_r"},
        "Above this frequency the strip couples to the substrate's lowest surface wave: the quasi-static line "
        "and its losses no longer describe it.",
        "c atan(eps_r) / (sqrt 2 pi h sqrt(eps_r - 1)) (Bahl and Trivedi, 1977)"};
    e.coaxial_te11 = {"coaxial_te11",
                      "frequency / TE11 cut-off",
                      true,
                      1,
                      {"freq_ghz", "inner_radius_cm", "outer_radius_cm"},
                      "Above the TE11 cut-off the coaxial line carries a second mode: the TEM impedance and losses "
                      "are not the whole story.",
                      "the TE11 cut-off the analysis prints (cutoff_ghz), c / (pi (a + b) / 2 sqrt(eps_r))"};
    // A lower limit, unlike the two frequency ratios before it: the guide works above its cut-off,
    // the other lines below theirs.
    e.waveguide_cutoff = {"waveguide_cutoff",
                          "frequency / TE10 cut-off",
                          false,
                          1,
                          {"freq_ghz", "width_cm"},
                          "Below the TE10 cut-off no mode propagates: the guide only attenuates.",
                          "the TE10 cut-off, c / (2 a sqrt(eps_r))"};
    return e;
}

}  // namespace

const lines_envelope& lines_limits() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const lines_envelope e = make_lines_envelope();
    return e;
}

double microstrip_surface_wave_ghz(float eps_r, float height_m) {
    // Written as negated comparisons so that NaN also takes this exit. An infinite frequency makes
    // the ratio to it 0, so the surface-wave limit is never exceeded.
    if (!(eps_r > 1) || !(height_m > 0)) return HUGE_VAL;
    const double er = eps_r;
    // Height in metres and 0.3 for c give GHz. For eps_r = 4 on a 1 mm substrate this is about
    // 51.7 GHz.
    return 0.3 * std::atan(er) / (std::sqrt(2.0) * M_PI * height_m * std::sqrt(er - 1));
}

// Works forward from the shape: w/h gives the effective permittivity, and both give the impedance.
// Bad inputs return an empty refused struct, but a range failure found at the end leaves the
// computed numbers in place, so status must be read before them.
microstrip_line microstrip_analysis(float eps_r, float height_m, float width_m) {
    microstrip_line l;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<microstrip_line>(st);
    if (!positive(height_m)) return refused<microstrip_line>(must_be_positive("height_cm"));
    if (!positive(width_m)) return refused<microstrip_line>(must_be_positive("width_cm"));
    l.width_m = width_m;
    l.u = width_m / height_m;
    l.eps_eff = quasi_static_eps_eff(eps_r, l.u);
    // The two forms meet at u = 1 without being identical: for eps_r = 1 the ln form gives 126.6
    // ohm there and the other about 126.1.
    if (l.u <= 1)
        l.z0_ohm = 60 * std::log(8 / l.u + l.u / 4) / std::sqrt(l.eps_eff);
    else
        l.z0_ohm = konst::eta0_120pi_f / (std::sqrt(l.eps_eff) * (l.u + 1.393f + 0.667f * std::log(l.u + 1.444f)));
    // A width over height that underflows to 0 or overflows still passes through the formulas, and
    // is caught only here by its effect on u and the impedance.
    if (!std::isfinite(l.eps_eff))
        l.status = refuse("eps_r", "too large for single precision");
    else if (!positive(l.u) || !positive(l.z0_ohm))
        l.status = refuse("width_cm", "w/h beyond single precision");
    return l;
}

// Inverts the analysis in closed form, without iterating: it finds w/h from the impedance, then
// the width and effective permittivity. The z0_ohm returned is the one asked for, not one
// recomputed from the width.
microstrip_line microstrip_design(float eps_r, float height_m, float z0_ohm) {
    microstrip_line l;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<microstrip_line>(st);
    if (!positive(height_m)) return refused<microstrip_line>(must_be_positive("height_cm"));
    if (!positive(z0_ohm)) return refused<microstrip_line>(must_be_positive("z0_ohm"));
    l.z0_ohm = z0_ohm;
    // For 50 ohm and eps_r = 4, a is about 1.47 and b about 5.92. The narrow form then gives w/h
    // of about 2.05, and so does the wide form, which is at least 2 and is therefore used.
    const float a = (z0_ohm / 60) * std::sqrt((eps_r + 1) / 2) + ((eps_r - 1) / (eps_r + 1)) * (0.23f + 0.11f / eps_r);
    const float b = konst::eta0_pi_design_f / (2 * z0_ohm * std::sqrt(eps_r));
    // The denominator turns negative once exp(2a) drops below 2, and for a very high impedance
    // exp(2a) overflows. Neither yields a positive u, so the check at the end refuses the result
    // if this form was chosen.
    const float u_a = 8 * std::exp(a) / (std::exp(2 * a) - 2);
    // The wide-strip form needs B > 1 (its logarithms); past that only the narrow form stands.
    if (b > 1) {
        const float u_b =
            konst::two_over_pi_written_f *
            (b - 1 - std::log(2 * b - 1) + ((eps_r - 1) / (2 * eps_r)) * (std::log(b - 1) + 0.39f - 0.61f / eps_r));
        l.u = u_b >= 2 ? u_b : u_a;
    } else {
        l.u = u_a;
    }
    // Taken from the u just found, so that the struct is consistent with itself when
    // microstrip_attenuation reads it.
    l.eps_eff = quasi_static_eps_eff(eps_r, l.u);
    l.width_m = l.u * height_m;
    if (!positive(l.u))
        l.status = refuse("z0_ohm", "beyond what the synthesis holds in single precision");
    else if (!std::isfinite(l.eps_eff))
        l.status = refuse("eps_r", "too large for single precision");
    else if (!positive(l.width_m * 100))
        // The width is shown in centimetres: it must be a number there too.
        l.status = refuse("height_cm", "the width is beyond single precision");
    return l;
}

// Adds the resistances of strip and ground plane, then divides by twice the impedance for the
// conductor loss. It reads u, width, eps_eff and impedance from the line, so eps_r must be the
// value that line was computed with; a mismatch within range is not detected.
attenuation_db_per_m microstrip_attenuation(const microstrip_line& line, float eps_r, const loss_inputs& loss) {
    if (!line.status.ok()) return refused<attenuation_db_per_m>(line.status);
    if (!dielectric_constant(eps_r)) return refused<attenuation_db_per_m>(check_eps_r(eps_r));
    // An untouched struct also reports ok, because the calculators leave status at its default on
    // success. These field tests are what stop a line that was never computed.
    if (!positive(line.u) || !positive(line.width_m))
        return refused<attenuation_db_per_m>(refuse("width_cm", "not a computed line"));
    if (!(std::isfinite(line.eps_eff) && line.eps_eff >= 1))
        return refused<attenuation_db_per_m>(refuse("eps_r", "not a computed line"));
    if (!positive(line.z0_ohm)) return refused<attenuation_db_per_m>(refuse("z0_ohm", "not a computed line"));
    const loss_basis basis = make_loss_basis(loss);
    if (!basis.status.ok()) return refused<attenuation_db_per_m>(basis.status);
    const float u = line.u;
    const float w = line.width_m;
    // The current-distribution fit peaks near u = 10.6 and goes negative past 27; beyond its
    // range (u > 10) it is held at its value there, as a wide strip's loss levels off.
    const float u_fit = std::fmin(u, 10.0f);
    // The factor is 1 for narrow strips, about 1.18 at u = 2, and 1.64 from u = 10 on. Only this
    // factor uses the held value; the resistances below use the true u.
    const float k = u <= 0.5f ? 1.0f : 0.94f + 0.132f * u_fit - 0.0062f * u_fit * u_fit;
    const float rs = basis.surface_resistance_ohm;
    const float r_strip = rs * k * (1 + std::log(konst::forty_pi_written_f * u) / pi) / (pi * w);
    const float r_ground = rs * u / ((u + 5.8f + 0.03f / u) * w);
    // The dielectric loss starts at 0 and stays there for eps_r = 1, where its formula would
    // divide 0 by 0.
    attenuation_db_per_m a;
    a.conductor = db_per_neper * (r_strip + r_ground) / (2 * line.z0_ohm);
    // With eps_r = 1 there is no dielectric to lose power in.
    if (eps_r > 1)
        a.dielectric = 27.3f * eps_r * (line.eps_eff - 1) * loss.tan_delta /
                       (std::sqrt(line.eps_eff) * (eps_r - 1) * basis.wavelength_m);
    return finish(a, "width_cm");
}

// Converts the thick strip into an equivalent zero-thickness width, then takes the impedance from
// that. With b = 1 cm, t = 0.1 cm, w = 0.9 cm and eps_r = 1, the width ratio 1 grows by about
// 0.139, p is about 2.24 and the impedance about 59.4 ohm.
stripline stripline_analysis(float eps_r, float spacing_m, float width_m, float thickness_m) {
    stripline s;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<stripline>(st);
    if (!positive(spacing_m)) return refused<stripline>(must_be_positive("spacing_cm"));
    if (!positive(width_m)) return refused<stripline>(must_be_positive("width_cm"));
    // The negated form refuses a NaN thickness too. Zero and negative values pass here and are
    // replaced below.
    if (!(thickness_m < spacing_m))
        return refused<stripline>(refuse("thickness_cm", "must be less than the ground plane spacing"));
    s.width_m = width_m;
    s.spacing_m = spacing_m;
    s.thickness_m = thickness_m <= 0 ? width_m / 1000 : thickness_m;
    const float t = s.thickness_m, b = spacing_m, w = width_m;
    // A strip of no thickness is computed as w/1000 thick: that, too, must fit in the spacing.
    if (!(t < b)) return refused<stripline>(refuse("width_cm", "over 1000 times the spacing"));
    s.x = t / b;
    const float x = s.x;
    float dw = 0;
    // The ratio t/b can underflow to 0 for an extremely thin strip. The logarithm would then have
    // no valid argument, so the correction is left at 0.
    if (x > 0) {
        const float m = thickness_exponent(x);
        const float d = std::pow(0.0796f * x / (w / b + 1.1f * x), m) + std::pow(x / (2 - x), 2.0f);
        dw = (x / (pi * (1 - x))) * (1 - 0.5f * std::log(d));
    }
    // Here the width is measured against b - t, the clear space left by the strip; wb further down
    // is the same width measured against b.
    const float wr = w / (b - t) + dw;
    s.p = 8 / (pi * wr);
    s.z0_ohm = 30 * std::log(1 + 0.5f * s.p * (s.p + std::sqrt(s.p * s.p + 6.27f))) / std::sqrt(eps_r);
    s.wb = (1 - x) * wr;
    s.cutoff_ghz = stripline_cutoff_ghz(eps_r, b, w);
    if (!positive(s.p) || !positive(s.wb) || !positive(s.z0_ohm) || !positive(s.cutoff_ghz))
        s.status = refuse("width_cm", "w/b beyond single precision");
    return s;
}

// Runs the analysis backwards: impedance to effective width, then the thickness correction is
// subtracted to leave the real width. For 59.45 ohm, b = 1 cm, t = 0.1 cm and eps_r = 1, wb is
// about 1.025, the correction 0.125 and the width 0.9 cm, matching the analysis example.
stripline stripline_design(float eps_r, float spacing_m, float thickness_m, float z0_ohm) {
    stripline s;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<stripline>(st);
    if (!positive(spacing_m)) return refused<stripline>(must_be_positive("spacing_cm"));
    if (!(thickness_m < spacing_m))
        return refused<stripline>(refuse("thickness_cm", "must be less than the ground plane spacing"));
    if (!positive(z0_ohm)) return refused<stripline>(must_be_positive("z0_ohm"));
    s.spacing_m = spacing_m;
    s.z0_ohm = z0_ohm;
    // The default differs from the analysis, which uses w/1000: here the width is not yet known,
    // so the spacing has to supply the scale.
    s.thickness_m = thickness_m <= 0 ? spacing_m / 1000 : thickness_m;
    const float b = spacing_m;
    s.x = s.thickness_m / b;
    const float x = s.x;
    const float m = thickness_exponent(x);
    // Grows exponentially with impedance. It overflows for a very high one and rounds to 1 for a
    // very low one, and both leave wb without a positive finite value.
    const float e = std::exp(std::sqrt(eps_r) * z0_ohm / 30);
    s.wb = 8 * (1 - x) * std::sqrt(e + 0.568f) / (pi * (e - 1));
    if (!positive(s.wb))
        return refused<stripline>(refuse("z0_ohm", "beyond what the synthesis holds in single precision"));
    float dw = 0;
    if (x > 0) {
        const float base = 0.0796f * x / (s.wb - 0.26f * x);
        // A strip too narrow for its thickness has no real correction (negative base).
        if (!(base > 0)) return refused<stripline>(unsolvable("no positive width: the strip is too thick"));
        // The correction is a fraction of b here, so it lacks the 1 - x divisor that the analysis
        // has, where it is a fraction of b - t.
        dw = (x / pi) * (1 - 0.5f * std::log(std::pow(x / (2 - x), 2.0f) + std::pow(base, m)));
    }
    // Equals the analysis's 8 / (pi * wr), since wb is (1 - x) times wr. The loss function can
    // therefore take a line from either calculator.
    s.p = 8 * (1 - x) / (pi * s.wb);
    s.width_m = (s.wb - dw) * b;
    // The inputs were valid one by one but have no solution together, hence unsolvable rather than
    // a refusal that blames one input.
    if (!(s.width_m > 0)) return refused<stripline>(unsolvable("no positive width: the strip is too thick"));
    s.cutoff_ghz = stripline_cutoff_ghz(eps_r, b, s.width_m);
    // The width is shown in centimetres: it must be a number there too.
    if (!positive(s.width_m * 100) || !positive(s.p) || !positive(s.cutoff_ghz))
        s.status = refuse("spacing_cm", "the width is beyond single precision");
    return s;
}

// Relies on p, wb, x and the impedance belonging to one computed line, because the conductor loss
// combines them all. Changing a single field of the struct by hand would give a loss for no real
// line.
attenuation_db_per_m stripline_attenuation(const stripline& line, float eps_r, const loss_inputs& loss) {
    if (!line.status.ok()) return refused<attenuation_db_per_m>(line.status);
    if (!dielectric_constant(eps_r)) return refused<attenuation_db_per_m>(check_eps_r(eps_r));
    if (!positive(line.spacing_m)) return refused<attenuation_db_per_m>(refuse("spacing_cm", "not a computed line"));
    if (!positive(line.p) || !positive(line.wb))
        return refused<attenuation_db_per_m>(refuse("width_cm", "not a computed line"));
    // ln(x / (2 - x)) needs a thickness that is a fraction of the spacing.
    if (!(line.x > 0 && line.x < 1))
        return refused<attenuation_db_per_m>(refuse("thickness_cm", "too thin against the spacing"));
    if (!positive(line.z0_ohm)) return refused<attenuation_db_per_m>(refuse("z0_ohm", "not a computed line"));
    const loss_basis basis = make_loss_basis(loss);
    if (!basis.status.ok()) return refused<attenuation_db_per_m>(basis.status);
    const float p = line.p, wb = line.wb, x = line.x, b = line.spacing_m, z0 = line.z0_ohm;
    const float s = std::sqrt(1 + 6.27f / (p * p));
    // The reciprocal of the exponential used in the design, recovered from the impedance.
    const float g = std::exp(-z0 * std::sqrt(eps_r) / 30);
    // Negative for any valid line: p * p * s * s is p * p + 6.27, so the subtracted term always
    // outweighs 3.135 / s. The minus sign in the conductor loss makes the result positive, and
    // dropping either sign would turn loss into gain.
    const float h = 30 * g * (3.135f / s - p * p * (s + 1)) / (b * wb * std::sqrt(eps_r));
    attenuation_db_per_m a;
    a.conductor = -0.0231f * basis.surface_resistance_ohm * std::sqrt(eps_r) * h *
                  (1 + 2 * wb / (1 - x) - (3 * x / (2 - x) + std::log(x / (2 - x))) / pi) / z0;
    a.dielectric = 27.3f * std::sqrt(eps_r) * loss.tan_delta / basis.wavelength_m;
    return finish(a, "spacing_cm");
}

two_conductor_line coaxial_line(float eps_r, float inner_radius_m, float outer_radius_m) {
    two_conductor_line c;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<two_conductor_line>(st);
    if (!positive(inner_radius_m)) return refused<two_conductor_line>(must_be_positive("inner_radius_cm"));
    if (!positive(outer_radius_m)) return refused<two_conductor_line>(must_be_positive("outer_radius_cm"));
    if (!(outer_radius_m > inner_radius_m))
        return refused<two_conductor_line>(refuse("outer_radius_cm", "must be above the inner radius"));
    // The impedance depends on the ratio of the radii alone: a ratio of 2.3 with eps_r = 1 gives
    // about 50 ohm. The outer radius being larger keeps the logarithm above 0.
    c.z0_ohm = 60 * std::log(outer_radius_m / inner_radius_m) / std::sqrt(eps_r);
    // The frequency whose wavelength in the dielectric equals pi times the sum of the radii. Radii
    // of 1 mm and 3 mm in air give about 23.9 GHz.
    c.cutoff_ghz = 0.3f / (std::sqrt(eps_r) * pi * (inner_radius_m + outer_radius_m));
    if (!positive(c.z0_ohm))
        c.status = refuse("outer_radius_cm", "b/a beyond single precision");
    else if (!positive(c.cutoff_ghz))
        c.status = refuse("outer_radius_cm", "beyond single precision");
    return c;
}

attenuation_db_per_m coaxial_attenuation(float eps_r, float inner_radius_m, float outer_radius_m, float z0_ohm,
                                         const loss_inputs& loss) {
    // Rerun for its checks on the radii; the loss itself uses the z0_ohm passed in, which must
    // belong to the same dimensions.
    const two_conductor_line line = coaxial_line(eps_r, inner_radius_m, outer_radius_m);
    if (!line.status.ok()) return refused<attenuation_db_per_m>(line.status);
    if (const engine_status s = check_tem_losses(eps_r, z0_ohm); !s.ok()) return refused<attenuation_db_per_m>(s);
    const loss_basis basis = make_loss_basis(loss);
    if (!basis.status.ok()) return refused<attenuation_db_per_m>(basis.status);
    attenuation_db_per_m a;
    // Current crowds onto the smaller conductor, so the inner radius dominates the sum. That is
    // why an overflow is reported against inner_radius_cm.
    a.conductor =
        db_per_neper * basis.surface_resistance_ohm * (1 / outer_radius_m + 1 / inner_radius_m) / (four_pi * z0_ohm);
    a.dielectric = tem_dielectric_attenuation(eps_r, loss.tan_delta, basis);
    return finish(a, "inner_radius_cm");
}

two_conductor_line two_wire_line(float eps_r, float diameter_m, float separation_m) {
    two_conductor_line c;
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<two_conductor_line>(st);
    if (!positive(diameter_m)) return refused<two_conductor_line>(must_be_positive("diameter_cm"));
    if (!positive(separation_m)) return refused<two_conductor_line>(must_be_positive("separation_cm"));
    if (!(separation_m > diameter_m))
        return refused<two_conductor_line>(refuse("separation_cm", "must be above the diameter"));
    const float x = separation_m / diameter_m;
    // The logarithm is the inverse hyperbolic cosine of x. For x = 1.25 the root is 0.75, the
    // logarithm is of 2, and eps_r = 1 gives about 83.2 ohm. The cut-off field is left at 0 for
    // this line.
    c.z0_ohm = 120 * std::log(x + std::sqrt(x * x - 1)) / std::sqrt(eps_r);
    if (!positive(c.z0_ohm)) c.status = refuse("separation_cm", "D/d beyond single precision");
    return c;
}

attenuation_db_per_m two_wire_attenuation(float eps_r, float diameter_m, float separation_m, float z0_ohm,
                                          const loss_inputs& loss) {
    const two_conductor_line line = two_wire_line(eps_r, diameter_m, separation_m);
    if (!line.status.ok()) return refused<attenuation_db_per_m>(line.status);
    if (const engine_status s = check_tem_losses(eps_r, z0_ohm); !s.ok()) return refused<attenuation_db_per_m>(s);
    const loss_basis basis = make_loss_basis(loss);
    if (!basis.status.ok()) return refused<attenuation_db_per_m>(basis.status);
    const float x = separation_m / diameter_m;
    attenuation_db_per_m a;
    // The factor x / sqrt(x * x - 1) is the extra loss from the wires being close: 1.67 at x =
    // 1.25, tending to 1 far apart. The separation check keeps x above 1 and the root away from 0.
    a.conductor = db_per_neper * basis.surface_resistance_ohm * x / (pi * diameter_m * std::sqrt(x * x - 1) * z0_ohm);
    a.dielectric = tem_dielectric_attenuation(eps_r, loss.tan_delta, basis);
    return finish(a, "diameter_cm");
}

waveguide_table waveguide_modes(float width_m, float height_m, float eps_r, float freq_ghz) {
    waveguide_table t;
    if (!positive(width_m)) return refused<waveguide_table>(must_be_positive("width_cm"));
    if (!positive(height_m)) return refused<waveguide_table>(must_be_positive("height_cm"));
    if (const engine_status st = check_eps_r(eps_r); !st.ok()) return refused<waveguide_table>(st);
    if (!positive(freq_ghz)) return refused<waveguide_table>(must_be_positive("freq_ghz"));
    const float k2 = waveguide_k2(eps_r, freq_ghz);
    if (!std::isfinite(k2)) return refused<waveguide_table>(refuse("freq_ghz", "too high for single precision"));
    // With n outside and m inside, the modes come out as (1,0), (2,0), (0,1), (1,1), (0,2).
    // Swapping the loops would change that order; it is by index, not by cut-off frequency.
    for (int n = 0; n <= 2; ++n)
        for (int m = 0; m <= 2; ++m) {
            if ((m == 0 && n == 0) || m + n > 2) continue;
            const float kx = float(m) * pi / width_m, ky = float(n) * pi / height_m;
            const float kc2 = kx * kx + ky * ky;
            waveguide_mode md;
            md.m = m;
            md.n = n;
            // For the (1,0) mode of an air-filled guide 3 cm wide this gives 5 GHz.
            md.cutoff_ghz = 0.3f * std::sqrt(kc2 / eps_r) / two_pi;
            md.propagates = k2 > kc2;
            // The root is taken only when its argument is positive; a mode that does not propagate
            // keeps beta at 0.
            if (md.propagates) md.beta_rad_per_m = std::sqrt(k2 - kc2);
            if (!std::isfinite(md.cutoff_ghz)) {
                // A finite kx * kx means the height term caused the overflow, otherwise the width
                // did. Modes already stored are dropped so that a refused table is empty.
                t.status = refuse(std::isfinite(kx * kx) ? "height_cm" : "width_cm", "too small for single precision");
                t.modes.clear();
                return t;
            }
            t.modes.push_back(md);
        }
    return t;
}

attenuation_db_per_m waveguide_te10_attenuation(float width_m, float height_m, float eps_r, const loss_inputs& loss) {
    // Called for its input checks; the rows are not used, and the TE10 cut-off is worked out again
    // below.
    const waveguide_table table = waveguide_modes(width_m, height_m, eps_r, loss.freq_ghz);
    if (!table.status.ok()) return refused<attenuation_db_per_m>(table.status);
    const loss_basis basis = make_loss_basis(loss);
    if (!basis.status.ok()) return refused<attenuation_db_per_m>(basis.status);
    const float freq_ghz = loss.freq_ghz;
    const float kc = pi / width_m;
    const float fc = 0.3f * std::sqrt(kc * kc / eps_r) / two_pi;
    const float eta = konst::eta0_377_f / std::sqrt(eps_r);
    const float q = (fc / freq_ghz) * (fc / freq_ghz);
    // Must come before the root, which both losses divide by. For a cut-off of 5 GHz at 10 GHz, q
    // is 0.25 and the root about 0.866; towards cut-off the root tends to 0 and the losses climb
    // steeply.
    if (!(1 - q > 0)) return refused<attenuation_db_per_m>(unsolvable("at or below the TE10 cut-off"));
    const float root = std::sqrt(1 - q);
    attenuation_db_per_m a;
    a.dielectric =
        db_per_neper * basis.omega_rad_per_s * (eps_r * loss.tan_delta) * konst::eps0_lines_f * eta / (2 * root);
    // The 1 stands for the broad walls and the q term for the side walls, whose share shrinks as
    // frequency rises. A guide 3 cm by 1.5 cm at q = 0.25 has the factor 1.25.
    a.conductor =
        db_per_neper * basis.surface_resistance_ohm * (1 + (2 * height_m / width_m) * q) / (eta * height_m * root);
    return finish(a, "height_cm");
}

}  // namespace miran::lines
