/*
 * Computes the efficiencies, directivity and beamwidth of a paraboloid dish with a cos^N feed.
 * reflector_characteristics checks the entries, finds the rim angle, evaluates spillover and the
 * closed-form feed integral, and passes them to finish_reflector. That step adds roughness and
 * frequency, and result_status then decides whether the numbers are usable. Lengths are in metres,
 * frequency in GHz and angles in radians, except for the beamwidths in degrees. Failures travel as
 * a status naming the entry to blame.
 */
#include "aperture/reflector.h"

#include <cmath>

#include "aperture/aperture_steps.h"
#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::aperture {

using numeric::computed;
using numeric::engine_status;
using numeric::log10_approx;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {
constexpr float half_pi = konst::half_pi_7;

// The negated comparison refuses NaN along with zero and negative values, which v <= 0 would let
// through; infinity is caught by the second test.
engine_status positive_entry(const char* name, float v) {
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!std::isfinite(v)) return refuse(name, "must be finite");
    return computed();
}

// 33700 / D in square degrees: beyond 180 degrees the dish keeps no beam to speak of.
constexpr float widest_beam_deg = 180.0f;
// The smallest directivity that passes is 33700 / 32400, about 1.04. Infinity also passes, since
// its square root term is 0, so callers must test for overflow first.
bool keeps_a_beam(float directivity) { return std::sqrt(33700.0f / directivity) <= widest_beam_deg; }
}  // namespace

// The first failing entry is the one reported, in the order frequency, f/D, diameter, roughness.
// Zero roughness is valid and means a perfectly smooth dish.
engine_status reflector_dish_check(const reflector_inputs& in) {
    for (const engine_status& s : {positive_entry("freq_ghz", in.freq_ghz), positive_entry("f_over_d", in.f_over_d),
                                   positive_entry("diameter_cm", in.diameter_m)})
        if (!s.ok()) return s;
    if (!(in.roughness_m >= 0.0f)) return refuse("roughness_cm", "must not be negative");
    if (!std::isfinite(in.roughness_m)) return refuse("roughness_cm", "must be finite");
    return computed();
}

engine_status feed_exponent_check(int n) {
    if (n == 2 || n == 4 || n == 6 || n == 8) return computed();
    return refuse("exponent_n", "must be 2, 4, 6 or 8");
}

feed_exponent feed_exponent_from_beamwidth(float beamwidth_deg, bool ten_db) {
    feed_exponent out;
    if (!(beamwidth_deg > 0.0f && beamwidth_deg < 180.0f)) {
        out.status = refuse("feed_beamwidth_deg", "must lie between 0 and 180");
        return out;
    }
    // -0.693 and -2.3 are ln 0.5 and ln 0.1.
    const float log_cos = std::log(std::cos(beamwidth_deg * konst::deg_to_rad_f / 2.0f));
    // The cosine can round to 1 for a tiny beamwidth, making the logarithm 0; this test keeps it
    // out of the division below.
    if (!(log_cos < 0.0f)) {
        out.n = 8;  // a beam too narrow for single precision: the narrowest feed
        return out;
    }
    // Solves cos^N(B/2) = 0.5 or 0.1 for N. A 60 degree beam at 3 dB gives 0.693 / 0.1438 = 4.8,
    // reduced to 4; at 10 dB it gives about 16, held to 8. Capping n at 100 keeps the conversion
    // to int in range for very narrow beams.
    const float n = (ten_db ? -2.3f : -0.693f) / log_cos;
    // Reduced, not rounded: 5.9 becomes 4.
    int even = 2 * static_cast<int>(std::floor(std::fmin(n, 100.0f) / 2.0f));
    if (even < 2) even = 2;
    if (even > 8) even = 8;
    out.n = even;
    return out;
}

const reflector_envelope& reflector_limits() {
    // Built once and returned by reference, so it stays valid for the rest of the program.
    static const reflector_envelope e{
        {"reflector_deep",
         "f/D",
         false,
         0.25,
         {"f_over_d"},
         "The rim lies more than 90 degrees from the feed's axis: the cos^N forms light it with the feed's back "
         "half, which a real feed hardly radiates.",
         "the closed forms integrate cos^N out to the rim angle, 90 degrees at f/D = 0.25"},
        {"reflector_shallow",
         "f/D",
         true,
         1,
         {"f_over_d"},
         "The rim lies within 28 degrees of the feed's axis: even the narrowest feed spills a third of its power, "
         "and the beamwidth estimate reads that loss as a broader beam.",
         "the beamwidth estimate sqrt(33700 / D) is the uniform aperture's 58.4 lambda / D, kept by a taper but "
         "not by spillover; at f/D 1 the N = 8 feed's spillover is 0.68"},
    };
    return e;
}

float subtended_half_angle(float f_over_d, float diameter_m) {
    const float focal_m = f_over_d * diameter_m;
    // Distance from the aperture plane to the focus: focal length less the dish depth D^2 / (16
    // f). With D = 1 and f/D = 0.5 it is 0.5 - 0.125 = 0.375, and the angle is atan(1 / 0.75),
    // about 53.1 degrees. At f/D = 0.25 it is zero and the rim sits at 90 degrees.
    const float z = focal_m - diameter_m * diameter_m / (16.0f * focal_m);
    if (z == 0.0f) return half_pi;
    // Focus behind the aperture plane: the rim is seen beyond 90 degrees, where the
    // arctangent of D / (2 z) would give a negative angle.
    if (z < 0.0f) return 2.0f * std::atan(1.0f / (4.0f * f_over_d));
    return std::atan(diameter_m / (2.0f * z));
}

namespace {
// e_ap / K: the squared feed integral over 0..t for the closed forms.
float feed_integral(int n, float t) {
    const float c = std::cos(t), s = std::sin(t), ch = std::cos(t / 2.0f), sh = std::sin(t / 2.0f);
    const float lc = std::log(ch);
    const float a3 = (1.0f - c) * (1.0f - c) * (1.0f - c) / 3.0f;
    const float a4 = (1.0f - c * c * c * c) / 4.0f;
    float v = 0;
    // The common factor is 2(N + 1). For N = 2 and 4 a 2 is also taken out of the bracket and
    // squared, turning 6 and 10 into 24 and 40. The default is the N = 8 form, so the exponent
    // must have been checked before the call.
    switch (n) {
        case 2: v = sh * sh + lc; return 24.0f * v * v;
        case 4: v = sh * sh * sh * sh + lc; return 40.0f * v * v;
        case 6: v = 2.0f * lc + a3 + 0.5f * s * s; return 14.0f * v * v;
        default: v = a4 - 2.0f * lc - a3 - 0.5f * s * s; return 18.0f * v * v;
    }
}

// Why a computed dish is refused, or computed() when every result is usable.
engine_status result_status(const reflector_results& r, float smooth_directivity) {
    // For a very large f/D the rim angle is so small that its cosine rounds to 1. Spillover is
    // then 0 and the taper quotient is not usable, so f/D is blamed.
    const bool efficiencies = std::isfinite(r.half_angle_rad) && r.half_angle_rad > 0.0f && std::isfinite(r.taper) &&
                              r.spillover > 0.0f && r.taper > 0.0f;
    if (!efficiencies) return refuse("f_over_d", "too large: the rim subtends no angle at the focus");
    if (!std::isfinite(smooth_directivity))
        return refuse("diameter_cm", "too large for this frequency: the directivity overflows");
    if (!(smooth_directivity > 0.0f) || !keeps_a_beam(smooth_directivity))
        return refuse("diameter_cm", "too small for this frequency: the dish has no beam");
    // Reached only when the smooth dish has passed, so the lost beam is due to roughness.
    if (!(r.directivity > 0.0f) || !keeps_a_beam(r.directivity))
        return refuse("roughness_cm", "too rough for this frequency: the dish has no beam left");
    return computed();
}
}  // namespace

float roughness_efficiency(const reflector_inputs& in) {
    // Surface error as a phase, 4 pi times roughness over wavelength, with 0.3 / GHz giving
    // metres. At 10 GHz, 1 mm gives 0.419 and an efficiency of exp(-0.175), about 0.84.
    const float rough = konst::four_pi_written_f * in.roughness_m / (0.3f / in.freq_ghz);
    return std::exp(-(rough * rough));
}

reflector_results finish_reflector(const reflector_inputs& in, float half_angle_rad, float spillover,
                                   float aperture_smooth) {
    reflector_results r;
    const float lambda = 0.3f / in.freq_ghz;
    r.half_angle_rad = half_angle_rad;
    r.spillover = spillover;
    r.taper = aperture_smooth / spillover;
    r.roughness = roughness_efficiency(in);
    r.aperture = aperture_smooth * r.roughness;
    // The circumference in wavelengths; its square is the directivity of a uniformly lit dish. For
    // 1 m at 10 GHz that is about 10966, and an aperture efficiency of 0.75 leaves some 39 dB and
    // a 2 degree beam.
    const float electrical = konst::pi_written_f * in.diameter_m / lambda;
    r.directivity = electrical * electrical * r.aperture;
    r.status = result_status(r, electrical * electrical * aperture_smooth);
    if (!r.status.ok()) {
        // The status is saved before the reset so that a refused dish returns its reason with
        // every number at zero.
        const engine_status status = r.status;
        r = {};
        r.status = status;
        return r;
    }
    r.directivity_db = 10.0f * log10_approx(r.directivity);
    r.beamwidth_deg = std::sqrt(33700.0f / r.directivity);
    return r;
}

reflector_results reflector_characteristics(const reflector_inputs& in) {
    reflector_results r;
    r.status = reflector_dish_check(in);
    if (r.status.ok()) r.status = feed_exponent_check(in.exponent_n);
    if (!r.status.ok()) return r;
    const int n = in.exponent_n;
    const float t = subtended_half_angle(in.f_over_d, in.diameter_m);
    const float ch = std::cos(t / 2.0f), sh = std::sin(t / 2.0f);
    // The squared cotangent of half the rim angle uses the full angle t, even where the feed
    // integral is cut at 90 degrees.
    const float k = (ch / sh) * (ch / sh);
    // The cos^N feed radiates nothing behind itself, so a rim beyond 90 degrees
    // catches all of it and the feed integral stops at 90 degrees.
    const float t_feed = t < half_pi ? t : half_pi;
    // N + 1 is odd, so a negative cosine would push the spillover efficiency above 1; an exact
    // zero gives exactly 1.
    const float c_feed = t < half_pi ? std::cos(t) : 0.0f;
    const float e_ap = feed_integral(n, t_feed) * k;
    // At f/D = 0.5 and N = 2 the cosine is 0.6, so spillover is 1 - 0.216 = 0.784; with e_ap about
    // 0.751 the taper comes to 0.958.
    return finish_reflector(in, t, 1.0f - std::pow(c_feed, static_cast<float>(n + 1)), e_ap);
}

}  // namespace miran::aperture
