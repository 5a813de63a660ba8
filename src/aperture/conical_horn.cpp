/*
 * Computes the phase error, optimum radius, directivity, principal-plane patterns and far field of
 * smooth and corrugated conical horns, mostly in single precision. The characteristics check the
 * entries and refuse results that overflow or leave the fits, and the patterns start only after
 * they pass. Patterns and far field share one model: the aperture is cut into rings, each ring's
 * phase integral is computed once per horn, and the rings are summed for each direction. The ring
 * integrals must come from the same inputs as the sums that use them.
 */
#include "aperture/conical_horn.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "aperture/aperture_steps.h"
#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::aperture {

using numeric::bessel_j0;
using numeric::bessel_j2;
using numeric::computed;
using numeric::engine_status;
using numeric::fresnel_cs;
using numeric::log10_approx;
using numeric::progress_fn;
using numeric::refuse;
using numeric::report;
using numeric::round_half_even;

namespace konst = numeric::konst;

namespace {
constexpr float two_pi = konst::two_pi_k_f;

// In metres, with the speed of light rounded to 3E8 m/s: 10 GHz gives 0.03.
float wavelength_m(float freq_ghz) { return 0.3f / freq_ghz; }

engine_status positive_entry(const char* name, float v) {
    // Written as a negated comparison so that NaN is refused here as well. Infinity passes it and
    // is caught by the next line.
    if (!(v > 0.0f)) return refuse(name, "must be positive");
    if (!std::isfinite(v)) return refuse(name, "must be finite");
    return computed();
}
}  // namespace

const conical_horn_envelope& conical_horn_limits() {
    const char* quantity = "phase error s = a^2 / (2 lambda L), wavelengths";
    const std::vector<std::string> inputs = {"radius_cm", "length_cm", "freq_ghz"};
    // Initialised on the first call only, so every caller gets a reference to the same object.
    static const conical_horn_envelope e{
        {"conical_phase_error", quantity, true, 0.5, inputs,
         "The phase error lies beyond the loss fit's range: the directivity may be off by a dB or more.",
         "the loss fit against the TE11 aperture integral with the same quadratic phase (docs/validation.md): "
         "within 0.22 dB for s <= 0.5, 0.6 dB off at 0.6, 1.8 dB at 0.7"},
        {"corrugated_phase_error", quantity, true, 1, inputs,
         "The phase error lies beyond the efficiency fit's range: the directivity may be off by a dB or more.",
         "the efficiency fit against the HE11 (J0) aperture integral with the same quadratic phase "
         "(docs/validation.md): 0.36 dB under it at s = 0 and within 0.7 dB of that for s <= 1, 1.5 dB at 1.2"},
    };
    return e;
}

engine_status conical_horn_check(int kind, const conical_horn_inputs& in) {
    if (kind != smooth_conical && kind != corrugated_conical) return refuse("horn_type", "must be 1 or 2");
    // The first bad entry in this order is the one reported. The values are in metres, but the
    // names are those of the typed centimetre inputs.
    for (const engine_status& s : {positive_entry("freq_ghz", in.freq_ghz), positive_entry("radius_cm", in.radius_m),
                                   positive_entry("length_cm", in.length_m)})
        if (!s.ok()) return s;
    return pattern_increment_check(in.increment_deg);
}

float conical_phase_parameter(const conical_horn_inputs& in) {
    // A 5 cm radius and 20 cm length at 10 GHz give 0.0025 / (2 * 0.03 * 0.2) = 0.208 wavelengths,
    // a phase error of 75 degrees.
    return in.radius_m * in.radius_m / (2.0f * wavelength_m(in.freq_ghz) * in.length_m);
}

float conical_loss_db(float s) { return 0.8f - 1.71f * s + 26.25f * s * s - 17.79f * s * s * s; }

// The numerator is at least 5.1, so unlike the smooth horn's cubic this fit does not turn
// negative. At s = 0 it gives 1.22 * 5.1 / 6.25 = 0.9955.
float corrugated_efficiency(float s) {
    const float x = two_pi * s;
    return 1.22f * (6.1f - std::cos(x)) / (x * x + 6.25f);
}

conical_horn_results conical_horn_characteristics(int kind, const conical_horn_inputs& in) {
    conical_horn_results r;
    r.status = conical_horn_check(kind, in);
    if (!r.status.ok()) return r;
    const float lambda = wavelength_m(in.freq_ghz);
    const float s = conical_phase_parameter(in);
    r.phase_error_deg = 360.0f * s;
    // This is the radius at which s equals 3/8, where the smooth horn's loss fit gives about 2.9
    // dB.
    r.optimum_radius_cm = 100.0f * std::sqrt(3.0f * lambda * in.length_m) / 2.0f;
    if (kind == corrugated_conical) {
        const float aw = 5.0265483f * in.radius_m / lambda;
        r.directivity_db = 10.0f * log10_approx(aw * aw * corrugated_efficiency(s));
    } else {
        // A uniform aperture's directivity less the loss: for a 5 cm radius and 20 cm length at 10
        // GHz, 20.4 - 1.4 = 19.0 dB.
        r.directivity_db = 20.0f * log10_approx(two_pi * in.radius_m / lambda) - conical_loss_db(s);
    }
    // The phase error is tested first because an infinite s spoils the directivity too, and the
    // refusal should name the cause.
    engine_status status;
    if (!std::isfinite(r.phase_error_deg))
        status = refuse("radius_cm", "too large for this length and frequency: the phase error overflows");
    else if (!std::isfinite(r.optimum_radius_cm))
        status = refuse("length_cm", "too long for this frequency: the optimum radius overflows");
    else if (!std::isfinite(r.directivity_db))
        status = refuse("radius_cm", "out of proportion to the wavelength: the directivity leaves single precision");
    // The cubic loss fit falls below zero past s of about 1.45, which would make the
    // horn beat its own aperture: nothing there can be computed from it.
    else if (kind != corrugated_conical && conical_loss_db(s) < 0)
        status = refuse("radius_cm", "too large for this length and frequency: the phase error is beyond the loss fit");
    if (!status.ok()) {
        // Clears the numbers already filled in, so a refusal carries none of them.
        r = {};
        r.status = status;
    }
    return r;
}

int ring_count(float radius_m, float lambda_m) {
    // The cap keeps the count sane for any radius; the formula itself never gives fewer than 2.
    // Left to right in single precision: 1.5 a / lambda is exactly 1.5 for a 2 cm radius
    // at 15 GHz (4 rings), where 1.5 (a / lambda) falls a hair short (3).
    const float rings = 1.5f * radius_m / lambda_m + 2.0f;
    // Tested before rounding, so a huge or infinite value is not converted to int. A tie goes to
    // the even count: 3.5 gives 4 and 2.5 gives 2.
    return rings >= 8.0f ? 8 : std::max(2, round_half_even(rings));
}

ring_integrals conical_ring_integrals(const conical_horn_inputs& in) {
    ring_integrals rings;
    const float lambda = wavelength_m(in.freq_ghz);
    const float k = two_pi / lambda;
    rings.count = ring_count(in.radius_m, lambda);
    rings.width_m = in.radius_m / static_cast<float>(rings.count);
    // One element more than the count, as rings are numbered from 1 and element 0 stays unused.
    rings.re.assign(static_cast<size_t>(rings.count) + 1, 0.0f);
    rings.im.assign(static_cast<size_t>(rings.count) + 1, 0.0f);
    // Scales radius to the Fresnel variable t = rho / sigma, which turns the phase k rho^2 / (2 L)
    // into pi t^2 / 2. It equals sqrt(lambda L / 2): 0.0548 m for 0.03 m and 0.2 m.
    const float sigma = std::sqrt(in.length_m * konst::pi_f / k);
    for (int j = 1; j <= rings.count; ++j) {
        const float rho1 = static_cast<float>(j - 1) * rings.width_m;
        const float rho2 = static_cast<float>(j) * rings.width_m;
        float c1 = 0, s1 = 0, c2 = 0, s2 = 0;
        fresnel_cs(rho1 / sigma, c1, s1);
        fresnel_cs(rho2 / sigma, c2, s2);
        // The difference between the ring's two edges is its integral of exp(-j k rho^2 / (2 L)),
        // in metres. The minus sign below belongs to that negative exponent.
        rings.re[static_cast<size_t>(j)] = (c2 - c1) * sigma;
        rings.im[static_cast<size_t>(j)] = -(s2 - s1) * sigma;
    }
    return rings;
}

conical_sums conical_ring_sums(int kind, const conical_horn_inputs& in, const ring_integrals& rings, float st,
                               float ct) {
    const float k = two_pi / wavelength_m(in.freq_ghz);
    const float a = in.radius_m;
    float pe_re = 0, pe_im = 0, ph_re = 0, ph_im = 0;
    for (int j = 1; j <= rings.count; ++j) {
        // The Bessel factors are taken at mid-ring and only the quadratic phase is integrated
        // across it. Four rings over 2 cm are sampled at 0.25, 0.75, 1.25 and 1.75 cm.
        const float rho = (static_cast<float>(j) - 0.5f) * rings.width_m;
        const float y = k * rho * st;
        const float rj_re = rings.re[static_cast<size_t>(j)], rj_im = rings.im[static_cast<size_t>(j)];
        if (kind == corrugated_conical) {
            // 2.405 is the first zero of J0, so the aperture field falls to zero at the rim.
            const float x = 2.405f * rho / a;
            const float w = bessel_j0(x) * bessel_j0(y) * rho;
            pe_re += w * rj_re;
            pe_im += w * rj_im;
        } else {
            const float x = 1.841f * rho / a;
            const float big_a = bessel_j0(x) * bessel_j0(y);
            const float big_b = bessel_j2(x) * bessel_j2(y);
            // At boresight J2(y) is 0 and ct is 1, so both weights are equal. That lets one
            // boresight reference serve both planes.
            const float we = (big_a - big_b) * rho;
            const float wh = (big_a + big_b) * rho * ct;
            pe_re += we * rj_re;
            pe_im += we * rj_im;
            ph_re += wh * rj_re;
            ph_im += wh * rj_im;
        }
    }
    // The corrugated horn's sum is the same in both planes, so it is formed once and copied.
    if (kind == corrugated_conical) {
        ph_re = pe_re;
        ph_im = pe_im;
    }
    return {{pe_re, pe_im}, {ph_re, ph_im}};
}

engine_status conical_horn_patterns(int kind, const conical_horn_inputs& in, horn_pattern_store& store,
                                    const progress_fn& progress) {
    // Runs the full characteristics, not just the entry check, so a horn refused for overflow or
    // fit range gets no pattern either. The store is untouched on refusal.
    const engine_status status = conical_horn_characteristics(kind, in).status;
    if (!status.ok()) return status;
    reset_pattern_store(store, in.increment_deg);
    const ring_integrals rings = conical_ring_integrals(in);
    const int n = store.n;
    auto report = [&](int step) {
        if (progress) progress(step);
    };

    // Progress runs from -1 before the first point, through 0 to 10, to 11 after the last.
    report(-1);
    float reference = 0;
    for (int i = 0; i <= n; ++i) {
        // Multiplied out for each point, not accumulated, so rounding errors do not build up along
        // the pattern.
        const float theta = static_cast<float>(i) * in.increment_deg * konst::deg_to_rad_f;
        const conical_sums p = conical_ring_sums(kind, in, rings, std::sin(theta), std::cos(theta));
        const float p_e = p.e.real() * p.e.real() + p.e.imag() * p.e.imag();
        const float p_h = p.h.real() * p.h.real() + p.h.imag() * p.h.imag();
        // Set on the first pass, before either division uses it. If it is zero, both planes are
        // written at the floor level.
        if (i == 0) reference = p_e;
        const float le = reference > 0.0f ? power_level_db(p_e / reference) : level_floor_db;
        const float lh = reference > 0.0f ? power_level_db(p_h / reference) : level_floor_db;
        store_symmetric(store.e_plane_db, n, i, le);
        store_symmetric(store.h_plane_db, n, i, lh);
        report(progress_step(i, n));
    }
    report(11);
    return computed();
}

conical_horn_field::conical_horn_field(int kind, const conical_horn_inputs& in)
    : kind_(kind), in_(in), rings_(conical_ring_integrals(in)) {
    const conical_sums p = conical_ring_sums(kind, in, rings_, 0, 1);
    // An amplitude, hence the root: the far field scales fields, where the patterns scale powers.
    reference_ = std::sqrt(static_cast<double>(p.e.real() * p.e.real() + p.e.imag() * p.e.imag()));
}

horn_far_field conical_horn_field::operator()(double theta_rad, double phi_rad) const {
    // The small margin admits 90 degrees despite rounding in the angle. NaN angles, directions
    // behind the aperture and a vanished reference give a zero field.
    if (!(theta_rad <= konst::pi_exact / 2 + 1E-12) || !(reference_ > 0)) return {};
    // The circular aperture's field along x: E_theta carries the E-plane (phi = 0) factor
    // and E_phi the H-plane's, as for any aperture of that symmetry.
    const conical_sums p = conical_ring_sums(kind_, in_, rings_, static_cast<float>(std::sin(theta_rad)),
                                             static_cast<float>(std::cos(theta_rad)));
    // At boresight the two factors are equal, and cos(phi) with -sin(phi) then describes a field
    // along x whatever phi is. Dropping the minus sign would make its direction turn with phi.
    return {std::complex<double>(p.e) / reference_ * std::cos(phi_rad),
            -std::complex<double>(p.h) / reference_ * std::sin(phi_rad)};
}

}  // namespace miran::aperture
