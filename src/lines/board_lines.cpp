/*
 * Computes the impedance and effective permittivity of printed-board lines from closed formulas,
 * and separately describes line geometries as conductors and dielectric layers. Each closed form
 * checks its inputs first, returns a refusal naming the offending input, and ends in finite_line,
 * which turns a result out of range into a refusal too. Lengths enter these formulas as ratios, so
 * the dimensions of one call must share a unit. The coupled forms build on the single-line ones: a
 * pair is a lone line plus what the gap adds. The section builders do no checking, so their
 * callers must pass sensible dimensions. No state is kept between calls.
 */
#include "lines/board_lines.h"

#include <cmath>
#include <limits>
#include <utility>

#include "lines/line_calculators.h"

namespace miran::lines {

using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
namespace {

constexpr double pi = M_PI;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double c0 = 299792458.0;
constexpr double eps0 = 8.8541878128e-12;
constexpr double eta0 = 1 / (eps0 * c0);  // 376.73 ohm
constexpr double mu0 = 1.25663706212e-6;

// NaN and infinity fail as well as zero and negatives, so a later division or logarithm does not
// start from them.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// Gives a result of any line type that carries the refusal, its numbers left at their defaults.
template <class Result>
Result refused(engine_status s) {
    Result r;
    r.status = std::move(s);
    return r;
}

// height_name lets a stripline blame spacing_cm where a microstrip blames height_cm. The floor of
// 1 on eps_r also matters to hj_eps_eff, which raises eps_r - 0.9 to a fractional power. Forms
// without a gap pass 1 for it.
engine_status check_common(double eps_r, const char* height_name, double height, double width, double gap) {
    if (!(std::isfinite(eps_r) && eps_r >= 1)) return refuse("eps_r", "must be 1 or more");
    if (!positive(height)) return refuse(height_name, "must be positive");
    if (!positive(width)) return refuse("width_cm", "must be positive");
    if (!positive(gap)) return refuse("gap_cm", "must be positive");
    return computed();
}

// The limit is strict because the formulas degenerate at it: coupled_stripline divides by 1 - t /
// b. Call it after check_common, which has shown the limit itself to be positive.
engine_status check_thickness(double thickness, double limit, const char* limit_name) {
    if (!(std::isfinite(thickness) && thickness >= 0)) return refuse("thickness_cm", "must be 0 or more");
    if (!(thickness < limit)) return refuse("thickness_cm", std::string("must be less than ") + limit_name);
    return computed();
}

// sinh(a) / sinh(b) for 0 < a < b without overflow.
double sinh_ratio(double a, double b) { return std::exp(a - b) * (-std::expm1(-2 * a)) / (-std::expm1(-2 * b)); }

// K(k)/K(k') of k = a / b for 0 < a < b, with k' from b^2 - a^2 so that it keeps its digits.
double ratio_of(double a, double b) { return elliptic_ratio(a / b, std::sqrt((b - a) * (b + a)) / b); }

// Arithmetic-geometric mean, from which elliptic_ratio gets its integrals. The gap between a and b
// shrinks quadratically, so a few rounds usually do. With b = 0 the means never meet: a halves
// each round, and the count of 64 ends the loop at 2^-64 instead of letting it run on towards
// zero.
double agm(double a, double b) {
    for (int i = 0; i < 64 && std::abs(a - b) > 1e-15 * a; ++i) {
        // The mean waits in m because the square root below still needs the old a.
        const double m = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = m;
    }
    return a;
}

// Hammerstad and Jensen's air impedance and effective permittivity of a microstrip of u = w/h.
double hj_z_air(double u) {
    const double f = 6 + (2 * pi - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
    return eta0 / (2 * pi) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
}
// At eps_r = 1 the second term vanishes and the result is exactly 1, which coupled_microstrip
// relies on for its air-filled line.
double hj_eps_eff(double eps_r, double u) {
    const double a = 1 + std::log((std::pow(u, 4) + std::pow(u / 52, 2)) / (std::pow(u, 4) + 0.432)) / 49 +
                     std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double b = 0.564 * std::pow((eps_r - 0.9) / (eps_r + 3), 0.053);
    return (eps_r + 1) / 2 + (eps_r - 1) / 2 * std::pow(1 + 10 / u, -a * b);
}

// The width a thick strip acts with (its edges' extra fringing).
double effective_width(double height, double width, double thickness) {
    // Zero thickness must leave here, since both logarithm arguments divide by it.
    if (thickness <= 0) return width;
    // The two arguments agree at w/h = 1/(2 pi), both being 2h/t, so the width does not jump
    // there. For h = 0.16, w = 0.3, t = 0.0035 the ratio is 1.875, the argument 91.4, and the
    // strip acts about 0.3077 wide.
    const double arg = width / height >= 1 / (2 * pi) ? 2 * height / thickness : 4 * pi * width / thickness;
    return width + 1.25 * thickness / pi * (1 + std::log(arg));
}

// The last step of each closed form. NaN, infinity, zero and negatives from extreme proportions
// all end as a refusal on `input`; the numbers stay in the result, so read the status first.
board_line finite_line(board_line l, const char* input) {
    if (!(positive(l.z0_ohm) && positive(l.eps_eff))) l.status = refuse(input, "beyond what the closed form holds");
    return l;
}
coupled_line finite_line(coupled_line l, const char* input) {
    if (!(positive(l.z_even_ohm) && positive(l.z_odd_ohm) && positive(l.eps_eff_even) && positive(l.eps_eff_odd)))
        l.status = refuse(input, "beyond what the closed form holds");
    return l;
}

}  // namespace

// K(k)/K(k') needs no integral: K(k) is pi / (2 agm(1, k')), so the quotient turns into agm(1, k)
// / agm(1, k'). The caller supplies k' because 1 - k^2 loses digits when k is near 1. Swapping the
// arguments gives the reciprocal, and equal ones give 1.
double elliptic_ratio(double k, double k_prime) { return agm(1, k) / agm(1, k_prime); }

board_line coplanar_waveguide(double eps_r, double h, double w, double s, double t, bool grounded) {
    if (auto st = check_common(eps_r, "height_cm", h, w, s); !st.ok()) return refused<board_line>(st);
    if (auto st = check_thickness(t, s, "the gap"); !st.ok()) return refused<board_line>(st);
    board_line l;
    const double r0 = ratio_of(w, w + 2 * s);  // K(k0)/K(k0')
    const double a = pi * w / (4 * h), b = pi * (w + 2 * s) / (4 * h);
    double r3 = 0;  // K(k3)/K(k3') of the ground plane's share
    if (grounded) {
        const double k3 = std::tanh(a) / std::tanh(b);
        // tanh rounds to 1 for a strip very wide against the substrate, making k3 exactly 1 and
        // the true ratio unbounded; inf records that.
        r3 = k3 < 1 ? elliptic_ratio(k3, std::sqrt((1 - k3) * (1 + k3))) : inf;
        const double q = r3 / r0;
        // An infinite q would give inf / inf, so its limit eps_r is taken instead. The impedance
        // then comes out 0 and finite_line refuses it.
        l.eps_eff = std::isfinite(q) ? (1 + eps_r * q) / (1 + q) : eps_r;
    } else {
        // Both sinh values would overflow on a thin substrate, hence the ratio form. On a very
        // thick one k1 approaches w / (w + 2s), r1 / r0 approaches 1, and eps_eff approaches
        // (eps_r + 1) / 2, so 2.5 for eps_r = 4.
        const double k1 = sinh_ratio(a, b);
        const double r1 = elliptic_ratio(k1, std::sqrt((1 - k1) * (1 + k1)));
        l.eps_eff = 1 + (eps_r - 1) / 2 * r1 / r0;
    }
    double re = r0;  // of the strip as it acts
    if (t > 0) {
        // Thick strips: a wider strip in narrower gaps, and more of the field in the air.
        const double d = 1.25 * t / pi * (1 + std::log(4 * pi * w / t));
        // Each gap shrinks to s - d, so d must stay below s or ratio_of would get its arguments
        // out of order. With w = 0.3, s = 0.05, t = 0.0035, d is about 0.011, leaving a strip of
        // 0.311 and gaps of 0.039.
        if (!(d < s)) return refused<board_line>(refuse("thickness_cm", "too thick for the gap"));
        re = ratio_of(w + d, w + 2 * s - d);
        // Uses r0 of the thin strip, not re. The share taken off eps_eff - 1 is below 1, so
        // eps_eff cannot fall under 1.
        l.eps_eff -= 0.7 * (l.eps_eff - 1) * (t / s) / (r0 + 0.7 * t / s);
    }
    // Z0 sqrt(eps_eff): the air line's impedance, half of it through the ground plane's path.
    const double z_air = grounded ? eta0 / 2 / (re + r3) : eta0 / 4 / re;
    l.z0_ohm = z_air / std::sqrt(l.eps_eff);
    return finite_line(l, "width_cm");
}

board_line hammerstad_jensen_microstrip(double eps_r, double h, double w) {
    if (auto st = check_common(eps_r, "height_cm", h, w, 1); !st.ok()) return refused<board_line>(st);
    board_line l;
    const double u = w / h;
    l.eps_eff = hj_eps_eff(eps_r, u);
    l.z0_ohm = hj_z_air(u) / std::sqrt(l.eps_eff);
    return finite_line(l, "width_cm");
}

// The permittivity uses the real width and its own thickness term, while the impedance uses the
// widened ue.
board_line thick_microstrip(double eps_r, double h, double w, double t) {
    if (auto st = check_common(eps_r, "height_cm", h, w, 1); !st.ok()) return refused<board_line>(st);
    if (auto st = check_thickness(t, h, "the substrate thickness"); !st.ok()) return refused<board_line>(st);
    board_line l;
    const double u = w / h, ue = effective_width(h, w, t) / h;
    l.eps_eff = (eps_r + 1) / 2 + (eps_r - 1) / (2 * std::sqrt(1 + 10 / u));
    if (t > 0) l.eps_eff -= (eps_r - 1) * (t / h) / (4.6 * std::sqrt(u));
    // Narrow and wide strips have separate fits that nearly meet: at ue = 1 in air they give about
    // 126.6 and 126.1 ohm.
    if (ue <= 1)
        l.z0_ohm = 60 * std::log(8 / ue + ue / 4) / std::sqrt(l.eps_eff);
    else
        l.z0_ohm = 120 * pi / (std::sqrt(l.eps_eff) * (ue + 1.393 + 0.667 * std::log(ue + 1.444)));
    return finite_line(l, "width_cm");
}

coupled_line coupled_microstrip(double eps_r, double h, double w, double s, double t) {
    if (auto st = check_common(eps_r, "height_cm", h, w, s); !st.ok()) return refused<coupled_line>(st);
    if (auto st = check_thickness(t, h, "the substrate thickness"); !st.ok()) return refused<coupled_line>(st);
    const double we = effective_width(h, w, t), u = we / h, g = s / h;
    // Thickness enters through the widened we alone; the gap ratio g keeps the real s. The same
    // strip is solved again in air because each mode needs its capacitance with and without the
    // dielectric.
    const board_line single = hammerstad_jensen_microstrip(eps_r, h, we);
    const board_line single_air = hammerstad_jensen_microstrip(1, h, we);
    if (!single.status.ok()) return refused<coupled_line>(single.status);
    // Even- and odd-mode capacitances: parallel plate, outer fringe, inner fringe (even) or gap
    // fields in air and dielectric (odd).
    auto capacitances = [&](double er, const board_line& m, double& ce, double& co) {
        const double cp = eps0 * er * u;
        // sqrt(eps_eff) / (c0 Z0) is the lone line's whole capacitance per metre. Taking off the
        // plate part and halving leaves the fringe of one edge.
        const double cf = std::sqrt(m.eps_eff) / (2 * c0 * m.z0_ohm) - cp / 2;
        const double a = std::exp(-0.1 * std::exp(2.33 - 2.53 * u));
        const double cf_inner = cf * std::sqrt(er / m.eps_eff) / (1 + a / g * std::tanh(8 * g));
        const double k = g / (g + 2 * u);
        const double cga = eps0 / elliptic_ratio(k, std::sqrt((1 - k) * (1 + k)));
        const double cgd = eps0 * er / pi * std::log(1 / std::tanh(pi * g / 4)) +
                           0.65 * cf * (0.02 * std::sqrt(er) / g + 1 - 1 / (er * er));
        ce = cp + cf + cf_inner;
        co = cp + cf + cga + cgd;
    };
    double ce = 0, co = 0, ce_air = 0, co_air = 0;
    capacitances(eps_r, single, ce, co);
    capacitances(1, single_air, ce_air, co_air);
    coupled_line l;
    // With C and C_air known, a mode's impedance is 1 / (c0 sqrt(C C_air)) and its eps_eff is C /
    // C_air, so no inductance has to be found.
    l.z_even_ohm = 1 / (c0 * std::sqrt(ce * ce_air));
    l.z_odd_ohm = 1 / (c0 * std::sqrt(co * co_air));
    l.eps_eff_even = ce / ce_air;
    l.eps_eff_odd = co / co_air;
    return finite_line(l, "width_cm");
}

coupled_line coupled_stripline(double eps_r, double b, double w, double s, double t) {
    if (auto st = check_common(eps_r, "spacing_cm", b, w, s); !st.ok()) return refused<coupled_line>(st);
    if (auto st = check_thickness(t, b, "the ground plane spacing"); !st.ok()) return refused<coupled_line>(st);
    const double a = pi * w / (2 * b), c = pi * (w + s) / (2 * b);
    // Exact for strips of no thickness: k_e = tanh(a) tanh(c), k_o = tanh(a) / tanh(c).
    const double ke = std::tanh(a) * std::tanh(c), ko = std::tanh(a) / std::tanh(c);
    const double z_factor = eta0 / 4 / std::sqrt(eps_r);
    const double ke_p = std::sqrt((1 - ke) * (1 + ke)), ko_p = std::sqrt((1 - ko) * (1 + ko));
    coupled_line l;
    // The complementary modulus comes first, giving K(k')/K(k): impedance falls as the strip
    // widens and k grows.
    l.z_even_ohm = z_factor * elliptic_ratio(ke_p, ke);
    l.z_odd_ohm = z_factor * elliptic_ratio(ko_p, ko);
    l.eps_eff_even = l.eps_eff_odd = eps_r;
    if (t > 0) {
        // A thick pair: the single thick strip's admittance, with the coupling scaled by the
        // fringing capacitance of the thickness over that of a thin strip.
        const double k0 = 1 / std::cosh(a);
        // What both modes tend to when the gap grows and tanh(c) reaches 1, so its difference from
        // either mode's admittance is pure coupling.
        const double z_thin = z_factor / elliptic_ratio(std::tanh(a), k0);
        const stripline thick = stripline_analysis(float(eps_r), float(b), float(w), float(t));
        if (!thick.status.ok()) return refused<coupled_line>(thick.status);
        const double x = t / b;
        const double cf = 2 * std::log((2 - x) / (1 - x)) - x * std::log(x * (2 - x) / ((1 - x) * (1 - x)));
        // Is 1 at zero thickness, so the correction fades into the thin result; t / b = 0.1 gives
        // about 1.18.
        const double scale = cf / (2 * std::log(2.0));
        const double y_thick = 1 / double(thick.z0_ohm), y_thin = 1 / z_thin;
        // Reads the thin even-mode value before replacing it. Should the scaled coupling exceed
        // y_thick, the impedance turns negative and finite_line refuses it.
        l.z_even_ohm = 1 / (y_thick - scale * (y_thin - 1 / l.z_even_ohm));
        l.z_odd_ohm = 1 / (y_thick + scale * (1 / l.z_odd_ohm - y_thin));
    }
    return finite_line(l, "width_cm");
}

// A loss multiplier from 1 for a smooth conductor towards 2 when the roughness far exceeds the
// skin depth; roughness equal to the skin depth gives about 1.6. Zero, negative or NaN roughness
// counts as smooth.
double roughness_factor(double rms_m, double freq_ghz, double sigma) {
    if (!(rms_m > 0)) return 1;
    const double skin = 1 / std::sqrt(pi * freq_ghz * 1e9 * mu0 * sigma);
    const double r = rms_m / skin;
    return 1 + 2 / pi * std::atan(1.4 * r * r);
}

double physical_length_m(double degrees, double freq_ghz, double eps_eff) {
    return degrees / 360 * (c0 / (freq_ghz * 1e9)) / std::sqrt(eps_eff);
}

namespace {
using shape = field_conductor::shape;
// (x0, y0) is the lower left corner and (x1, y1) the upper right. `input` holds the name of the
// parameter tied to this conductor.
field_conductor strip(double x0, double y0, double x1, double y1, int signal, std::string input) {
    field_conductor c;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1, c.signal = signal, c.input = std::move(input);
    return c;
}
field_layer everywhere(double eps_r) { return {-inf, inf, eps_r, "eps_r"}; }
}  // namespace

// The ground is at y = 0 and the strip, centred on x = 0, rests on the substrate's top at y = h,
// growing upwards with t.
cross_section microstrip_section(double eps_r, double h, double w, double t) {
    cross_section s;
    s.ground_below = 0;
    s.box_input = "height_cm";
    s.layers.push_back({0, h, eps_r, "eps_r"});
    s.conductors.push_back(strip(-w / 2, h, w / 2, h + t, 1, "width_cm"));
    return s;
}

cross_section stripline_section(double eps_r, double b, double w, double t) {
    cross_section s;
    s.ground_below = 0;
    s.ground_above = b;
    s.box_input = "spacing_cm";
    s.layers.push_back({0, b, eps_r, "eps_r"});
    // Centred between the planes: b = 0.2 and t = 0.02 put it from y = 0.09 to 0.11.
    s.conductors.push_back(strip(-w / 2, (b - t) / 2, w / 2, (b + t) / 2, 1, "thickness_cm"));
    return s;
}

cross_section coaxial_section(double eps_r, double a, double b) {
    cross_section s;
    s.layers.push_back(everywhere(eps_r));
    field_conductor inner;
    inner.kind = shape::disc, inner.radius = a, inner.signal = 1, inner.input = "inner_radius_cm";
    field_conductor outer;
    outer.kind = shape::outside_circle, outer.radius = b, outer.input = "outer_radius_cm";
    s.conductors = {inner, outer};
    return s;
}

// separation is measured between centres, so the wires' surfaces are separation - d apart.
cross_section two_wire_section(double eps_r, double d, double separation) {
    cross_section s;
    s.layers.push_back(everywhere(eps_r));
    for (int i : {1, 2}) {
        field_conductor w;
        w.kind = shape::disc, w.radius = d / 2, w.signal = i, w.input = "separation_cm";
        w.x0 = (i == 1 ? 0.5 : -0.5) * separation;
        s.conductors.push_back(w);
    }
    return s;
}

cross_section coplanar_section(double eps_r, double h, double w, double gap, double t, bool grounded) {
    cross_section s;
    if (grounded) s.ground_below = 0;
    s.box_input = "height_cm";
    s.layers.push_back({0, h, eps_r, "eps_r"});
    s.conductors.push_back(strip(-w / 2, h, w / 2, h + t, 1, "width_cm"));
    // The side planes run out to infinity and carry signal 0, unlike the strip's 1.
    s.conductors.push_back(strip(w / 2 + gap, h, inf, h + t, 0, "gap_cm"));
    s.conductors.push_back(strip(-inf, h, -w / 2 - gap, h + t, 0, "gap_cm"));
    return s;
}

cross_section coupled_microstrip_section(double eps_r, double h, double w, double gap, double t) {
    // Borrows the ground, layer and box input of the single line, then replaces its one centred
    // strip with a mirrored pair, signal 1 on the right. A gap of 0.1 and width of 0.3 put that
    // one from x = 0.05 to 0.35.
    cross_section s = microstrip_section(eps_r, h, w, t);
    s.conductors = {strip(gap / 2, h, gap / 2 + w, h + t, 1, "width_cm"),
                    strip(-gap / 2 - w, h, -gap / 2, h + t, 2, "gap_cm")};
    return s;
}

cross_section coupled_stripline_section(double eps_r, double b, double w, double gap, double t) {
    cross_section s = stripline_section(eps_r, b, w, t);
    s.conductors = {strip(gap / 2, (b - t) / 2, gap / 2 + w, (b + t) / 2, 1, "thickness_cm"),
                    strip(-gap / 2 - w, (b - t) / 2, -gap / 2, (b + t) / 2, 2, "gap_cm")};
    return s;
}

}  // namespace miran::lines
