#include "lines/surface_wave.h"

#include <cfloat>
#include <cmath>

#include "numeric/constants.h"

namespace miran::lines {

using numeric::engine_status;
using numeric::refuse;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {
constexpr float pi = konst::pi_written_f;
constexpr float half_pi = static_cast<float>(konst::half_pi_written);
constexpr int scan_steps = 30;
constexpr int max_steps = 100;
constexpr int max_halvings = 64;  // a float interval is down to its last place long before

struct slab {
    float eps_r, d, k0;
    bool te;
};

// Transverse resonance of the grounded slab: tan(kd d) + eps_r a / kd (TM), tan(kd d) - kd / a (TE).
float dispersion(const slab& s, float beta) {
    const float kd = std::sqrt(s.eps_r * s.k0 * s.k0 - beta * beta);
    const float a = -std::sqrt(beta * beta - s.k0 * s.k0);
    const float t = std::sin(kd * s.d) / std::cos(kd * s.d);
    return s.te ? t - kd / a : t + s.eps_r * a / kd;
}

float dispersion_slope(const slab& s, float beta) {
    const float kd = std::sqrt(s.eps_r * s.k0 * s.k0 - beta * beta);
    const float a = -std::sqrt(std::fabs(beta * beta - s.k0 * s.k0));
    const float fp = s.te ? beta * (1 / kd + kd / (a * a)) / a : s.eps_r * beta * (1 / a + a / (kd * kd)) / kd;
    const float c = std::cos(kd * s.d);
    return -beta * s.d / (c * c * kd) + fp;
}

bool positive(float f) { return f > 0; }

// A refusal holds no modes.
surface_wave_modes no_modes(engine_status s) {
    surface_wave_modes r;
    r.status = std::move(s);
    return r;
}

// Newton in single precision stops within a unit or two of the last place; take the
// neighbouring value with the smallest residual.
float best_neighbour(const slab& s, float beta, float lo, float hi) {
    float best = beta, best_f = std::fabs(dispersion(s, beta));
    for (float dir : {-1.0f, 1.0f}) {
        float b = beta;
        for (int k = 0; k < 2; ++k) {
            b = std::nextafter(b, dir * 1e30f);
            if (b <= lo || b >= hi) break;
            const float f = std::fabs(dispersion(s, b));
            if (f < best_f) {
                best = b;
                best_f = f;
            }
        }
    }
    return best;
}

// Root in (region_lo, upper): F is positive at the low end of every mode's region and negative
// at its high end, and continuous in between.
float search(const slab& s, float region_lo, float lower, float upper, const solver_message_fn& message) {
    float lo = region_lo, hi = upper;
    float start;
    if (upper > lower) {
        const float step = (upper - lower) / scan_steps;
        float prev = dispersion(s, lower);
        float beta = lower;
        bool found = false;
        for (int j = 2; j <= scan_steps; ++j) {
            beta = lower + float(j - 1) * step;
            const float f = dispersion(s, beta);
            if (prev * f < 0) {
                found = true;
                break;
            }
            prev = f;
        }
        start = beta - step;
        if (found) {
            lo = beta - step;
            hi = beta;
        } else if (positive(prev)) {
            lo = beta;  // root past the last sample
        } else {
            hi = lower;  // root closer to the region's low end than the scan reaches
        }
    } else {
        start = 0.5f * (lo + hi);  // region too narrow for the scan
    }
    if (!(hi > lo)) return hi;

    float beta = start;
    for (int steps = 1;; ++steps) {
        const float f = dispersion(s, beta);
        float next = beta - f / dispersion_slope(s, beta);
        // Newton only while it stays in the bracket; bisection otherwise.
        const bool newton = std::isfinite(next) && next > lo && next < hi;
        if (!newton) next = 0.5f * (lo + hi);
        const float fn = dispersion(s, next);
        if (std::isfinite(fn)) {
            if (positive(fn))
                lo = next;
            else
                hi = next;
        }
        // Bisected down to a few units in the last place: the listing prints seven digits.
        if (hi - lo <= 2.5e-7f * next) return best_neighbour(s, 0.5f * (lo + hi), lo, hi);
        // Only a Newton step ends the search: it is then accurate far below the step size.
        if (newton && std::fabs((next - beta) / beta) < 1e-5f) {
            // A true root has the sign change right beside it (a pole of tan does not: it sits
            // outside the bracket).
            const float left = std::fmax(lo, next * (1 - 2e-6f));
            const float right = std::fmin(hi, next * (1 + 2e-6f));
            const bool left_pos = left == lo ? true : positive(dispersion(s, left));
            const bool right_pos = right == hi ? false : positive(dispersion(s, right));
            if (left_pos != right_pos) {
                // The window holds the root; a few halvings take it to the last place.
                float a = left, b = right;
                for (int k = 0; k < max_halvings && b - a > 2.5e-7f * next; ++k) {
                    const float mid = 0.5f * (a + b);
                    const float fm = dispersion(s, mid);
                    if (!std::isfinite(fm)) break;
                    (positive(fm) == left_pos ? a : b) = mid;
                }
                return best_neighbour(s, 0.5f * (a + b), lo, hi);
            }
        }
        if (steps > 20 && message) message("ITERATIONS EXCEEDED");
        if (steps >= max_steps) return next;
        beta = next;
    }
}
}  // namespace

surface_wave_modes newrhap(float eps_r, float thickness_m, float k0_rad_per_m, const solver_message_fn& message) {
    surface_wave_modes r;
    const float k0 = k0_rad_per_m, d = thickness_m;
    if (!(std::isfinite(eps_r) && eps_r >= 1)) return no_modes(refuse("eps_r", "must be 1 or more"));
    if (!(std::isfinite(d) && d > 0)) return no_modes(refuse("thickness_cm", "must be positive"));
    if (!(std::isfinite(k0) && k0 > 0)) return no_modes(refuse("freq_ghz", "must be positive"));
    // The bounds square k0; below a normal k0^2 they lose every digit.
    if (!(k0 * k0 >= FLT_MIN)) return no_modes(refuse("freq_ghz", "too low for single precision"));
    if (!std::isfinite(k0 * k0)) return no_modes(refuse("freq_ghz", "too high for single precision"));
    if (!std::isfinite(eps_r * k0 * k0)) return no_modes(refuse("eps_r", "too large for this frequency"));
    if (!std::isfinite(2 * k0 * d)) return no_modes(refuse("thickness_cm", "electrically too thick"));
    const float excess = eps_r > 1 ? eps_r - 1 : 0;
    const float count = std::floor(2 * k0 * d * std::sqrt(excess) / pi + 1);
    if (!(count <= float(max_surface_wave_modes)))
        return no_modes(refuse("thickness_cm", "electrically too thick: over 1000 modes"));
    r.count = static_cast<int>(count);
    const int n = r.count;
    r.beta_over_k0.assign(size_t(n) + 1, 0.0f);
    r.is_te.assign(size_t(n) + 1, false);
    const float delta = 1e-5f * k0;
    float upper = k0 - delta;
    float region_lo = k0;
    for (int i = 1; i <= n; ++i) {
        const bool te = (i + n) % 2 == 1;
        r.is_te[size_t(i)] = te;
        const float lower = upper + 2 * delta;
        const float cut = float(n - i) * half_pi / d;
        upper = std::sqrt(eps_r * k0 * k0 - cut * cut);
        const slab s{eps_r, d, k0, te};
        // No slab (eps_r = 1): the mode is the free-space wave.
        const float root = upper > region_lo ? search(s, region_lo, lower, upper, message) : k0;
        r.beta_over_k0[size_t(i)] = root / k0;
        if (!std::isfinite(r.beta_over_k0[size_t(i)])) return no_modes(unsolvable("the mode search failed"));
        region_lo = upper;
    }
    return r;
}

}  // namespace miran::lines
