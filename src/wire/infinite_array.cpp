/*
 * Computes the impedance seen by a dipole of an endless printed array when the beam is steered to
 * a given angle. infinite_array_at checks the inputs, converts centimetres and degrees to metres
 * and direction cosines, and calls infinite_array_impedance. That adds up 121 by 121 harmonics,
 * each the slab's response weighted by the squared transforms of the dipole current along and
 * across the strip. Both routes share check_geometry, which refuses values whose squares or scale
 * would leave the float range before any summing starts. A pole met on the way is flagged, and
 * becomes an unsolvable status after the loops. Nothing is kept between calls.
 */
#include "wire/infinite_array.h"

#include <cmath>
#include <vector>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
using numeric::round_half_even;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {
// A double, so harmonic_k forms the whole wave number in double precision and rounds to float once
// at the end.
constexpr double two_pi = konst::two_pi_k;

// Tests the squared magnitude, so parts near 1e-30, whose squares underflow in single precision,
// also count as zero.
bool zero_divisor(complex_f c) { return c.re * c.re + c.im * c.im == 0.0f; }

// Which argument of infinite_array_impedance leaves the domain, if any.
enum class geometry_fault { none, h, w, k0, er, d, u, v, a, b };

// The harmonic wave numbers of the outer and inner sums, as the sum forms them.
float harmonic_k(int m, float period_m, float k0_part) { return static_cast<float>(m * two_pi / period_m + k0_part); }

// Returns the first fault found, in argument order. The comparisons are written so that NaN fails
// them as well.
geometry_fault check_geometry(float h, float w, float k0, float er, float d, float u, float v, float a, float b) {
    if (!positive_finite(h)) return geometry_fault::h;
    if (!positive_finite(w)) return geometry_fault::w;
    // The square is tested too because the sum works with k0 squared, which overflows a float from
    // about 1.8e19.
    if (!positive_finite(k0) || !std::isfinite(k0 * k0)) return geometry_fault::k0;
    if (!std::isfinite(er) || !(er >= 1) || !std::isfinite(er * (k0 * k0)) ||
        !std::isfinite(k0 * std::sqrt((er + 1.0f) / 2.0f)))
        return geometry_fault::er;
    if (!positive_finite(d)) return geometry_fault::d;
    if (!std::isfinite(u) || std::fabs(u) > 1) return geometry_fault::u;
    if (!std::isfinite(v) || std::fabs(v) > 1) return geometry_fault::v;
    if (!positive_finite(a)) return geometry_fault::a;
    if (!positive_finite(b)) return geometry_fault::b;
    // Harmonic 60 with the scan term added in magnitude is the largest wave number of either sign,
    // so testing it covers the rest. A period of 0.015 m gives 60 * 2 pi / 0.015, about 25133
    // rad/m, before the scan term.
    const float kx = harmonic_k(floquet_harmonics, a, std::fabs(u) * k0);
    const float ky = harmonic_k(floquet_harmonics, b, std::fabs(v) * k0);
    if (!std::isfinite(kx * kx)) return geometry_fault::a;
    if (!std::isfinite(ky * ky) || !std::isfinite(kx * kx + ky * ky)) return geometry_fault::b;
    // The scale of the sum: a product that underflows would make it infinite.
    const float abk = a * b * k0;
    if (!(abk > 0) || !std::isfinite(static_cast<float>(377.0 / abk))) return geometry_fault::k0;
    return geometry_fault::none;
}
}  // namespace

// Takes the closed form except where kx is close to ke or -ke. There numerator and denominator
// both vanish and rounding would dominate the quotient.
float pws_transform(float h, float kx, float ke) {
    const float t = ke * h;
    // Multiplying by h squared makes the test independent of the unit of length. With ke * h = 1.5
    // and kx * h = 1.500001 the difference is about 3e-6, so the limit h is returned.
    if (std::fabs(kx * kx - ke * ke) * h * h >= 0.00001f)
        return 2.0f * ke * (std::cos(kx * h) - std::cos(t)) / ((ke * ke - kx * kx) * std::sin(t));
    return h;  // the limit at kx = ke
}

float strip_transform(float w, float ky) {
    const float x = ky * w / 2.0f;
    // Avoids 0 / 0 at ky = 0. Below 0.001 the quotient differs from 1 by less than x^2 / 6, about
    // 1.7e-7, which is close to float resolution.
    if (std::fabs(x) >= 0.001f) return std::sin(x) / x;
    return 1.0f;
}

// Chooses among three forms by beta_sq, the squared transverse wave number: complex while the wave
// propagates in the slab, real hyperbolic once it decays there, and a limit form for a thick slab.
// When pole is set, g is left at its default.
slab_green grounded_slab_green(float k0, float k0_sq, float er, float d, float kx, float ky) {
    slab_green out;
    const float beta_sq = kx * kx + ky * ky;
    // Wave number in the air above the slab. The negative imaginary root makes exp(-j k1 z) die
    // away with height instead of growing.
    complex_f k1;
    if (beta_sq > k0_sq)
        k1 = {0.0f, -std::sqrt(beta_sq - k0_sq)};
    else
        k1 = {std::sqrt(k0_sq - beta_sq), 0.0f};
    const float er_k0_sq = er * k0_sq;
    if (er_k0_sq >= beta_sq) {
        // Propagating in the substrate.
        const float k2 = std::sqrt(er_k0_sq - beta_sq);
        const float c = std::cos(k2 * d);
        const float s = std::sin(k2 * d);
        // The complex helpers change their argument in place, so a copy is scaled and k1 stays
        // intact for the later terms.
        complex_f j_k1_s = k1;
        complex_scale(s, j_k1_s);
        complex_times_j(j_k1_s);
        const complex_f te = complex_add({k2 * c, 0.0f}, j_k1_s);
        complex_f er_k1_c = k1;
        complex_scale(er * c, er_k1_c);
        const complex_f tm = complex_add(er_k1_c, {0.0f, k2 * s});
        // Must come before the divisions below, which use both values as divisors.
        if (zero_divisor(te) || zero_divisor(tm)) {
            out.pole = true;
            return out;
        }
        complex_f xn = k1;
        complex_scale((er_k0_sq - kx * kx) * c, xn);
        const complex_f x = complex_div(xn, te);
        const complex_f y = complex_div({0.0f, (k0_sq - kx * kx) * k2 * s}, te);
        complex_f sum = complex_add(x, y);
        complex_scale(s, sum);
        out.g = complex_div(sum, tm);
        return out;
    }
    // Evanescent in the substrate: the result is real.
    const float g2 = std::sqrt(beta_sq - er_k0_sq);
    // Since er is at least 1, beta_sq above er * k0_sq is also above k0_sq, so k1 is purely
    // imaginary here and g1 is positive.
    const float g1 = -k1.im;
    // From 9 on, sinh and cosh agree to about 3e-8 of their value, below float resolution. The
    // limit form also avoids 1 / e growing out of range.
    if (g2 * d < 9.0f) {
        const float e = std::exp(-g2 * d);
        const float ch = (1.0f / e + e) / 2.0f;
        // This is minus the hyperbolic sine. With that sign the two terms of te are both negative
        // or zero, and so are those of tm, so they cannot cancel.
        const float sh = (e - 1.0f / e) / 2.0f;
        const float te = -g2 * ch + g1 * sh;
        const float tm = -er * g1 * ch + g2 * sh;
        if (te == 0.0f || tm == 0.0f) {
            out.pole = true;
            return out;
        }
        const float t1 = -(er_k0_sq - kx * kx) * g1 * ch / te;
        const float t2 = (k0_sq - kx * kx) * g2 * sh / te;
        out.g = {sh * (t1 + t2) / tm, 0.0f};
        return out;
    }
    // Thick-substrate asymptote.
    if (g1 + g2 == 0.0f || er * g1 + g2 == 0.0f) {
        out.pole = true;
        return out;
    }
    // The hyperbolic form with sinh and cosh set equal: the exponentials cancel and the thickness
    // d drops out.
    out.g = {k0_sq / (g1 + g2) - kx * kx / (er * g1 + g2), 0.0f};
    return out;
}

scan_impedance infinite_array_impedance(float h, float w, float k0, float er, float d, float u, float v, float a,
                                        float b, const std::function<void(int)>& progress) {
    scan_impedance out;
    // Indexed by geometry_fault, so the order must match the enum; the empty entry stands for
    // none.
    const char* names[] = {"", "h", "w", "k0", "er", "d", "u", "v", "a", "b"};
    const geometry_fault fault = check_geometry(h, w, k0, er, d, u, v, a, b);
    if (fault != geometry_fault::none)
        return ended(out, refuse(names[static_cast<int>(fault)], "is outside the domain of the harmonic sum"));
    constexpr int n_max = floquet_harmonics;
    // Wave number of the dipole current, from the mean of the permittivities of air and slab: er =
    // 2.55 gives k0 times the root of 1.775.
    const float ke = k0 * std::sqrt((er + 1.0f) / 2.0f);
    const float kx0 = u * k0;
    const float ky0 = v * k0;
    const float k0_sq = k0 * k0;
    if (progress) progress(-1);
    // Index n + n_max holds harmonic n.
    float ky[2 * n_max + 1];
    float fy_sq[2 * n_max + 1];
    // These factors do not depend on m, so they are worked out once here and reused in each pass
    // of the outer loop.
    for (int n = -n_max; n <= n_max; ++n) {
        ky[n + n_max] = harmonic_k(n, b, ky0);
        const float fy = strip_transform(w, ky[n + n_max]);
        fy_sq[n + n_max] = fy * fy;
    }
    // In the plane phi = 0 (ky0 = 0) the inner sum is even in n: ky enters the
    // Green's function as ky^2 and the strip transform as sin(x) / x, so harmonic
    // -n repeats harmonic n exactly and each pair is evaluated once, doubled.
    const bool even_in_n = ky0 == 0;
    // The even case takes 61 inner terms in place of 121.
    const int n_first = even_in_n ? 0 : -n_max;
    complex_f z;
    for (int m = -n_max; m <= n_max; ++m) {
        const float kx = harmonic_k(m, a, kx0);
        const float f = pws_transform(h, kx, ke);
        const float f_sq = f * f;
        for (int n = n_first; n <= n_max; ++n) {
            const slab_green g = grounded_slab_green(k0, k0_sq, er, d, kx, ky[n + n_max]);
            // The loops run on after a pole, so progress still reaches its end; the flag is acted
            // on after the sum.
            if (g.pole) out.blind = true;
            complex_f term = g.g;
            complex_scale(f_sq * fy_sq[n + n_max], term);
            // Harmonic 0 has no partner and is counted once.
            if (even_in_n && n != 0) complex_scale(2.0f, term);
            z = complex_add(z, term);
        }
        // m = 0 reports 5 and m = 60 reports 10.
        if (progress) progress(round_half_even((m + 61) * 10.0 / 121.0));
    }
    if (progress) progress(11);
    complex_times_j(z);
    complex_scale(static_cast<float>(static_cast<double>(konst::eta0_377_f) / (a * b * k0)), z);
    // Tested before the range check so that blindness is named as the cause when both apply. In
    // either case out.z stays at its default.
    if (out.blind) return ended(out, unsolvable("scan blindness: a Floquet harmonic falls on a pole of the slab"));
    if (!complex_is_finite(z)) return ended(out, unsolvable("the harmonic sum is beyond the number range"));
    out.z = z;
    return out;
}

// With the frequency in GHz, 0.3 is the speed of light in metres per nanosecond: 10 GHz gives
// about 209.4 rad/m.
float free_space_k(float freq_ghz) { return static_cast<float>(freq_ghz * konst::two_pi_k / 0.3); }

int scan_angle_count(float step_deg) {
    // A step of 10 gives 10 angles, 0 to 90; a step of 7 gives 13, the last at 84. The step must
    // be positive, which infinite_array_status checks before calling.
    const float n = std::floor(90.0f / step_deg + 1.0f);
    // Held below the int range so a tiny step is refused rather than overflowing.
    return n < 1e6f ? static_cast<int>(n) : 1000000;
}

engine_status infinite_array_status(const infinite_array_inputs& in) {
    if (auto s = positive_status("e_spacing_cm", in.e_spacing_cm); !s.ok()) return s;
    if (auto s = positive_status("h_spacing_cm", in.h_spacing_cm); !s.ok()) return s;
    if (auto s = positive_status("length_cm", in.length_cm); !s.ok()) return s;
    if (auto s = positive_status("width_cm", in.width_cm); !s.ok()) return s;
    if (auto s = positive_status("thickness_cm", in.thickness_cm); !s.ok()) return s;
    if (!std::isfinite(in.er) || !(in.er >= 1.0f)) return refuse("eps_r", "must be at least 1");
    if (auto s = positive_status("freq_ghz", in.freq_ghz); !s.ok()) return s;
    if (!std::isfinite(in.phi_deg)) return refuse("phi_deg", "must be finite");
    if (auto s = positive_status("step_deg", in.step_deg); !s.ok()) return s;
    const int ns = scan_angle_count(in.step_deg);
    if (ns < 1 || ns > max_scan_angles) return refuse("step_deg", "gives more than 1000 scan angles");
    // The scan reaches u = sin(theta) up to 1 in whichever plane: check the widest.
    const geometry_fault fault =
        check_geometry(in.length_cm / 100.0f / 2.0f, in.width_cm / 100.0f, free_space_k(in.freq_ghz), in.er,
                       in.thickness_cm / 100.0f, 1, 1, in.e_spacing_cm / 100.0f, in.h_spacing_cm / 100.0f);
    // Translates faults in the sum's own symbols into the input fields the caller knows.
    switch (fault) {
        case geometry_fault::none: return computed();
        case geometry_fault::h: return refuse("length_cm", "too small");
        case geometry_fault::w: return refuse("width_cm", "too small");
        case geometry_fault::k0: return refuse("freq_ghz", "outside the range the harmonic sum can hold");
        case geometry_fault::er: return refuse("eps_r", "too large for the harmonic sum");
        case geometry_fault::d: return refuse("thickness_cm", "too small");
        case geometry_fault::a: return refuse("e_spacing_cm", "too small for the harmonic sum");
        case geometry_fault::b: return refuse("h_spacing_cm", "too small for the harmonic sum");
        case geometry_fault::u:
        case geometry_fault::v: break;
    }
    // The direction cosines were passed as 1, which check_geometry accepts, so this return mainly
    // gives the function a value on every path.
    return refuse("phi_deg", "must be finite");
}

scan_impedance infinite_array_at(const infinite_array_inputs& in, float theta_deg,
                                 const std::function<void(int)>& progress) {
    scan_impedance out;
    out.status = infinite_array_status(in);
    if (!out.status.ok()) return out;
    if (!std::isfinite(theta_deg)) return ended(out, refuse("theta_deg", "must be finite"));
    const float theta = theta_deg * konst::deg_to_rad_f;
    const float phi = in.phi_deg * konst::deg_to_rad_f;
    // Broadside or phi = 0 makes v zero, which selects the halved inner sum: theta = 30, phi = 0
    // gives u = 0.5, v = 0.
    const float u = std::sin(theta) * std::cos(phi);
    const float v = std::sin(theta) * std::sin(phi);
    // The conversions must stay the same as in infinite_array_status, or the geometry checked
    // there would not be the one summed here. The length is halved because the sum expects a
    // half-length.
    return infinite_array_impedance(in.length_cm / 100.0f / 2.0f, in.width_cm / 100.0f, free_space_k(in.freq_ghz),
                                    in.er, in.thickness_cm / 100.0f, u, v, in.e_spacing_cm / 100.0f,
                                    in.h_spacing_cm / 100.0f, progress);
}

}  // namespace miran::wire
