#include "wire/infinite_array.h"

#include <cmath>
#include <vector>

#include "numeric/format.h"

namespace {
constexpr double two_pi = 6.2831853;
constexpr float deg_to_rad = 0.0174533f;

bool zero_divisor(complex_f c) { return c.re * c.re + c.im * c.im == 0.0f; }
}  // namespace

float pws_transform(float h, float kx, float ke) {
    const float t = ke * h;
    if (std::fabs(kx * kx - ke * ke) * h * h >= 0.00001f)
        return 2.0f * ke * (std::cos(kx * h) - std::cos(t)) / ((ke * ke - kx * kx) * std::sin(t));
    return h;  // the limit at kx = ke
}

float strip_transform(float w, float ky) {
    const float x = ky * w / 2.0f;
    if (std::fabs(x) >= 0.001f) return std::sin(x) / x;
    return 1.0f;
}

slab_green grounded_slab_green(float k0, float k0_sq, float er, float d, float kx, float ky) {
    slab_green out;
    const float beta_sq = kx * kx + ky * ky;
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
        complex_f j_k1_s = k1;
        complex_scale(s, j_k1_s);
        complex_times_j(j_k1_s);
        const complex_f te = complex_add({k2 * c, 0.0f}, j_k1_s);
        complex_f er_k1_c = k1;
        complex_scale(er * c, er_k1_c);
        const complex_f tm = complex_add(er_k1_c, {0.0f, k2 * s});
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
    const float g1 = -k1.im;
    if (g2 * d < 9.0f) {
        const float e = std::exp(-g2 * d);
        const float ch = (1.0f / e + e) / 2.0f;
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
    out.g = {k0_sq / (g1 + g2) - kx * kx / (er * g1 + g2), 0.0f};
    return out;
}

scan_impedance infinite_array_impedance(float h, float w, float k0, float er, float d, float u, float v, float a,
                                        float b, const std::function<void(int)>& progress) {
    constexpr int n_max = floquet_harmonics;
    const float ke = k0 * std::sqrt((er + 1.0f) / 2.0f);
    const float kx0 = u * k0;
    const float ky0 = v * k0;
    const float k0_sq = k0 * k0;
    if (progress) progress(-1);
    // Index n + n_max holds harmonic n.
    float ky[2 * n_max + 1];
    float fy_sq[2 * n_max + 1];
    for (int n = -n_max; n <= n_max; ++n) {
        ky[n + n_max] = static_cast<float>(n * two_pi / b + ky0);
        const float fy = strip_transform(w, ky[n + n_max]);
        fy_sq[n + n_max] = fy * fy;
    }
    scan_impedance out;
    complex_f z;
    for (int m = -n_max; m <= n_max; ++m) {
        const float kx = static_cast<float>(m * two_pi / a + kx0);
        const float f = pws_transform(h, kx, ke);
        const float f_sq = f * f;
        for (int n = -n_max; n <= n_max; ++n) {
            const slab_green g = grounded_slab_green(k0, k0_sq, er, d, kx, ky[n + n_max]);
            if (g.pole) out.blind = true;
            complex_f term = g.g;
            complex_scale(f_sq * fy_sq[n + n_max], term);
            z = complex_add(z, term);
        }
        if (progress) progress(round_half_even((m + 61) * 10.0 / 121.0));
    }
    if (progress) progress(11);
    complex_times_j(z);
    complex_scale(static_cast<float>(377.0 / (a * b * k0)), z);
    out.z = z;
    if (!std::isfinite(z.re) || !std::isfinite(z.im)) out.blind = true;
    if (out.blind) out.z = {};
    return out;
}

float free_space_k(float freq_ghz) { return static_cast<float>(freq_ghz * 6.2831853 / 0.3); }

int scan_angle_count(float step_deg) {
    const float n = std::floor(90.0f / step_deg + 1.0f);
    // Held below the int range so a tiny step is refused rather than overflowing.
    return n < 1e6f ? static_cast<int>(n) : 1000000;
}

bool infinite_array_inputs_valid(const infinite_array_inputs& in) {
    if (!(in.e_spacing_cm > 0 && in.h_spacing_cm > 0 && in.length_cm > 0 && in.width_cm > 0 && in.thickness_cm > 0 &&
          in.freq_ghz > 0 && in.step_deg > 0))
        return false;
    if (!(in.er >= 1.0f)) return false;
    for (float x : {in.e_spacing_cm, in.h_spacing_cm, in.length_cm, in.width_cm, in.thickness_cm, in.er, in.freq_ghz,
                    in.phi_deg, in.step_deg})
        if (!std::isfinite(x)) return false;
    const int ns = scan_angle_count(in.step_deg);
    return ns >= 1 && ns <= max_scan_angles;
}

scan_impedance infinite_array_at(const infinite_array_inputs& in, float theta_deg,
                                 const std::function<void(int)>& progress) {
    const float theta = theta_deg * deg_to_rad;
    const float phi = in.phi_deg * deg_to_rad;
    const float u = std::sin(theta) * std::cos(phi);
    const float v = std::sin(theta) * std::sin(phi);
    return infinite_array_impedance(in.length_cm / 100.0f / 2.0f, in.width_cm / 100.0f, free_space_k(in.freq_ghz),
                                    in.er, in.thickness_cm / 100.0f, u, v, in.e_spacing_cm / 100.0f,
                                    in.h_spacing_cm / 100.0f, progress);
}
