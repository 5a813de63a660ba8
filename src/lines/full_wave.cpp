#include "lines/full_wave.h"

#include <algorithm>
#include <cmath>

#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace {
constexpr float pi = konst::pi_f;
constexpr float two_pi = konst::two_pi_k_f;

bool positive(float v) { return std::isfinite(v) && v > 0; }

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

// Upper limits of the dispersion function's third range and of the impedance integral, and
// their interval counts, in float: before the domain check they may overflow.
float eef_limit(const full_wave_problem& p) { return (0.8f / (p.h * p.k0) + 100) * p.k0; }
float eef_third_intervals(const full_wave_problem& p) {
    return std::floor(1.6f * eef_limit(p) * 50 / (100 * p.k0) * 0.5f) * 4;
}
float z0_limit(const full_wave_problem& p) { return (1 / (p.h * p.k0) + 150) * p.k0; }
float z0_intervals(const full_wave_problem& p) { return 10 * std::floor(0.65f * z0_limit(p) / p.k0); }

float green_eef_at(const full_wave_problem& p, float beta_sq, float kx) {
    const float er = p.eps_r, k0_sq = p.k0 * p.k0, h = p.h;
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

float green_z0_at(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    const float er = p.eps_r, k0_sq = p.k0 * p.k0, h = p.h;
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

// The amplitude of the subtracted asymptote.
float asymptote_scale(const full_wave_problem& p, float beta_sq) {
    return 2 * (p.k0 * p.k0 / 2 - beta_sq / (p.eps_r + 1)) / (p.w * pi);
}

float simpson_sum(const full_wave_problem& p, float a, float b, float beta_sq, int n) {
    const float step = (b - a) / float(n);
    const float asym = asymptote_scale(p, beta_sq);
    float sum = 0;
    for (int j = 1; j <= n + 1; ++j) {
        const float kx = a + float(j - 1) * step;
        const float j0 = bessel_j0(p.w * kx / 2);
        const float term =
            green_eef_at(p, beta_sq, kx) * j0 * j0 - asym * (1 + std::sin(p.w * kx)) / (kx * kx + p.k0 * p.k0);
        sum += simpson_weight(j, n + 1) * term;
    }
    return sum * step / 3;
}

float dispersion_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                          const full_wave_progress_fn& progress) {
    const float k0 = p.k0;
    const float beta = std::sqrt(x) * k0;
    const float beta_sq = beta * beta;
    const float limit = eef_limit(p);
    const int third = static_cast<int>(eef_third_intervals(p));
    const float root_er_k0 = std::sqrt(p.eps_r) * k0;
    float f = simpson_sum(p, 0, k0, beta_sq, 50) + simpson_sum(p, k0, root_er_k0, beta_sq, 50) +
              simpson_sum(p, root_er_k0, limit, beta_sq, third);
    f += asymptote_scale(p, beta_sq) * asymptote_tail(k0, p.w, pi / (2 * k0));
    if (counter < 9) ++counter;
    ++evaluations;
    if (progress) progress(counter, x, f);
    return f;
}

// The root finder on a checked problem and bounds; the estimate stays finite and above 1.
fastrt_result find_root(float lower, float upper, int steps, float tolerance, const full_wave_problem& p, int& counter,
                        int& evaluations, const full_wave_progress_fn& progress, const full_wave_message_fn& message) {
    fastrt_result r;
    const float step = (upper - lower) / float(steps);
    float x0 = lower;
    float f0 = dispersion_function(p, x0, counter, evaluations, progress);
    float bracket_lo = 0, bracket_hi = 0;
    for (int i = 2; i <= steps + 1; ++i) {
        const float x = lower + float(i - 1) * step;
        const float f = dispersion_function(p, x, counter, evaluations, progress);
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
        const float f1 = dispersion_function(p, x0 + 0.001f, counter, evaluations, progress);
        const float slope = (f1 - f0) / 0.001f;
        float next = x0 - f0 / slope;
        // A trial value of 1 or less has no bound wave (and no real square root in the Green's
        // functions): step back into the bracket, or halfway towards 1.
        constexpr float floor = 1 + 1.0f / 1048576;  // the smallest excess kept over 1
        if (!std::isfinite(next) || next < floor)
            next = bracketed ? 0.5f * (bracket_lo + bracket_hi) : std::fmax(floor, 0.5f * (1 + x0));
        x0 = next;
        f0 = dispersion_function(p, x0, counter, evaluations, progress);
        r.eps_eff = x0;
        if (std::fabs(f0 / slope) < tolerance) return r;
        if (pass > 100) {
            r.iterations_exceeded = true;
            if (message) message("iterations exceeded in fastrt");
            return r;
        }
    }
}

full_wave_value value_or_pole(float v) {
    full_wave_value r;
    r.value = v;
    if (!std::isfinite(v)) r.status = unsolvable("on a pole of the integrand");
    return r;
}

full_wave_value refused_value(engine_status s) {
    full_wave_value r;
    r.status = std::move(s);
    return r;
}

fastrt_result refused_root(engine_status s) {
    fastrt_result r;
    r.status = std::move(s);
    return r;
}

// kx^2 + beta^2 >= k0^2 from kx on: u, the decay in the air, is real.
bool bound(const full_wave_problem& p, float beta_sq, float kx) { return kx * kx + beta_sq >= p.k0 * p.k0; }

engine_status check_wave(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    if (const engine_status s = check_full_wave_problem(p); !s.ok()) return s;
    if (!all_finite({beta, beta_sq, kx})) return refuse("beta", "must be finite");
    if (!bound(p, beta_sq, std::fabs(kx))) return refuse("beta", "not a bound wave: kx^2 + beta^2 below k0^2");
    return computed();
}
}  // namespace

engine_status check_full_wave_problem(const full_wave_problem& p) {
    if (!(std::isfinite(p.eps_r) && p.eps_r >= 1)) return refuse("eps_r", "must be 1 or more");
    if (!positive(p.h)) return refuse("height_cm", "must be positive");
    if (!positive(p.w)) return refuse("width_cm", "must be positive");
    if (!positive(p.k0)) return refuse("freq_ghz", "must be positive");
    const float third = eef_third_intervals(p), m = z0_intervals(p);
    if (!(third <= float(max_spectral_points) && m <= float(max_spectral_points)))
        return refuse("freq_ghz", "too low for this substrate: the spectral integral needs too many points");
    const float limit = std::max(eef_limit(p), z0_limit(p));
    // The Green's functions multiply three wavenumbers of this size.
    if (!std::isfinite(limit * limit * limit)) return refuse("freq_ghz", "too high for single precision");
    if (!(std::sqrt(p.eps_r) * p.k0 < eef_limit(p)))
        return refuse("eps_r", "too large: beyond the spectral integral's range");
    return computed();
}

engine_status check_microstrip_full_wave(float height_m, float width_m, float eps_r, float freq_ghz) {
    if (!(std::isfinite(eps_r) && eps_r >= 1)) return refuse("eps_r", "must be 1 or more");
    if (!positive(height_m)) return refuse("height_cm", "must be positive");
    if (!positive(width_m)) return refuse("width_cm", "must be positive");
    if (!positive(freq_ghz)) return refuse("freq_ghz", "must be positive");
    const float k0 = two_pi * freq_ghz / 0.3f;
    if (!std::isfinite(k0)) return refuse("freq_ghz", "too high for single precision");
    return check_full_wave_problem({height_m, width_m, std::max(eps_r, 1.001f), k0});
}

full_wave_value green_eef(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    if (const engine_status s = check_wave(p, beta, beta_sq, kx); !s.ok()) return refused_value(s);
    return value_or_pole(green_eef_at(p, beta_sq, kx));
}

full_wave_value green_z0(const full_wave_problem& p, float beta, float beta_sq, float kx) {
    if (const engine_status s = check_wave(p, beta, beta_sq, kx); !s.ok()) return refused_value(s);
    return value_or_pole(green_z0_at(p, beta, beta_sq, kx));
}

full_wave_value spectral_integral(const full_wave_problem& p, float a, float b, float beta, float beta_sq, int n) {
    if (!(std::isfinite(a) && std::isfinite(b) && 0 <= a && a <= b))
        return refused_value(refuse("kx", "the range must run from 0 or more upwards"));
    if (!(n >= 2 && n <= max_spectral_points && n % 2 == 0))
        return refused_value(refuse("intervals", "must be even, from 2 to 2^20"));
    if (const engine_status s = check_wave(p, beta, beta_sq, a); !s.ok()) return refused_value(s);
    return value_or_pole(simpson_sum(p, a, b, beta_sq, n));
}

full_wave_value eef_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                             const full_wave_progress_fn& progress) {
    if (const engine_status s = check_full_wave_problem(p); !s.ok()) return refused_value(s);
    if (!(std::isfinite(x) && x > 1 && std::isfinite(x * p.k0 * p.k0)))
        return refused_value(refuse("eps_eff", "must be above 1 (a bound wave)"));
    return value_or_pole(dispersion_function(p, x, counter, evaluations, progress));
}

fastrt_result fastrt(float lower, float upper, int steps, float tolerance, const full_wave_problem& p, int& counter,
                     int& evaluations, const full_wave_progress_fn& progress, const full_wave_message_fn& message) {
    if (const engine_status s = check_full_wave_problem(p); !s.ok()) return refused_root(s);
    if (!(std::isfinite(lower) && std::isfinite(upper) && 1 < lower && lower < upper))
        return refused_root(refuse("eps_eff", "the bounds must satisfy 1 < lower < upper"));
    if (!(steps >= 1 && steps <= 100)) return refused_root(refuse("steps", "must be from 1 to 100"));
    if (!positive(tolerance)) return refused_root(refuse("tolerance", "must be positive"));
    return find_root(lower, upper, steps, tolerance, p, counter, evaluations, progress, message);
}

full_wave_result microstrip_full_wave(float height_m, float width_m, float& eps_r, float freq_ghz,
                                      const full_wave_progress_fn& progress, const full_wave_message_fn& message) {
    full_wave_result r;
    if (const engine_status s = check_microstrip_full_wave(height_m, width_m, eps_r, freq_ghz); !s.ok()) {
        r.status = s;
        return r;
    }
    const float k0 = two_pi * freq_ghz / 0.3f;
    if (eps_r < 1.001f) eps_r = 1.001f;
    const full_wave_problem p{height_m, width_m, eps_r, k0};
    const float e_q = (eps_r + 1) / 2 + 0.5f * (eps_r - 1) / std::sqrt(1 + 10 * height_m / width_m);
    const float lower = 0.9f * (e_q - 1) + 1;
    float upper = 0.999f * eps_r;
    // Near eps_r = 1 the plain upper bound drops below the lower one (and below 1).
    if (!(upper > lower)) upper = 1 + 0.999f * (eps_r - 1);
    int counter = 0;
    const fastrt_result root = find_root(lower, upper, 4, 1e-4f, p, counter, r.evaluations, progress, message);
    r.eps_eff = root.eps_eff;
    r.iterations_exceeded = root.iterations_exceeded;

    const float beta = -std::sqrt(r.eps_eff) * k0;
    const float beta_sq = beta * beta;
    const float limit = z0_limit(p);
    const int m = static_cast<int>(z0_intervals(p));
    const float step = limit / float(m);
    const float c = 2 * beta / (width_m * pi * (eps_r + 1));
    float s = 0;
    for (int j = 1; j <= m + 1; ++j) {
        const float kx = float(j - 1) * step;
        const float j0 = bessel_j0(width_m * kx / 2);
        s -= simpson_weight(j, m + 1) *
             (green_z0_at(p, beta, beta_sq, kx) * j0 * j0 - c * (1 + std::sin(width_m * kx)) / (kx * kx + k0 * k0));
    }
    s = s * step / 3;
    s -= c * asymptote_tail(k0, width_m, 1.5709f / k0);
    r.z0_ohm = 120 * s / k0;
    // Electrically thick or wide lines are beyond the one-term solution: no bound root.
    if (!(std::isfinite(r.z0_ohm) && r.z0_ohm > 0 && r.eps_eff > 1 && r.eps_eff <= eps_r))
        r.status = unsolvable("no bound root: the line is electrically too thick or too wide");
    return r;
}
