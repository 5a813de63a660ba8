#include "microstrip/patch_pattern.h"

#include <cmath>

#include "arrays/element_fields.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace {
constexpr float deg_to_rad = 0.0174533f;
constexpr double pi = 3.141592665;

float level_db(float ratio) { return ratio > 1E-6f ? 10.0f * log10_approx(ratio) : -60.0f; }
}  // namespace

void patch_field(const patch_geometry& g, float k_rad_per_m, float sin_theta, float cos_theta, float sin_phi,
                 float cos_phi, float& e_theta, float& e_phi) {
    e_theta = 1;
    e_phi = 1;
    if (g.shape == patch_shape::rectangular)
        rect_patch_field('X', sin_theta, cos_theta, sin_phi, cos_phi, g.length_m, g.width_m, k_rad_per_m, e_theta,
                         e_phi);
    else
        circ_patch_field('X', sin_theta, cos_theta, sin_phi, cos_phi, g.radius_m, k_rad_per_m, e_theta, e_phi);
}

void patch_pattern_cuts(const patch_geometry& g, float k_rad_per_m, patch_pattern_store& out,
                        const std::function<void(int)>& progress) {
    if (progress) progress(-1);
    float p_e[91], p_h[91];
    float peak = 0;
    for (int i = 0; i <= 90; ++i) {
        const float theta = static_cast<float>(i) * deg_to_rad;
        const float st = std::sin(theta), ct = std::cos(theta);
        float et, ep;
        patch_field(g, k_rad_per_m, st, ct, 0, 1, et, ep);
        p_e[i] = et * et;
        patch_field(g, k_rad_per_m, st, ct, 1, 0, et, ep);
        p_h[i] = ep * ep;
        if (p_e[i] > peak) peak = p_e[i];
        if (progress) progress(round_half_even(10.0 * i / 90.0));
    }
    for (int i = 0; i <= 90; ++i) {
        // A zero peak (no E-plane field at all) leaves every level at the floor.
        const float re = peak > 0 ? p_e[i] / peak : 0;
        const float rh = peak > 0 ? p_h[i] / peak : 0;
        for (int sgn : {1, -1}) {
            const int at = 91 + sgn * i;
            out.angle_deg[at] = static_cast<float>(sgn * i);
            out.e_plane_db[at] = level_db(re);
            out.h_plane_db[at] = level_db(rh);
        }
    }
    if (progress) progress(11);
}

float patch_directivity_db(const patch_geometry& g, float k_rad_per_m, const std::function<void(int)>& progress) {
    if (progress) progress(-1);
    const float step = static_cast<float>(1.5707963325 / 24.0);
    float sum = 0;
    for (int a = 1; a <= 25; ++a) {
        const float theta = static_cast<float>(a - 1) * step;
        const float st = std::sin(theta), ct = std::cos(theta);
        const float wa = (a == 1 || a == 25) ? 1.0f : (a % 2 == 0 ? 4.0f : 2.0f);
        for (int b = 1; b <= 25; ++b) {
            const float phi = static_cast<float>(b - 1) * step;
            const float wb = (b == 1 || b == 25) ? 1.0f : (b % 2 == 0 ? 4.0f : 2.0f);
            float et, ep;
            patch_field(g, k_rad_per_m, st, ct, std::sin(phi), std::cos(phi), et, ep);
            sum += wa * wb * (et * et + ep * ep) * st;
        }
        if (progress) progress(round_half_even(10.0 * a / 25.0));
    }
    const float total = sum * 4.0f * step * step / 9.0f;
    float et, ep;
    patch_field(g, k_rad_per_m, 0, 1, 0, 1, et, ep);
    const float u0 = et * et + ep * ep;
    const float d = static_cast<float>(4.0 * pi * u0 / total);
    if (progress) progress(11);
    return 10.0f * log10_approx(d);
}
