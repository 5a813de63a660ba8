/*
 * Samples the element field of one patch for three uses: principal-plane cuts in dB, a directivity
 * integral over the upper hemisphere, and a far field scaled to boresight. The cuts and the
 * directivity first pass patch_pattern_check, then turn the frequency into a wavenumber and call
 * patch_field direction by direction; the first refusal ends the work and is returned. The far
 * field skips that check and answers zero when it has no boresight field to divide by.
 */
#include "microstrip/patch_pattern.h"

#include <cmath>

#include "arrays/element_fields.h"
#include "microstrip/patch_steps.h"
#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::microstrip {

using arrays::circ_patch_field;
using arrays::rect_patch_field;
using numeric::computed;
using numeric::engine_status;
using numeric::log10_approx;
using numeric::refuse;
using numeric::round_half_even;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {
constexpr float deg_to_rad = konst::deg_to_rad_f;
constexpr double pi = konst::pi_written;

// Takes a power ratio, hence 10 log10: 0.5 gives about -3 dB and 1E-6 is exactly the -60 floor.
// Zero, NaN and infinity go to the floor without reaching the logarithm.
float level_db(float ratio) { return ratio > 1E-6f && std::isfinite(ratio) ? 10.0f * log10_approx(ratio) : -60.0f; }

// k = 2 pi f / c as both patch analyses write it.
float wavenumber(float freq_ghz) { return static_cast<float>(konst::two_pi_written * (freq_ghz * 1E9f) / 3E8); }

engine_status positive_entry(const char* name, float v) {
    // Written as a negation so that NaN is refused here too; only infinity is left for the next
    // test.
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!std::isfinite(v)) return refuse(name, "must be finite");
    return computed();
}

// The widest and narrowest sides that the directivity integral and the field resolve.
constexpr float most_wavelengths = 10.0f;
constexpr float fewest_wavelengths = 1E-6f;

engine_status size_in_wavelengths(float side_m, float freq_ghz) {
    // With f in GHz, 0.3 / f is the wavelength in metres: a 0.03 m side at 10 GHz is 0.03 * 10 /
    // 0.3 = 1 wavelength. A product that overflows to infinity is refused as too high, and the
    // negated comparisons catch NaN.
    const float wavelengths = side_m * freq_ghz / 0.3f;  // over lambda = 0.3 / f metres
    if (!(wavelengths <= most_wavelengths))
        return refuse("centre_freq_ghz", "too high for this patch: more than 10 wavelengths across");
    if (!(wavelengths >= fewest_wavelengths))
        return refuse("centre_freq_ghz", "too low for this patch: under 1E-6 wavelengths across");
    return computed();
}
}  // namespace

engine_status patch_pattern_check(const patch_geometry& g, float freq_ghz) {
    const bool rect = g.shape == patch_shape::rectangular;
    // All three statuses are evaluated before the loop and the first refusal in list order wins. A
    // circle has no width, so computed() fills that place and passes.
    for (const engine_status& s :
         {rect ? positive_entry("length_cm", g.length_m) : positive_entry("radius_cm", g.radius_m),
          rect ? positive_entry("width_cm", g.width_m) : computed(), positive_entry("centre_freq_ghz", freq_ghz)})
        if (!s.ok()) return s;
    const engine_status size =
        rect ? size_in_wavelengths(g.length_m, freq_ghz) : size_in_wavelengths(2.0f * g.radius_m, freq_ghz);
    // The width is measured only once the length has passed; otherwise the status already found is
    // carried on, so a refused length is not overwritten by an accepted width.
    const engine_status sides = rect && size.ok() ? size_in_wavelengths(g.width_m, freq_ghz) : size;
    if (!sides.ok()) return sides;
    // And the element field's own domain at this wavenumber, so no point of a cut is refused.
    float e_theta = 0, e_phi = 0;
    return patch_field(g, wavenumber(freq_ghz), 0, 1, 0, 1, e_theta, e_phi);
}

engine_status patch_field(const patch_geometry& g, float k_rad_per_m, float sin_theta, float cos_theta, float sin_phi,
                          float cos_phi, float& e_theta, float& e_phi) {
    // The loops below pass et and ep uninitialised, so both get a defined value before they are
    // handed to the element function.
    e_theta = 1;
    e_phi = 1;
    if (g.shape == patch_shape::rectangular)
        return rect_patch_field('X', sin_theta, cos_theta, sin_phi, cos_phi, g.length_m, g.width_m, k_rad_per_m,
                                e_theta, e_phi);
    return circ_patch_field('X', sin_theta, cos_theta, sin_phi, cos_phi, g.radius_m, k_rad_per_m, e_theta, e_phi);
}

engine_status patch_pattern_cuts(const patch_geometry& g, float freq_ghz, patch_pattern_store& out,
                                 const std::function<void(int)>& progress) {
    const engine_status status = patch_pattern_check(g, freq_ghz);
    if (!status.ok()) return status;
    const float k_rad_per_m = wavenumber(freq_ghz);
    if (progress) progress(-1);
    // Only 0 to 90 degrees is computed, as powers. The levels need a second pass because the peak
    // is known only when this loop ends, and keeping every refusal in this pass means out is still
    // untouched when one occurs.
    float p_e[91], p_h[91];
    float peak = 0;
    for (int i = 0; i <= 90; ++i) {
        const float theta = static_cast<float>(i) * deg_to_rad;
        const float st = std::sin(theta), ct = std::cos(theta);
        float et, ep;
        if (engine_status s = patch_field(g, k_rad_per_m, st, ct, 0, 1, et, ep); !s.ok()) return s;
        p_e[i] = et * et;
        if (engine_status s = patch_field(g, k_rad_per_m, st, ct, 1, 0, et, ep); !s.ok()) return s;
        p_h[i] = ep * ep;
        // The peak is taken from the E-plane alone and divides both cuts, so the H-plane keeps its
        // offset from the E-plane instead of being scaled to its own maximum.
        if (p_e[i] > peak) peak = p_e[i];
        if (progress) progress(round_half_even(10.0 * i / 90.0));
    }
    for (int i = 0; i <= 90; ++i) {
        // A zero peak (no E-plane field at all) leaves every level at the floor.
        const float re = peak > 0 ? p_e[i] / peak : 0;
        const float rh = peak > 0 ? p_h[i] / peak : 0;
        for (int sgn : {1, -1}) {
            // Each angle is mirrored about element 91: i = 90 fills 181 and 1, while i = 0 writes
            // 91 twice with the same values.
            const int at = 91 + sgn * i;
            out.angle_deg[at] = static_cast<float>(sgn * i);
            out.e_plane_db[at] = level_db(re);
            out.h_plane_db[at] = level_db(rh);
        }
    }
    if (progress) progress(11);
    return computed();
}

patch_directivity patch_directivity_db(const patch_geometry& g, float freq_ghz,
                                       const std::function<void(int)>& progress) {
    patch_directivity out;
    out.status = patch_pattern_check(g, freq_ghz);
    if (!out.status.ok()) return out;
    const float k_rad_per_m = wavenumber(freq_ghz);
    if (progress) progress(-1);
    // 90 degrees over 24 intervals is 3.75 degrees, so the 25 points of each angle run from 0 to
    // 90 inclusive.
    const float step = static_cast<float>(konst::half_pi_written / 24.0);
    float sum = 0;
    for (int a = 1; a <= 25; ++a) {
        const float theta = static_cast<float>(a - 1) * step;
        const float st = std::sin(theta), ct = std::cos(theta);
        // Simpson weights 1, 4, 2, ..., 4, 1. They need an even number of intervals, and counting
        // from 1 puts the 4s on even indices.
        const float wa = (a == 1 || a == 25) ? 1.0f : (a % 2 == 0 ? 4.0f : 2.0f);
        for (int b = 1; b <= 25; ++b) {
            const float phi = static_cast<float>(b - 1) * step;
            const float wb = (b == 1 || b == 25) ? 1.0f : (b % 2 == 0 ? 4.0f : 2.0f);
            float et, ep;
            out.status = patch_field(g, k_rad_per_m, st, ct, std::sin(phi), std::cos(phi), et, ep);
            if (!out.status.ok()) return out;
            sum += wa * wb * (et * et + ep * ep) * st;
        }
        if (progress) progress(round_half_even(10.0 * a / 25.0));
    }
    // Phi covers one quadrant, and the factor 4 extends it to the full turn by the patch's
    // symmetry. step * step / 9 is Simpson's step / 3 once for each angle.
    const float total = sum * 4.0f * step * step / 9.0f;
    float et, ep;
    out.status = patch_field(g, k_rad_per_m, 0, 1, 0, 1, et, ep);
    if (!out.status.ok()) return out;
    // The directivity is the one towards boresight, whatever direction is strongest. A field
    // uniform over the hemisphere would give total = 2 pi u0, so d = 2, about 3 dB.
    const float u0 = et * et + ep * ep;
    const float d = static_cast<float>(4.0 * pi * u0 / total);
    if (progress) progress(11);
    out.db = 10.0f * log10_approx(d);
    // Within the domain above the integral stays positive and finite; this is the backstop.
    if (!std::isfinite(out.db)) {
        out.db = 0;
        out.status = unsolvable("the directivity integral left single precision");
    }
    return out;
}

patch_far_field::patch_far_field(const patch_geometry& g, float freq_ghz) : g_(g), k_rad_per_m_(wavenumber(freq_ghz)) {
    float et = 0, ep = 0;
    // On a refusal boresight_ keeps its initial 0, which operator() reads as the sign that there
    // is no field. It is an amplitude, not a power.
    if (patch_field(g_, k_rad_per_m_, 0, 1, 0, 1, et, ep).ok()) boresight_ = std::hypot(et, ep);
}

patch_far_value patch_far_field::operator()(double theta_rad, double phi_rad) const {
    // The 1E-12 slack keeps a horizon angle that rounding pushed just past pi / 2. NaN in theta
    // fails the negated test and gives zeros, and the second test protects the divisions below.
    if (!(theta_rad <= konst::pi_exact / 2 + 1E-12) || !(boresight_ > 0)) return {};
    float et = 0, ep = 0;
    if (!patch_field(g_, k_rad_per_m_, static_cast<float>(std::sin(theta_rad)), static_cast<float>(std::cos(theta_rad)),
                     static_cast<float>(std::sin(phi_rad)), static_cast<float>(std::cos(phi_rad)), et, ep)
             .ok())
        return {};
    // Both components share the total boresight amplitude as divisor, so their signs and their
    // ratio survive.
    return {et / boresight_, ep / boresight_};
}

}  // namespace miran::microstrip
