/*
 * Computes the radiation of a linear or planar array: the array factor times the field of one
 * element. array_setup_check is the gate for a setup, and compute_pattern_cut runs it before
 * sampling a cut through array_direction_power and array_power, then converts the powers to dB
 * below the peak. array_far_field is a separate path that keeps the phase and works its array
 * factor in double. Both paths use uniform_factor when the setup is marked closed_form and
 * otherwise sum over the elements. Amplitudes, phases and cut samples are indexed from 1, with
 * slot 0 unused.
 */
#include "arrays/array_pattern.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::arrays {

using numeric::computed;
using numeric::engine_status;
using numeric::log10_approx;
using numeric::progress_fn;
using numeric::refuse;
using numeric::report;
using numeric::round_half_even;

namespace konst = numeric::konst;

namespace {
constexpr float deg = konst::deg_to_rad_f;
}  // namespace

// Sum of n equal elements with phase step x, divided by n so that the main beam is 1. For n = 10
// and x = 0.2 it is sin(1) / (10 sin(0.1)), about 0.843. The early return avoids 0 / 0 where sin(x
// / 2) vanishes. n must be at least 1.
double uniform_factor(int n, double x) {
    const double s = std::sin(x / 2);
    if (std::fabs(s) < 1e-9) return 1;
    return std::sin(n * x / 2) / (s * n);
}

namespace {
int total_elements(const array_setup& a) { return a.nx * (a.planar ? a.ny : 1); }

// A linear array must have ny equal to 1, not merely ignore it. Each axis is bounded before the
// product is taken, so nx * ny cannot overflow int.
engine_status count_check(const array_setup& a) {
    const char* x_name = a.planar ? "elements_x" : "elements";
    const int limit = a.planar ? max_planar_elements : max_linear_elements;
    if (a.nx < 1 || a.nx > limit) return refuse(x_name, "must be 1 to " + std::to_string(limit));
    if (!a.planar) return a.ny == 1 ? computed() : refuse("elements_y", "must be 1 for a linear array");
    if (a.ny < 1 || a.ny > limit) return refuse("elements_y", "must be 1 to " + std::to_string(limit));
    if (a.nx * a.ny > limit) return refuse("elements_y", "makes more than " + std::to_string(limit) + " elements");
    return computed();
}

// Takes the magnitude, so a negative spacing is accepted here, unlike in the typed entries. NaN
// compares false and is refused.
bool electrical_size_ok(float k_rad_per_m, float d_m) {
    return std::fabs(double(k_rad_per_m) * d_m) <= max_electrical_size_rad;
}
}  // namespace

// What must hold depends on closed_form: that path reads only the phase shifts, so the excitation
// vectors are tested only for the element sum.
engine_status array_setup_check(const array_setup& a) {
    if (engine_status st = count_check(a); !st.ok()) return st;
    if (!(a.k_rad_per_m >= 0 && std::isfinite(a.k_rad_per_m)))
        return refuse("freq_ghz", "must be zero or positive and finite");
    const char* dx_name = a.planar ? "spacing_x_cm" : "spacing_cm";
    if (!electrical_size_ok(a.k_rad_per_m, a.dx_m))
        return refuse(dx_name, "is more than a million radians at this frequency");
    if (a.planar && !electrical_size_ok(a.k_rad_per_m, a.dy_m))
        return refuse("spacing_y_cm", "is more than a million radians at this frequency");
    if (engine_status st = element_check(a.element, a.k_rad_per_m); !st.ok()) return st;
    if (a.closed_form) {
        if (!std::isfinite(a.psi_x_rad)) return refuse("phase_shift_x_deg", "must be finite");
        if (!std::isfinite(a.psi_y_rad)) return refuse("phase_shift_y_deg", "must be finite");
    } else {
        // One more than the element count, because index 0 is not used.
        const size_t n = size_t(total_elements(a)) + 1;
        if (a.amplitude.size() < n) return refuse("amplitudes", "one for every element");
        if (a.phase_deg.size() < n) return refuse("phases", "one for every element");
        float largest = 0;
        for (size_t m = 1; m < n; ++m) {
            if (!std::isfinite(a.amplitude[m])) return refuse("amplitudes", "must be finite");
            if (!std::isfinite(a.phase_deg[m])) return refuse("phases", "must be finite");
            largest = std::max(largest, std::fabs(a.amplitude[m]));
        }
        // An all-zero excitation is allowed. The upper bound matters because array_power squares
        // the sum in float: an amplitude near 1e20 would square past float range.
        if (largest != 0 && !(largest >= min_peak_amplitude && largest <= max_peak_amplitude))
            return refuse("amplitudes", "the largest must lie within 1/1024..1024 (scale them)");
    }
    if (a.beam_known && !std::isfinite(a.beam_theta_deg)) return refuse("scan_theta_deg", "must be finite");
    if (a.beam_known && !std::isfinite(a.beam_phi_deg)) return refuse("scan_phi_deg", "must be finite");
    return computed();
}

// The range test comes first so that the division never meets zero, and its negated form refuses
// NaN. An increment of 1 gives 181 points; 0.05 would give 3601 and is refused.
engine_status cut_increment_check(float increment_deg) {
    if (!(increment_deg > 0 && increment_deg <= 180)) return refuse("increment_deg", "must lie in 0..180");
    if (round_half_even(180.0 / increment_deg + 1) > max_cut_points)
        return refuse("increment_deg", "gives more than 3600 points");
    return computed();
}

// Returns the squared magnitude of the array factor, with u = sin(theta) cos(phi) and v =
// sin(theta) sin(phi). The closed form is normalised to 1 at its maximum while the sum is not, so
// values from the two are comparable only after dividing by a peak, as compute_pattern_cut does.
float array_power(const array_setup& a, float u, float v) {
    if (a.closed_form) {
        const float x = a.k_rad_per_m * a.dx_m * u + a.psi_x_rad;
        double af = uniform_factor(a.nx, x);
        if (a.planar) {
            const float y = a.k_rad_per_m * a.dy_m * v + a.psi_y_rad;
            af *= uniform_factor(a.ny, y);
        }
        return float(af * af);
    }
    const float kdu = a.k_rad_per_m * a.dx_m * u;
    const float kdv = a.planar ? a.k_rad_per_m * a.dy_m * v : 0.0f;
    const int ny = a.planar ? a.ny : 1;
    const size_t last = size_t(a.nx) * size_t(ny);
    // Both vectors must reach index last, so a setup that has not been checked yields zero power
    // instead of a read past the end.
    if (a.nx < 1 || ny < 1 || a.amplitude.size() <= last || a.phase_deg.size() <= last) return 0;
    float c = 0;
    float s = 0;
    for (int j = 1; j <= ny; ++j) {
        for (int i = 1; i <= a.nx; ++i) {
            // Elements run along x first: with nx = 5, the element i = 2, j = 3 is number 12.
            const size_t m = size_t((j - 1) * a.nx + i);
            const float x = float(i - 1) * kdu + float(j - 1) * kdv + a.phase_deg[m] * deg;
            c += a.amplitude[m] * std::cos(x);
            s += a.amplitude[m] * std::sin(x);
        }
    }
    return c * c + s * s;
}

// Squares the element's two field components and multiplies each by the same array power. The
// outputs are written even when the returned element status is a refusal.
engine_status array_direction_power(const array_setup& a, float sin_theta, float cos_theta, float sin_phi,
                                    float cos_phi, float& p_theta, float& p_phi) {
    float et = 1;
    float ep = 1;
    engine_status ok = element_field(a.element, sin_theta, cos_theta, sin_phi, cos_phi, a.k_rad_per_m, et, ep);
    const float af = array_power(a, sin_theta * cos_phi, sin_theta * sin_phi);
    p_theta = et * et * af;
    p_phi = ep * ep * af;
    return ok;
}

// Needs a setup that array_setup_check has accepted, because the sum indexes amplitude and phase
// without testing their sizes.
numeric::far_field_value array_far_field(const array_setup& a, double theta_rad, double phi_rad) {
    const double st = std::sin(theta_rad), ct = std::cos(theta_rad), sp = std::sin(phi_rad), cp = std::cos(phi_rad);
    // An element on a ground plane does not radiate below it, so the array work is skipped there.
    if (ct < 0 && element_on_ground(a.element)) return {};
    float et = 1, ep = 1;
    element_field(a.element, float(st), float(ct), float(sp), float(cp), a.k_rad_per_m, et, ep);
    const double kdu = double(a.k_rad_per_m) * a.dx_m * st * cp;
    const double kdv = a.planar ? double(a.k_rad_per_m) * a.dy_m * st * sp : 0.0;
    const int ny = a.planar ? a.ny : 1;
    std::complex<double> af;
    if (a.closed_form) {
        af = uniform_factor(a.nx, kdu + a.psi_x_rad) * (a.planar ? uniform_factor(a.ny, kdv + a.psi_y_rad) : 1.0);
    } else {
        // Positions are measured from the array's centre, so the spacing terms are symmetric about
        // it. Ten elements along x sit at -4.5 to 4.5 spacings.
        const double cx = (a.nx - 1) / 2.0, cy = (ny - 1) / 2.0;
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= a.nx; ++i) {
                const size_t m = size_t((j - 1) * a.nx + i);
                const double x = (i - 1 - cx) * kdu + (j - 1 - cy) * kdv + double(a.phase_deg[m] * deg);
                af += std::polar(double(a.amplitude[m]), x);
            }
    }
    return {double(et) * af, double(ep) * af};
}

// Samples theta upward from -90 degrees. On a refusal the vectors stay empty and no progress is
// reported.
pattern_cut compute_pattern_cut(const array_setup& a, float cut_deg, float increment_deg, const progress_fn& progress) {
    pattern_cut cut;
    cut.status = array_setup_check(a);
    if (cut.status.ok() && !std::isfinite(cut_deg)) cut.status = refuse("cut_deg", "must be finite");
    if (cut.status.ok()) cut.status = cut_increment_check(increment_deg);
    if (!cut.status.ok()) return cut;
    cut.points = round_half_even(180.0 / increment_deg + 1);
    const size_t n = size_t(cut.points) + 1;
    cut.angle_deg.assign(n, 0.0f);
    cut.level_db.assign(n, 0.0f);
    // Left empty for a linear array, whose two components are added into the single level_db
    // curve.
    cut.level_phi_db.assign(a.planar ? n : 0, 0.0f);
    std::vector<float> p_theta(n, 0.0f);
    std::vector<float> p_phi(n, 0.0f);
    const float cos_p = std::cos(cut_deg * deg);
    const float sin_p = std::sin(cut_deg * deg);
    // Progress runs from -1 before the first point, through 0 to 10 during the sweep, to 11 once
    // the levels are ready.
    report(progress, -1);
    float peak = 0;
    for (int j = 1; j <= cut.points; ++j) {
        // Computed from the index instead of by repeated addition, so rounding does not build up
        // along the cut. At a 1-degree increment, j = 91 gives 0.
        const float theta = float(j - 1) * increment_deg - 90;
        cut.angle_deg[size_t(j)] = theta;
        float pt = 0;
        float pp = 0;
        array_direction_power(a, std::sin(theta * deg), std::cos(theta * deg), sin_p, cos_p, pt, pp);
        // A planar array keeps the two components apart but shares one peak, so their levels can
        // be compared directly.
        if (a.planar) {
            p_theta[size_t(j)] = pt;
            p_phi[size_t(j)] = pp;
            peak = std::max(peak, pt);
            peak = std::max(peak, pp);
        } else {
            p_theta[size_t(j)] = pt + pp;
            peak = std::max(peak, pt + pp);
        }
        report(progress, round_half_even(10.0 * j / cut.points));
    }
    // Levels stop at -60 dB, which is the power ratio 0.000001, and this also keeps zero out of
    // the logarithm. Half the peak power gives about -3 dB. With a zero peak, as for all-zero
    // amplitudes, each point gets -60 and the division is avoided.
    auto level = [peak](float p) {
        if (!(peak > 0)) return -60.0f;
        const float r = p / peak;
        return r > 0.000001f ? 10 * log10_approx(r) : -60.0f;
    };
    // A second pass is needed because the peak is known only after the whole cut has been sampled.
    for (size_t j = 1; j < n; ++j) {
        cut.level_db[j] = level(p_theta[j]);
        if (a.planar) cut.level_phi_db[j] = level(p_phi[j]);
    }
    cut.peak = peak;
    report(progress, 11);
    return cut;
}

}  // namespace miran::arrays
