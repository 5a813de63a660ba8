#include "lines/full_wave.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "lines/exponential_integrals.h"
#include "lines/surface_wave.h"
#include "numeric/constants.h"
#include "numeric/math_functions.h"

namespace miran::lines {

using numeric::all_finite;
using numeric::bessel_j0;
using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
using numeric::simpson_weight;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {
constexpr float pi = konst::pi_f;
constexpr float two_pi = konst::two_pi_k_f;

bool positive(float v) { return std::isfinite(v) && v > 0; }

// Closed-form integral of the subtracted large-kx asymptote (1 + sin(w kx)) / (kx^2 + k0^2) from
// 0 to infinity, with the exact exponential integrals: the four-term series stands only for
// small w k0 (31 % high at 2.13).
float asymptote_tail(float k0, float w, float quarter_wave_term) {
    const float x = k0 * w;
    return static_cast<float>(sine_tail_sum(x) * 0.5 / k0) + quarter_wave_term;
}

// The transverse wavenumber in the substrate is 0 on a single kx; its limit stands there.
float nonzero(float v, float k0) { return v != 0 ? v : 1e-6f * k0; }

// Upper limits of the spectral integrals, where the subtracted integrand has died out: beyond
// 20/h the substrate's part of the Green's functions is below e^-40, and beyond 20/w the strip's
// Bessel factor has met the large-argument form that the closed-form tail integrates; the k0
// margins cover electrically thick lines. (Limits of 0.8/h and 1/h left Z0 40 % high at
// k0 h = 0.003.)
float eef_limit(const full_wave_problem& p) { return 20 / p.h + 20 / p.w + 100 * p.k0; }
float z0_limit(const full_wave_problem& p) { return 20 / p.h + 20 / p.w + 150 * p.k0; }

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
    // The limit of the form above as h v grows (with the opposite sign it jumped at the switch).
    return beta_sq / (er * u + v) - k0_sq / (v + u);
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

// Simpson's rule of f over [a, b] in n intervals (n even), summed in double: the integrals
// cancel against the closed-form tail to a few parts in a thousand.
template <class F>
double simpson(const F& f, float a, float b, int n) {
    const float step = (b - a) / float(n);
    double sum = 0;
    for (int j = 1; j <= n + 1; ++j)
        sum += simpson_weight(j, n + 1) * double(f(a + float(j - 1) * step));
    return sum * step / 3;
}

// Beyond sqrt(eps_r) k0 the integrand falls on the scale of kx itself: Simpson's rule by
// octaves. (A uniform step of 2.5 k0 was too coarse where that range starts: eps_eff came out
// 0.4 % high at f h = 0.1 GHz mm and fell with frequency up to 1 GHz mm.)
constexpr int intervals_per_octave = 32;

template <class F>
double octave_simpson(const F& f, float a, float b) {
    double sum = 0;
    for (float x = a; x < b;) {
        const float next = std::fmin(b, 2 * x);
        sum += simpson(f, x, next, intervals_per_octave);
        x = next;
    }
    return sum;
}

// The whole spectral integral: 50 intervals up to k0, 50 up to sqrt(eps_r) k0, octaves beyond.
template <class F>
double spectral_sum(const F& f, const full_wave_problem& p, float limit) {
    const float root_er_k0 = std::sqrt(p.eps_r) * p.k0;
    return simpson(f, 0, p.k0, 50) + simpson(f, p.k0, root_er_k0, 50) + octave_simpson(f, root_er_k0, limit);
}

// The dispersion function's integrand, its asymptote subtracted.
auto eef_integrand(const full_wave_problem& p, float beta_sq) {
    const float asym = asymptote_scale(p, beta_sq);
    return [&p, beta_sq, asym](float kx) {
        const float j0 = bessel_j0(p.w * kx / 2);
        return green_eef_at(p, beta_sq, kx) * j0 * j0 - asym * (1 + std::sin(p.w * kx)) / (kx * kx + p.k0 * p.k0);
    };
}

float simpson_sum(const full_wave_problem& p, float a, float b, float beta_sq, int n) {
    return static_cast<float>(simpson(eef_integrand(p, beta_sq), a, b, n));
}

float dispersion_function(const full_wave_problem& p, float x, int& counter, int& evaluations,
                          const full_wave_progress_fn& progress) {
    const float k0 = p.k0;
    const float beta = std::sqrt(x) * k0;
    const float beta_sq = beta * beta;
    float f = static_cast<float>(spectral_sum(eef_integrand(p, beta_sq), p, eef_limit(p)));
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
    if (!(p.k0 * p.w >= FLT_MIN)) return refuse("width_cm", "too narrow electrically for single precision");
    // The Green's functions multiply three wavenumbers as large as the limits.
    const auto cube_fits = [](float k) { return std::isfinite(k * k * k); };
    if (!cube_fits(20 / p.h)) return refuse("height_cm", "too thin for single precision");
    if (!cube_fits(20 / p.w)) return refuse("width_cm", "too narrow for single precision");
    if (!cube_fits(z0_limit(p))) return refuse("freq_ghz", "too high for single precision");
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
    const float c = 2 * beta / (width_m * pi * (eps_r + 1));
    const auto integrand = [&p, beta, beta_sq, c](float kx) {
        const float j0 = bessel_j0(p.w * kx / 2);
        return green_z0_at(p, beta, beta_sq, kx) * j0 * j0 - c * (1 + std::sin(p.w * kx)) / (kx * kx + p.k0 * p.k0);
    };
    float s = -static_cast<float>(spectral_sum(integrand, p, z0_limit(p)));
    s -= c * asymptote_tail(k0, width_m, pi / (2 * k0));
    r.z0_ohm = 120 * s / k0;
    // The line's own mode is bound more tightly than the substrate's TM0 surface wave: a root at
    // or below it is one of the surface-wave poles of the dispersion function, which an
    // electrically thick or wide line runs into instead of a bound root.
    const surface_wave_modes slab = newrhap(eps_r, height_m, k0);
    const float tm0 = slab.status.ok() ? slab.beta_over_k0[size_t(slab.count)] : std::sqrt(eps_r);
    if (!(std::isfinite(r.z0_ohm) && r.z0_ohm > 0 && r.eps_eff > tm0 * tm0 && r.eps_eff <= eps_r))
        r.status = unsolvable("no bound root: the line is electrically too thick or too wide");
    return r;
}

}  // namespace miran::lines
