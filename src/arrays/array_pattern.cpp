#include "arrays/array_pattern.h"

#include <algorithm>
#include <cmath>

#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace {
constexpr float deg = 0.0174533f;
}  // namespace

double uniform_factor(int n, double x) {
    const double s = std::sin(x / 2);
    if (std::fabs(s) < 1e-9) return 1;
    return std::sin(n * x / 2) / (s * n);
}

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
    float c = 0;
    float s = 0;
    for (int j = 1; j <= ny; ++j) {
        for (int i = 1; i <= a.nx; ++i) {
            const size_t m = size_t((j - 1) * a.nx + i);
            const float x = float(i - 1) * kdu + float(j - 1) * kdv + a.phase_deg[m] * deg;
            c += a.amplitude[m] * std::cos(x);
            s += a.amplitude[m] * std::sin(x);
        }
    }
    return c * c + s * s;
}

bool array_direction_power(const array_setup& a, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                           float& p_theta, float& p_phi) {
    float et = 1;
    float ep = 1;
    const bool ok = element_field(a.element, sin_theta, cos_theta, sin_phi, cos_phi, a.k_rad_per_m, et, ep);
    const float af = array_power(a, sin_theta * cos_phi, sin_theta * sin_phi);
    p_theta = et * et * af;
    p_phi = ep * ep * af;
    return ok;
}

pattern_cut compute_pattern_cut(const array_setup& a, float cut_deg, float increment_deg, const progress_fn& progress) {
    pattern_cut cut;
    cut.points = round_half_even(180.0 / increment_deg + 1);
    const size_t n = size_t(cut.points) + 1;
    cut.angle_deg.assign(n, 0.0f);
    cut.level_db.assign(n, 0.0f);
    cut.level_phi_db.assign(a.planar ? n : 0, 0.0f);
    std::vector<float> p_theta(n, 0.0f);
    std::vector<float> p_phi(n, 0.0f);
    const float cos_p = std::cos(cut_deg * deg);
    const float sin_p = std::sin(cut_deg * deg);
    report(progress, -1);
    float peak = 0;
    for (int j = 1; j <= cut.points; ++j) {
        const float theta = float(j - 1) * increment_deg - 90;
        cut.angle_deg[size_t(j)] = theta;
        float pt = 0;
        float pp = 0;
        if (!array_direction_power(a, std::sin(theta * deg), std::cos(theta * deg), sin_p, cos_p, pt, pp))
            cut.element_error = true;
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
    auto level = [peak](float p) {
        if (!(peak > 0)) return -60.0f;
        const float r = p / peak;
        return r > 0.000001f ? 10 * log10_approx(r) : -60.0f;
    };
    for (size_t j = 1; j < n; ++j) {
        cut.level_db[j] = level(p_theta[j]);
        if (a.planar) cut.level_phi_db[j] = level(p_phi[j]);
    }
    cut.peak = peak;
    report(progress, 11);
    return cut;
}
