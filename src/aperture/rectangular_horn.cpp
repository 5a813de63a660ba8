/*
 * Computes phase errors, optimum dimensions, directivity and far-field patterns of sectoral and
 * pyramidal horns from closed forms in Fresnel integrals. rectangular_horn_characteristics checks
 * the entries and the range of the results, and rectangular_horn_patterns runs it first as a gate
 * before it touches the store. Each plane's shape comes from a factor function: the pattern pass
 * uses magnitudes in the two principal planes, while rectangular_horn_field multiplies the two
 * factors for any direction. The factors take dimensions in wavelengths and the phase errors s and
 * t, which must be positive because the flared forms divide by them.
 */
#include "aperture/rectangular_horn.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "aperture/aperture_steps.h"
#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::aperture {

using numeric::computed;
using numeric::engine_status;
using numeric::fresnel_cs;
using numeric::log10_approx;
using numeric::progress_fn;
using numeric::refuse;
using numeric::report;

namespace konst = numeric::konst;

namespace {
constexpr float pi = konst::pi_f;

// The speed of light is taken as 3e8 m/s, so 10 GHz gives 0.03 m.
float wavelength_m(float freq_ghz) { return 0.3f / freq_ghz; }

float squared(float v) { return v * v; }

engine_status positive_entry(const char* name, float v) {
    // NaN fails this comparison and is refused here; positive infinity passes it and is caught by
    // the next test.
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!std::isfinite(v)) return refuse(name, "must be finite");
    return computed();
}

// Rejects the three ways a single-precision result can go wrong: overflow to infinity, underflow
// to zero and NaN.
bool usable(float v) { return v > 0.0f && std::isfinite(v); }

// The entry a result that left single precision grows or shrinks with.
engine_status overflow_status(int kind, const rectangular_horn_results& r, float e_term, float h_term) {
    // The tests follow the order of the derivation, so the first one that holds names the entry
    // closest to the cause. An overflowed phase error would otherwise be reported as a directivity
    // problem.
    if (!std::isfinite(r.phase_error_e_deg))
        return refuse("e_plane_cm", "too large for this length and frequency: the phase error overflows");
    if (!std::isfinite(r.phase_error_h_deg))
        return refuse("h_plane_cm", "too large for this length and frequency: the phase error overflows");
    if (!std::isfinite(r.optimum_e_cm) || !std::isfinite(r.optimum_h_cm))
        return refuse("length_cm", "too long for this frequency: the optimum dimension overflows");
    // The E term is tested only for the kinds whose directivity contains it; the H term below
    // likewise.
    if (kind != h_plane_sectoral && !usable(e_term))
        return refuse("e_plane_cm", "too small for this length and frequency: the directivity vanishes");
    if (kind != e_plane_sectoral && !usable(h_term))
        return refuse("h_plane_cm", "too small for this length and frequency: the directivity vanishes");
    // A finite directivity that was still rejected has underflowed to zero. The E-plane sectoral
    // value is proportional to a and the H-plane sectoral one to b, so the unflared dimension is
    // named; the pyramidal one grows with the length squared.
    if (std::isfinite(r.directivity))
        return refuse(kind == e_plane_sectoral   ? "h_plane_cm"
                      : kind == h_plane_sectoral ? "e_plane_cm"
                                                 : "length_cm",
                      "too small for the other entries: the directivity vanishes");
    return refuse("length_cm", "too long for the apertures at this frequency: the directivity overflows");
}
}  // namespace

const rectangular_horn_envelope& rectangular_horn_limits() {
    // The directivities are the aperture integrals of the dominant mode with a quadratic phase;
    // the gain-reduction curves of that theory run to one wavelength of phase error. With more,
    // the aperture spans over two Fresnel zones and the neglected edge diffraction and throat
    // reflection decide the gain.
    const std::string source =
        "the aperture-field theory's gain-reduction curves against phase error, drawn to one wavelength (s, t <= 1)";
    static const rectangular_horn_envelope e{
        {"horn_phase_error_e",
         "E-plane phase error s = b^2 / (8 lambda L), wavelengths",
         true,
         1,
         {"e_plane_cm", "length_cm", "freq_ghz"},
         "The E-plane phase error exceeds a wavelength: the aperture-field directivity and pattern are rough here.",
         source},
        {"horn_phase_error_h",
         "H-plane phase error t = a^2 / (8 lambda L), wavelengths",
         true,
         1,
         {"h_plane_cm", "length_cm", "freq_ghz"},
         "The H-plane phase error exceeds a wavelength: the aperture-field directivity and pattern are rough here.",
         source},
    };
    return e;
}

engine_status rectangular_horn_check(int kind, const rectangular_horn_inputs& in) {
    if (kind < e_plane_sectoral || kind > pyramidal) return refuse("horn_type", "must be 1, 2 or 3");
    // The metre fields are refused under their centimetre entry names. When several are bad, the
    // first in this list is the one reported.
    for (const engine_status& s :
         {positive_entry("freq_ghz", in.freq_ghz), positive_entry("e_plane_cm", in.b_e_plane_m),
          positive_entry("h_plane_cm", in.a_h_plane_m), positive_entry("length_cm", in.length_m)})
        if (!s.ok()) return s;
    return pattern_increment_check(in.increment_deg);
}

rectangular_horn_results rectangular_horn_characteristics(int kind, const rectangular_horn_inputs& in) {
    rectangular_horn_results r;
    r.status = rectangular_horn_check(kind, in);
    if (!r.status.ok()) return r;
    const float lambda = wavelength_m(in.freq_ghz);
    const float a = in.a_h_plane_m, b = in.b_e_plane_m, len = in.length_m;
    // For lambda = 0.03, b = 0.12 and length 0.3, s = 0.0144 / 0.072 = 0.2 wavelengths, or 72
    // degrees.
    const float s = b * b / (8.0f * lambda * len);
    const float t = a * a / (8.0f * lambda * len);
    r.phase_error_e_deg = 360.0f * s;
    r.phase_error_h_deg = 360.0f * t;
    // At this b the phase error s is 1/4 wavelength (90 degrees), and at the optimum a below t is
    // 3/8 (135 degrees). With lambda = 0.03 and length 0.3 they come to about 13.4 and 16.4 cm.
    r.optimum_e_cm = 100.0f * std::sqrt(2.0f * lambda * len);
    r.optimum_h_cm = 100.0f * std::sqrt(3.0f * lambda * len);

    float cq = 0, sq = 0;
    // The argument equals 2 sqrt(s), the same limit that flared_e_factor uses for its boresight
    // value.
    fresnel_cs(b / std::sqrt(2.0f * lambda * len), cq, sq);
    const float w = std::sqrt(lambda * len);
    float cu = 0, su = 0, cv = 0, sv = 0;
    fresnel_cs(0.707f * (w / a + a / w), cu, su);
    fresnel_cs(0.707f * (w / a - a / w), cv, sv);
    // The squared distance between two points of the Cornu spiral, so the order of u and v does
    // not matter. The 0.707 above is 1 / sqrt(2).
    const float fh = squared(cu - cv) + squared(su - sv);
    const float fe = cq * cq + sq * sq;

    // Each kind uses the Fresnel term of the plane it flares, and the pyramidal horn uses both.
    // Its value is the product of the two sectoral ones times pi lambda^2 / (32 a b), in which
    // lambda cancels.
    switch (kind) {
        case e_plane_sectoral: r.directivity = 64.0f * a * len * fe / (pi * lambda * b); break;
        case h_plane_sectoral: r.directivity = 4.0f * pi * b * len * fh / (lambda * a); break;
        default: r.directivity = 8.0f * pi * len * len * fh * fe / (a * b); break;
    }
    const bool finite = std::isfinite(r.phase_error_e_deg) && std::isfinite(r.phase_error_h_deg) &&
                        std::isfinite(r.optimum_e_cm) && std::isfinite(r.optimum_h_cm) && usable(r.directivity);
    if (!finite) {
        // The status must be worked out before r is cleared, because overflow_status reads the
        // failed values. The caller then gets default fields and the refusal, not a partial
        // result.
        const engine_status status = overflow_status(kind, r, fe, fh);
        r = {};
        r.status = status;
        return r;
    }
    r.directivity_db = 10.0f * log10_approx(r.directivity);
    return r;
}

// At u = 0 the two limits are -R and +R. The Fresnel integrals are odd, so the differences are 2
// c0 and 2 s0 and the magnitude is 0.5 * sqrt(4) = 1. Dividing by n0 therefore normalises to
// boresight, and s must not be zero.
aperture_factor flared_e_factor(float s, float b_w, float u) {
    const float big_r = 2.0f * std::sqrt(s);
    const float k = b_w / (4.0f * s);
    float c0 = 0, s0 = 0, c1 = 0, s1 = 0, c2 = 0, s2 = 0;
    fresnel_cs(big_r, c0, s0);
    fresnel_cs((-1.0f - k * u) * big_r, c1, s1);
    fresnel_cs((1.0f - k * u) * big_r, c2, s2);
    const float n0 = c0 * c0 + s0 * s0;
    // The aperture's quadratic phase completed to a square leaves k L u^2 / 2 outside the
    // Fresnel integrals, with L / lambda = b_w^2 / (8 s).
    return {0.5f * std::sqrt((squared(c1 - c2) + squared(s1 - s2)) / n0),
            std::atan2(s1 - s2, c2 - c1) + pi * b_w * b_w * u * u / (8.0f * s)};
}

// The obliquity (1 + cos theta) / 2 falls from 1 at boresight to 0.5 at 90 degrees.
float flared_e_field(float s, float b_w, float theta_rad) {
    return (std::cos(theta_rad) + 1.0f) * 0.5f * flared_e_factor(s, b_w, std::sin(theta_rad)).magnitude;
}

float cosine_factor(float a_w, float u) {
    const float x = 2.0f * a_w * u;
    // Close to x = 1 both numerator and denominator go to zero and the quotient loses its
    // precision, so the limit is used once |den| drops under 0.01, which is |x| within about 0.005
    // of 1.
    const float den = 1.0f - x * x;
    // 2 a_w u = 1 is a removable singularity: its limit is pi / 4.
    return std::fabs(den) >= 0.01f ? std::cos(pi * a_w * u) / den : 0.785398f;
}

// cosine_factor changes sign between side lobes. The level needs a magnitude, while
// rectangular_horn_field uses the signed factor.
float cosine_field(float a_w, float theta_rad) {
    return std::fabs((std::cos(theta_rad) + 1.0f) * 0.5f * cosine_factor(a_w, std::sin(theta_rad)));
}

float uniform_factor(float b_w, float u) {
    const float y = pi * b_w * u;
    // Only an exact zero needs the guard. The first null is at b_w u = 1: an aperture of 4
    // wavelengths has it at sin theta = 0.25, about 14.5 degrees.
    return y == 0.0f ? 1.0f : std::sin(y) / y;
}

float uniform_field(float b_w, float theta_rad) {
    if (theta_rad <= 0.001f) return 1.0f;
    return std::fabs((std::cos(theta_rad) + 1.0f) * 0.5f * uniform_factor(b_w, std::sin(theta_rad)));
}

// The cosine illumination is split into two exponentials, which shift a_w u by +1/2 and -1/2. Each
// half is then a uniform aperture with quadratic phase and has its own pair of Fresnel limits. The
// result is not normalised, so callers divide by its boresight magnitude.
std::complex<float> flared_h_factor(float t, float a_w, float u) {
    const float big_r = 2.0f * std::sqrt(t);
    const float p = pi / (8.0f * t);
    const float k = a_w / (4.0f * t);
    const float f1 = squared(a_w * u + 0.5f) * p;
    const float f2 = squared(a_w * u - 0.5f) * p;
    // Half a unit of a_w u, scaled by the same 1 / (4 t) as k: k u + shift is (a_w u + 0.5) / (4
    // t), the quantity that also sets the phase f1.
    const float shift = 0.125f / t;
    float c1a = 0, s1a = 0, c2a = 0, s2a = 0, c1b = 0, s1b = 0, c2b = 0, s2b = 0;
    fresnel_cs((-1.0f - k * u - shift) * big_r, c1a, s1a);
    fresnel_cs((1.0f - k * u - shift) * big_r, c2a, s2a);
    fresnel_cs((-1.0f - k * u + shift) * big_r, c1b, s1b);
    fresnel_cs((1.0f - k * u + shift) * big_r, c2b, s2b);
    const float cf1 = std::cos(f1), sf1 = std::sin(f1), cf2 = std::cos(f2), sf2 = std::sin(f2);
    // Each half contributes (dC - i dS) exp(i f), where dC and dS are its Fresnel differences.
    // These two lines are the real and imaginary parts of the sum, so their signs have to change
    // together.
    const float re = (c2a - c1a) * cf1 + (s2a - s1a) * sf1 + (c2b - c1b) * cf2 + (s2b - s1b) * sf2;
    const float im = (s1a - s2a) * cf1 + (c2a - c1a) * sf1 + (s1b - s2b) * cf2 + (c2b - c1b) * sf2;
    return {re, im};
}

float flared_h_magnitude(float t, float a_w, float theta_rad) {
    const std::complex<float> h = flared_h_factor(t, a_w, std::sin(theta_rad));
    return std::sqrt(h.real() * h.real() + h.imag() * h.imag());
}

engine_status rectangular_horn_patterns(int kind, const rectangular_horn_inputs& in, horn_pattern_store& store,
                                        const progress_fn& progress) {
    const engine_status status = rectangular_horn_characteristics(kind, in).status;
    if (!status.ok()) return status;
    // The status is not needed: the gate above has already run the same increment check on the
    // same value.
    reset_pattern_store(store, in.increment_deg);
    const float lambda = wavelength_m(in.freq_ghz);
    const float a_w = in.a_h_plane_m / lambda, b_w = in.b_e_plane_m / lambda;
    const float s = in.b_e_plane_m * in.b_e_plane_m / (8.0f * lambda * in.length_m);
    const float t = in.a_h_plane_m * in.a_h_plane_m / (8.0f * lambda * in.length_m);
    const int n = store.n;
    auto report = [&](int step) {
        if (progress) progress(step);
    };

    // Plane 1 is the E-plane and plane 2 the H-plane. A plane without flare takes the plain form
    // for its aperture, uniform in E and cosine in H; the others take the Fresnel form.
    for (int plane = 1; plane <= 2; ++plane) {
        std::vector<float>& levels = plane == 1 ? store.e_plane_db : store.h_plane_db;
        report(-1);
        float m0 = 0;
        for (int i = 0; i <= n; ++i) {
            const float r = static_cast<float>(i) * in.increment_deg * konst::deg_to_rad_f;
            float e = 0;
            if (plane == 1) {
                e = kind == h_plane_sectoral ? uniform_field(b_w, r) : flared_e_field(s, b_w, r);
            } else if (kind == e_plane_sectoral) {
                e = cosine_field(a_w, r);
            } else {
                const float m = flared_h_magnitude(t, a_w, r);
                // The reference is the first value of the loop, so the loop has to start at
                // boresight; the angles after it divide by m0.
                if (i == 0) m0 = m;
                e = m0 > 0.0f ? (std::cos(r) + 1.0f) * 0.5f * m / m0 : 0.0f;
            }
            // Only angles from boresight outwards are computed, and each level is mirrored to the
            // negative side.
            store_symmetric(levels, n, i, field_level_db(e));
            report(progress_step(i, n));
        }
        report(11);
    }
    return computed();
}

// Works out once what is the same for every direction. The entries are not checked here, so they
// must be ones the characteristics accept; a zero length or frequency would divide by zero.
rectangular_horn_field::rectangular_horn_field(int kind, const rectangular_horn_inputs& in) : kind_(kind) {
    const float lambda = wavelength_m(in.freq_ghz);
    a_w_ = in.a_h_plane_m / lambda;
    b_w_ = in.b_e_plane_m / lambda;
    s_ = in.b_e_plane_m * in.b_e_plane_m / (8.0f * lambda * in.length_m);
    t_ = in.a_h_plane_m * in.a_h_plane_m / (8.0f * lambda * in.length_m);
    // The H reference is needed only by the kinds flared in the H-plane. For the E-plane sectoral
    // horn the operator uses cosine_factor, which is already 1 at boresight.
    if (kind != e_plane_sectoral) h0_ = flared_h_magnitude(t_, a_w_, 0);
}

horn_far_field rectangular_horn_field::operator()(double theta_rad, double phi_rad) const {
    // The small margin lets in a theta of pi / 2 that rounding has pushed slightly over. NaN fails
    // the comparison and gives a zero field as well.
    if (!(theta_rad <= konst::pi_exact / 2 + 1E-12)) return {};
    // The aperture's E field along x: x is the E-plane dimension, y the H-plane one.
    const auto u_e = static_cast<float>(std::sin(theta_rad) * std::cos(phi_rad));
    // At phi = 0 this is zero, so the H factor stays at its boresight value and the magnitude
    // follows the E-plane pattern; at phi = 90 degrees the roles swap.
    const auto u_h = static_cast<float>(std::sin(theta_rad) * std::sin(phi_rad));
    std::complex<double> e, h;
    if (kind_ == h_plane_sectoral) {
        e = uniform_factor(b_w_, u_e);
    } else {
        const aperture_factor f = flared_e_factor(s_, b_w_, u_e);
        e = std::polar<double>(f.magnitude, f.phase_rad);
    }
    if (kind_ == e_plane_sectoral)
        h = cosine_factor(a_w_, u_h);
    else
        h = h0_ > 0.0f ? std::complex<double>(flared_h_factor(t_, a_w_, u_h)) / static_cast<double>(h0_) : 0.0;
    // The Huygens source's obliquity, as in the principal-plane rules.
    const std::complex<double> f = (std::cos(theta_rad) + 1) * 0.5 * e * h;
    // An aperture field along x is all E_theta at phi = 0 and all E_phi, with a minus sign, at phi
    // = 90 degrees.
    return {f * std::cos(phi_rad), -f * std::sin(phi_rad)};
}

}  // namespace miran::aperture
