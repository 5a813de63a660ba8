#include "lines/full_wave.h"

#include <cmath>

#include "numeric/math_functions.h"

namespace {
constexpr float pi = 3.14159265f;
constexpr float two_pi = 6.2831853f;

// Simpson weight of point j of 1..last.
float simpson_weight(int j, int last) {
    if (j == 1 || j == last) return 1;
    return j % 2 == 0 ? 4.0f : 2.0f;
}

// Closed-form integral of the subtracted large-kx asymptote (1 + sin(w kx)) / (kx^2 + k0^2).
float asymptote_tail(float k0, float w, float quarter_wave_term) {
    const float x = k0 * w;
    const float e1s = -0.577216f - std::log(x) + x - x * x / 4 + x * x * x / 18;
    const float eis = std::log(x) + 0.577216f + x + x * x / 4 + x * x * x / 18;
    return (std::exp(x) * e1s + std::exp(-x) * eis) * 0.5f / k0 + quarter_wave_term;
}

// The transverse wavenumber in the substrate is 0 on a single kx; its limit stands there.
float nonzero(float v, float k0) { return v != 0 ? v : 1e-6f * k0; }
}  // namespace

float green_eef(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    (void)beta;
    const float er = p.eps_r, k0_sq = p.k0_sq, h = p.h;
    const float g = kx * kx + beta_sq;
    const float u = -std::sqrt(g - k0_sq);
    if (er * k0_sq >= g) {
        const float v = nonzero(std::sqrt(er * k0_sq - g), p.k0);
        const float c = std::cos(h * v), s = std::sin(h * v);
        const float te = v * c - u * s, tm = er * u * c + v * s;
        return ((er * k0_sq - beta_sq) * u * c / te + (k0_sq - beta_sq) * v * s / te) * s / tm;
    }
    const float v = -std::sqrt(g - er * k0_sq);
    if (-v * h <= 9) {
        const float e = std::exp(h * v);
        const float c = (1 / e + e) / 2, s = (e - 1 / e) / 2;
        const float te = v * c - u * s, tm = er * u * c - v * s;
        return ((er * k0_sq - beta_sq) * u * c / te - (k0_sq - beta_sq) * v * s / te) * s / tm;
    }
    return k0_sq / (v + u) - beta_sq / (er * u + v);
}

float green_z0(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    const float er = p.eps_r, k0_sq = p.k0_sq, h = p.h;
    const float g = kx * kx + beta_sq;
    const float u = -std::sqrt(g - k0_sq);
    if (er * k0_sq >= g) {
        const float v = nonzero(std::sqrt(er * k0_sq - g), p.k0);
        const float c = std::cos(h * v), s = std::sin(h * v);
        return beta * u * s / ((er * u * c + v * s) * v);
    }
    const float v = -std::sqrt(g - er * k0_sq);
    if (-v * h <= 6) {
        const float e = std::exp(h * v);
        const float c = (1 / e + e) / 2, s = (e - 1 / e) / 2;
        return beta * u * s / ((er * u * c - v * s) * v);
    }
    return -beta * u / ((er * u + v) * v);
}

float spectral_integral(const full_wave_problem& p, float a, float b, float beta, float beta_sq, int n) {
    const float step = (b - a) / float(n);
    const float asym = 2 * (p.k0_sq / 2 - beta_sq / (p.eps_r + 1)) / (p.w * pi);
    float sum = 0;
    for (int j = 1; j <= n + 1; ++j) {
        const float kx = a + float(j - 1) * step;
        const float j0 = bessel_j0(p.w * kx / 2);
        const float term =
            green_eef(p, beta, beta_sq, kx) * j0 * j0 - asym * (1 + std::sin(p.w * kx)) / (kx * kx + p.k0_sq);
        sum += simpson_weight(j, n + 1) * term;
    }
    return sum * step / 3;
}

float eef_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                   const full_wave_progress_fn& progress) {
    const float k0 = p.k0;
    const float beta = std::sqrt(x) * k0;
    const float beta_sq = beta * beta;
    const float limit = (0.8f / (p.h * k0) + 100) * k0;
    const int third = static_cast<int>(std::floor(1.6f * limit * 50 / (100 * k0) * 0.5f)) * 4;
    const float root_er_k0 = std::sqrt(p.eps_r) * k0;
    float f = spectral_integral(p, 0, k0, -beta, beta_sq, 50) +
              spectral_integral(p, k0, root_er_k0, -beta, beta_sq, 50) +
              spectral_integral(p, root_er_k0, limit, -beta, beta_sq, third);
    const float asym = 2 * (p.k0_sq / 2 - beta_sq / (p.eps_r + 1)) / (p.w * pi);
    f += asym * asymptote_tail(k0, p.w, pi / (2 * k0));
    if (counter < 9) ++counter;
    ++evaluations;
    if (progress) progress(counter, x, f);
    return f;
}

float fastrt(float lower, float upper, int steps, float tolerance, const full_wave_problem& p, int& counter,
             int& evaluations, bool& exceeded, const full_wave_progress_fn& progress,
             const full_wave_message_fn& message) {
    const float step = (upper - lower) / float(steps);
    float x0 = lower;
    float f0 = eef_function(p, x0, counter, evaluations, progress);
    float bracket_lo = 0, bracket_hi = 0;
    for (int i = 2; i <= steps + 1; ++i) {
        const float x = lower + float(i - 1) * step;
        const float f = eef_function(p, x, counter, evaluations, progress);
        const bool changed = f0 * f < 0;
        if (changed) {
            bracket_lo = x0;
            bracket_hi = x;
        }
        x0 = x;
        f0 = f;
        if (changed) break;
    }
    const bool bracketed = bracket_hi > bracket_lo;
    for (int pass = 1;; ++pass) {
        const float f1 = eef_function(p, x0 + 0.001f, counter, evaluations, progress);
        const float slope = (f1 - f0) / 0.001f;
        float next = x0 - f0 / slope;
        // A trial value of 1 or less has no bound wave (and no real square root in the Green's
        // functions): step back into the bracket, or halfway towards 1.
        constexpr float floor = 1 + 1.0f / 1048576;  // the smallest excess kept over 1
        if (!std::isfinite(next) || next < floor)
            next = bracketed ? 0.5f * (bracket_lo + bracket_hi) : std::fmax(floor, 0.5f * (1 + x0));
        x0 = next;
        f0 = eef_function(p, x0, counter, evaluations, progress);
        if (std::fabs(f0 / slope) < tolerance) return x0;
        if (pass > 100) {
            exceeded = true;
            if (message) message("iterations exceeded in fastrt");
            return x0;
        }
    }
}

full_wave_result microstrip_full_wave(float height_m, float width_m, float& eps_r, float freq_ghz,
                                      const full_wave_progress_fn& progress, const full_wave_message_fn& message) {
    full_wave_result r;
    const float k0 = two_pi * freq_ghz / 0.3f;
    if (eps_r < 1.001f) eps_r = 1.001f;
    const full_wave_problem p{height_m, width_m, eps_r, k0, k0 * k0};
    const float e_q = (eps_r + 1) / 2 + 0.5f * (eps_r - 1) / std::sqrt(1 + 10 * height_m / width_m);
    const float lower = 0.9f * (e_q - 1) + 1;
    float upper = 0.999f * eps_r;
    // Near eps_r = 1 the plain upper bound drops below the lower one (and below 1).
    if (!(upper > lower)) upper = 1 + 0.999f * (eps_r - 1);
    int counter = 0;
    r.eps_eff = fastrt(lower, upper, 4, 1e-4f, p, counter, r.evaluations, r.iterations_exceeded, progress, message);

    const float beta = -std::sqrt(r.eps_eff) * k0;
    const float beta_sq = beta * beta;
    const float limit = (1 / (height_m * k0) + 150) * k0;
    const int m = 10 * static_cast<int>(std::floor(0.65f * limit / k0));
    const float step = limit / float(m);
    const float c = 2 * beta / (width_m * pi * (eps_r + 1));
    float s = 0;
    for (int j = 1; j <= m + 1; ++j) {
        const float kx = float(j - 1) * step;
        const float j0 = bessel_j0(width_m * kx / 2);
        s -= simpson_weight(j, m + 1) *
             (green_z0(p, beta, beta_sq, kx) * j0 * j0 - c * (1 + std::sin(width_m * kx)) / (kx * kx + p.k0_sq));
    }
    s = s * step / 3;
    s -= c * asymptote_tail(k0, width_m, 1.5709f / k0);
    r.z0_ohm = 120 * s / k0;
    return r;
}
