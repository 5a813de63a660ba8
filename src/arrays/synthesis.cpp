/*
 * Computes element weights for three tapers, reads weights from text, converts between beam
 * direction and phase step, and lays the results out over a whole array. The weight functions
 * check their arguments, fill a vector whose slot 0 is unused, and pass it through a final test of
 * its values or return a refusal. The scan and phase conversions come in pairs that undo each
 * other within rounding and range limits, and write their outputs only after the checks have
 * passed. array_amplitudes takes axis weights in that same 1-based layout.
 */
#include "arrays/synthesis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::arrays {

using numeric::arcsin_clamped;
using numeric::computed;
using numeric::engine_status;
using numeric::format_picture;
using numeric::free_format_reader;
using numeric::log10_approx;
using numeric::refuse;
using numeric::round_half_even;

namespace konst = numeric::konst;

namespace {
constexpr float deg = konst::deg_to_rad_f;

// Ties go upwards, not away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.12.
float round_to_hundredths(float v) { return std::floor(v * 100 + 0.5f) / 100; }

engine_status count_check(int n, int limit) {
    if (n < 1 || n > limit) return refuse("elements", "must be 1 to " + std::to_string(limit));
    return computed();
}

engine_status sidelobe_check(float sidelobe_db) {
    if (!(sidelobe_db > 0 && sidelobe_db <= max_sidelobe_db)) return refuse("sidelobe_db", "must lie in 0..380");
    return computed();
}

// The weights as computed, or a refusal when single precision did not hold them.
weight_set finished(std::vector<float> w, bool positive) {
    // Starts at 1 because slot 0 belongs to no element. Chebyshev weights must also be above zero,
    // which catches values that underflowed.
    for (size_t i = 1; i < w.size(); ++i)
        if (!std::isfinite(w[i]) || (positive && !(w[i] > 0)))
            return {refuse("sidelobe_db", "too low a level for this many elements in single precision"), {}};
    return {computed(), std::move(w)};
}
}  // namespace

// The half set a[] runs from the centre outwards to the edge element a[m] = 1, and is then scaled,
// reversed and mirrored into w. For n = 5 at 20 dB, a comes out as 1.932, 1.608, 1 and the weights
// as 0.518, 0.833, 1, 0.833, 0.518.
weight_set chebyshev_weights(int n, float sidelobe_db) {
    if (engine_status st = count_check(n, chebyshev_max_elements); !st.ok()) return {st, {}};
    if (engine_status st = sidelobe_check(sidelobe_db); !st.ok()) return {st, {}};
    std::vector<float> w(size_t(n) + 1, 1.0f);
    // A single element would divide by n - 1 = 0 below.
    if (n == 1) return {computed(), w};
    const float r = std::pow(10.0f, sidelobe_db / 20);
    // The logarithm is arccosh(r), so x0 is the point where the Chebyshev polynomial of order n -
    // 1 reaches r. For n = 5 at 20 dB, r = 10 gives t = 0.748, x0 = 1.293 and wv = 0.402.
    const float t = std::log(r + std::sqrt(r * r - 1)) / float(n - 1);
    const float x0 = (std::exp(t) + std::exp(-t)) * 0.5f;
    const float wv = 1 - 1 / (x0 * x0);
    const bool even = n % 2 == 0;
    const int m = even ? n / 2 : (n - 1) / 2;
    std::vector<float> a(size_t(m) + 1, 0.0f);
    // An even array has no centre element, so a[0] stays unused and a[1] is the innermost pair,
    // which also becomes the norm.
    const int last = even ? m - 1 : m;
    // Each half-set coefficient is a polynomial in wv evaluated by Horner's rule.
    for (int s = 1; s <= last; ++s) {
        float p = 1;
        for (int tt = 1; tt <= s - 1; ++tt) {
            const float f = float(tt) * float((n - 1) - 2 * s + tt) / (float(s - tt) * float(s + 1 - tt));
            p = p * wv * f + 1;
        }
        a[size_t(m - s)] = float(n - 1) * wv * p;
    }
    a[size_t(m)] = 1;
    const float norm = even ? a[1] : a[0];
    // The mirror loop writes elements 1 to m and their partners only, so the middle one of an odd
    // array is set here.
    if (!even) w[size_t(m + 1)] = 1;
    for (int o = 1; o <= m; ++o) {
        w[size_t(o)] = a[size_t(m + 1 - o)] / norm;
        w[size_t(n + 1 - o)] = w[size_t(o)];
    }
    return finished(std::move(w), true);
}

// Places the pattern's zeros, multiplies them out at n points on the unit circle, and recovers the
// n coefficients by an inverse discrete Fourier transform. A polynomial of degree n - 1 is fixed
// by its values at n points, so nothing is lost on the way.
weight_set taylor_weights(int n, float sidelobe_db, int nbar) {
    if (engine_status st = count_check(n, taylor_max_elements); !st.ok()) return {st, {}};
    if (engine_status st = sidelobe_check(sidelobe_db); !st.ok()) return {st, {}};
    if (!(nbar >= 1 && nbar <= max_nbar)) return {refuse("nbar", "must be a whole number from 1 to 1000000"), {}};
    std::vector<float> w(size_t(n) + 1, 1.0f);
    if (n == 1) return {computed(), w};
    const float pi = konst::pi_f;
    const float r = std::pow(10.0f, sidelobe_db / 20);
    const float abar = std::log(r + std::sqrt(r * r - 1)) / pi;
    const float nb = float(nbar);
    // Chosen so that the formula for moved zeros gives exactly n-bar at u = n-bar, where the
    // uniform zeros take over without a jump. At 20 dB and n-bar 4, abar is 0.953 and sigma 1.103.
    const float sigma = nb / std::sqrt(abar * abar + (nb - 0.5f) * (nb - 0.5f));
    // Whichever way a half is rounded, 2k is at least n, so the n - 1 zeros read below are all
    // present: n = 4 gives k = 2 and n = 6 gives k = 4.
    const int k = round_half_even((n + 1) / 2.0);
    // Pattern zeros on the unit circle: the first n-bar - 1 pairs moved by sigma,
    // the rest those of the uniform array.
    std::vector<std::complex<float>> roots(size_t(2 * k) + 1);
    for (int u = 1; u <= k; ++u) {
        const float uu = float(u);
        const float z = u < nbar ? pi * sigma * std::sqrt(abar * abar + (uu - 0.5f) * (uu - 0.5f)) : pi * uu;
        const float c = std::cos(2 * z / float(n));
        const float s = std::sin(2 * z / float(n));
        // Conjugate pairs sit side by side at 2u - 1 and 2u, so taking the first n - 1 entries
        // takes the innermost pairs first.
        roots[size_t(2 * u - 1)] = {c, s};
        roots[size_t(2 * u)] = {c, -s};
    }
    // The weights are the coefficients of the product of (zeta + r) over the first
    // n - 1 zeros. Multiplying the factors out one by one cancels catastrophically
    // once n passes a few dozen (the partial products grow like 2^n); taking the
    // coefficients from the product's values at the n-th roots of unity does not.
    const double two_pi = konst::two_pi_exact;
    std::vector<std::complex<double>> values(static_cast<size_t>(n));
    for (int q = 0; q < n; ++q) {
        const std::complex<double> zeta = std::polar(1.0, two_pi * q / n);
        std::complex<double> prod = 1;
        for (int u = 1; u <= n - 1; ++u)
            prod *= zeta + std::complex<double>(roots[size_t(u)]);
        values[size_t(q)] = prod;
    }
    std::vector<std::complex<double>> b(size_t(n) + 1);
    // The power (p - 1) q is reduced modulo n as an integer, which keeps the angle within one turn
    // and its rounding small. With n at most 1000 the product fits an int.
    for (int p = 1; p <= n; ++p) {
        std::complex<double> sum = 0;
        for (int q = 0; q < n; ++q)
            sum += values[size_t(q)] * std::polar(1.0, -two_pi * double((p - 1) * q % n) / n);
        b[size_t(p)] = sum / double(n);
    }
    // Using zeta + r in place of zeta - r only alternates the signs of the coefficients, and the
    // magnitude removes that.
    for (int p = 1; p <= n; ++p)
        w[size_t(p)] = float(std::abs(b[size_t(p)]));
    // Copied before the division loop, which overwrites this entry. For even n it is the left one
    // of the middle pair.
    const float centre = w[size_t((n + 1) / 2)];
    for (int p = 1; p <= n; ++p)
        w[size_t(p)] /= centre;
    return finished(std::move(w), false);
}

// The spacing cancels from x / length, so beyond rounding it affects only the checks. Four
// elements on a -20 dB pedestal have p = 0.1 and weights 0.444, 0.931, 0.931, 0.444: the peak of
// the cosine falls between the middle two, so none reaches 1.
weight_set pedestal_weights(int n, float spacing_m, float pedestal_db) {
    if (engine_status st = count_check(n, pedestal_max_elements); !st.ok()) return {st, {}};
    const float length = float(n) * spacing_m;
    if (!(spacing_m > 0 && std::isfinite(length))) return {refuse("spacing_cm", "must be positive and finite"), {}};
    if (!(pedestal_db <= 0 && std::isfinite(pedestal_db)))
        return {refuse("pedestal_db", "must be zero or negative and finite"), {}};
    std::vector<float> w(size_t(n) + 1, 1.0f);
    const float p = std::pow(10.0f, pedestal_db / 20);
    for (int i = 1; i <= n; ++i) {
        const float x = -length / 2 + (float(i) - 0.5f) * spacing_m;
        w[size_t(i)] = p + (1 - p) * std::cos(x * konst::pi_f / length);
    }
    return finished(std::move(w), false);
}

coefficient_values read_coefficient_text(const std::string& text, int count) {
    coefficient_values out;
    if (count < 0 || count > max_planar_elements) {
        out.status = refuse("elements", "must be 0 to " + std::to_string(max_planar_elements));
        return out;
    }
    out.values.assign(size_t(count) + 1, 0.0f);
    free_format_reader reader(text);
    float v = 0;
    // The count is tested before the read, so no number past the last wanted one is consumed. The
    // text "1, 0.8" with count 3 gives got = 2 and values 0, 1, 0.8, 0.
    while (out.got < count && reader.next_number(v))
        out.values[size_t(++out.got)] = v;
    return out;
}

namespace {
// k and one spacing as the conversions take them; "from a phase" needs k d > 0.
engine_status spacing_check(float k_rad_per_m, float spacing_m, const char* name, bool from_phase) {
    if (!(k_rad_per_m >= 0 && std::isfinite(k_rad_per_m))) return refuse("freq_ghz", "must be positive and finite");
    // Formed in double so that a large k and spacing do not overflow before the limit is applied.
    // The negated comparison also refuses a NaN spacing. A negative spacing passes unless the
    // caller converts from a phase.
    const double kd = double(k_rad_per_m) * spacing_m;
    if (!(std::fabs(kd) <= max_electrical_size_rad))
        return refuse(name, "is more than a million radians at this frequency");
    if (from_phase && !(kd > 0)) return refuse(name, "must be positive at a positive frequency");
    return computed();
}

// A caller with one angle leaves b at 0, which passes.
engine_status angles_check(float a, const char* a_name, float b = 0, const char* b_name = "") {
    if (!std::isfinite(a)) return refuse(a_name, "must be finite");
    if (!std::isfinite(b)) return refuse(b_name, "must be finite");
    return computed();
}
}  // namespace

// At half-wavelength spacing k d is pi, so a scan of 30 degrees needs a step of -90 degrees.
engine_status linear_phase_from_scan(float scan_deg, float k_rad_per_m, float spacing_m, float& psi_deg) {
    if (engine_status st = angles_check(scan_deg, "scan_theta_deg"); !st.ok()) return st;
    if (engine_status st = spacing_check(k_rad_per_m, spacing_m, "spacing_cm", false); !st.ok()) return st;
    psi_deg = round_to_hundredths(-k_rad_per_m * spacing_m * std::sin(scan_deg * deg) / deg);
    return computed();
}

engine_status linear_scan_from_phase(float psi_deg, float k_rad_per_m, float spacing_m, float& scan_deg) {
    if (engine_status st = angles_check(psi_deg, "phase_shift_x_deg"); !st.ok()) return st;
    if (engine_status st = spacing_check(k_rad_per_m, spacing_m, "spacing_cm", true); !st.ok()) return st;
    const float s = -psi_deg * deg / (k_rad_per_m * spacing_m);
    // A sine of 1 or more in size has no real angle, so the beam is put at the horizon on that
    // side. Otherwise this undoes linear_phase_from_scan: -90 degrees at half-wavelength spacing
    // gives back 30.
    const float theta = std::fabs(s) < 1 ? arcsin_clamped(s) / deg : (s < 0 ? -90.0f : 90.0f);
    scan_deg = round_to_hundredths(theta);
    return computed();
}

engine_status planar_phase_from_scan(float theta_s_deg, float phi_s_deg, float k_rad_per_m, float dx_m, float dy_m,
                                     float& psi_x_deg, float& psi_y_deg) {
    if (engine_status st = angles_check(theta_s_deg, "scan_theta_deg", phi_s_deg, "scan_phi_deg"); !st.ok()) return st;
    if (engine_status st = spacing_check(k_rad_per_m, dx_m, "spacing_x_cm", false); !st.ok()) return st;
    if (engine_status st = spacing_check(k_rad_per_m, dy_m, "spacing_y_cm", false); !st.ok()) return st;
    // This st is the sine of theta; the status objects of the same name ended with their if
    // statements.
    const float st = std::sin(theta_s_deg * deg);
    psi_x_deg = round_to_hundredths(-k_rad_per_m * dx_m * st * std::cos(phi_s_deg * deg) / deg);
    psi_y_deg = round_to_hundredths(-k_rad_per_m * dy_m * st * std::sin(phi_s_deg * deg) / deg);
    return computed();
}

engine_status planar_scan_from_phase(float psi_x_deg, float psi_y_deg, float k_rad_per_m, float dx_m, float dy_m,
                                     float& theta_s_deg, float& phi_s_deg) {
    if (engine_status st = angles_check(psi_x_deg, "phase_shift_x_deg", psi_y_deg, "phase_shift_y_deg"); !st.ok())
        return st;
    if (engine_status st = spacing_check(k_rad_per_m, dx_m, "spacing_x_cm", true); !st.ok()) return st;
    if (engine_status st = spacing_check(k_rad_per_m, dy_m, "spacing_y_cm", true); !st.ok()) return st;
    // psi / d may overflow for tiny spacings: s is then infinite and the beam at 90.
    const float px = psi_x_deg / dx_m;
    const float py = psi_y_deg / dy_m;
    // The phase slopes along x and y combine to sin(theta). With -90 degrees on both axes at
    // half-wavelength spacing s is 0.707, and theta and phi both come out as 45.
    const float s = std::sqrt(px * px + py * py) * deg / k_rad_per_m;
    theta_s_deg = round_to_hundredths(std::fabs(s) < 1 ? arcsin_clamped(s) / deg : 90.0f);
    const float c = psi_x_deg * dy_m;
    float ratio = psi_y_deg * dx_m / c;
    // Both products overflowing would make inf / inf: their quotient in double.
    if (!std::isfinite(c) || !std::isfinite(psi_y_deg * dx_m))
        ratio = float(double(psi_y_deg) * dx_m / (double(psi_x_deg) * dy_m));
    // When c is close to zero the ratio may be infinite or NaN, but it is not used then and phi is
    // set to 90.
    phi_s_deg = round_to_hundredths(std::fabs(c) > 0.001f ? std::atan(ratio) / deg : 90.0f);
    return computed();
}

std::string coefficient_line(int element, float amplitude, float phase_deg) {
    float a = std::fabs(amplitude);
    // The floor keeps the logarithm finite; the level shown never drops below about -60 dB.
    if (a < 0.001f) a = 0.001f;
    float phase = amplitude < 0 ? phase_deg + 180 : phase_deg;
    // Flooring the quotient wraps negative phases as well: -90 becomes 270, and an amplitude of
    // -0.5 at 200 degrees becomes 380 and then 20.
    phase -= std::floor(phase / 360) * 360;
    return format_picture("  ###     ##.###  ###.##   ####.#", {element, a, 20 * log10_approx(a), phase});
}

// The x index runs fastest: with nx = 3, element i = 1 of row j = 2 is stored at 4. A linear array
// does not read wy.
std::vector<float> array_amplitudes(bool planar, int nx, int ny, const std::vector<float>& wx,
                                    const std::vector<float>& wy) {
    std::vector<float> a(size_t(nx) * size_t(ny) + 1, 0.0f);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            a[size_t((j - 1) * nx + i)] = planar ? wx[size_t(i)] * wy[size_t(j)] : wx[size_t(i)];
    return a;
}

// Four elements in a linear array get -1.5, -0.5, 0.5 and 1.5 times psi_x, so the phases sum to
// zero, whereas the planar form starts from 0 at element (1, 1).
std::vector<float> progressive_phases_deg(bool planar, int nx, int ny, float psi_x_deg, float psi_y_deg) {
    std::vector<float> p(size_t(nx) * size_t(ny) + 1, 0.0f);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            p[size_t((j - 1) * nx + i)] = planar ? float(i - 1) * psi_x_deg + float(j - 1) * psi_y_deg
                                                 : (float(i) - float(nx) / 2 - 0.5f) * psi_x_deg;
    return p;
}

}  // namespace miran::arrays
