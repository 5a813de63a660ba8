/*
 * Places the grating lobes of a planar grid on the (u, v) plane, finds the radius of a
 * surface-wave circle for a slab, and turns arrow keys into cursor positions on the same plane.
 * The centre and slab functions validate their inputs first and hand a refusal back in the status
 * of their result, so a caller tests status before it reads the numbers. No state is kept between
 * calls; the cursor position is passed in and returned.
 */
#include "arrays/grating_lobe.h"

#include <cmath>

#include "numeric/constants.h"
#include "numeric/key_codes.h"

namespace miran::arrays {

using lines::newrhap;
using lines::solver_message_fn;
using lines::surface_wave_modes;
using numeric::computed;
using numeric::engine_status;
using numeric::key_is_extended;
using numeric::refuse;

namespace key = numeric::key;
namespace konst = numeric::konst;

namespace {

// NaN already fails the comparison; isfinite is there to turn away infinity.
bool spacing_ok(float s) { return s >= min_spacing_wl && std::isfinite(s); }
}  // namespace

engine_status grating_lobe_check(const grating_lobe_inputs& in) {
    if (!spacing_ok(in.e_spacing_wl)) return refuse("e_spacing_wl", "must be at least 1E-06 and finite");
    if (!spacing_ok(in.h_spacing_wl)) return refuse("h_spacing_wl", "must be at least 1E-06 and finite");
    if (!(in.grid_angle_deg > 0 && std::isfinite(in.grid_angle_deg)))
        return refuse("grid_angle_deg", "must be positive and finite");
    return computed();
}

engine_status surface_wave_circle_check(float beta_k0) {
    // Negating the accepted range refuses NaN too, since both comparisons are false for it.
    if (!(beta_k0 > 0 && beta_k0 <= max_beta_k0)) return refuse("beta_over_k0", "must lie in 0..5");
    return computed();
}

slab_circle slab_surface_wave_circle(float eps_r, float thickness_cm, float freq_ghz,
                                     const solver_message_fn& message) {
    slab_circle out;
    // Formed in double and narrowed once. 10 GHz gives about 209.4 rad/m.
    const float k0 = float(double(freq_ghz) * 6.28318533 / 0.3);
    // newrhap would call an infinite k0 "not positive".
    if (std::isfinite(freq_ghz) && freq_ghz > 0 && !std::isfinite(k0)) {
        out.status = refuse("freq_ghz", "too high for single precision");
        return out;
    }
    const surface_wave_modes m = newrhap(eps_r, thickness_cm / 100, k0, message);
    out.status = m.status;
    if (!out.status.ok()) return out;
    if (!surface_wave_circle_check(m.beta_over_k0[1]).ok()) {
        out.status = refuse("eps_r", "gives a first surface-wave mode beyond beta/k0 = 5, too wide to draw");
        return out;
    }
    out.modes = m.count;
    out.beta_k0 = m.beta_over_k0[1];
    return out;
}

lobe_centres grating_lobe_centres(const grating_lobe_inputs& in) {
    lobe_centres out;
    out.status = grating_lobe_check(in);
    if (!out.status.ok()) return out;
    // At a spacing of 0.5 the skew this leaves is only 2E-07 for each step of m.
    float t = 1e7f;  // a rectangular grid: the skew term vanishes
    if (in.grid_angle_deg != 90) {
        const float a = in.grid_angle_deg * konst::pi_written_f / 180;
        t = std::sin(a) / std::cos(a);
    }
    for (int m = -2; m <= 2; ++m)
        for (int n = -2; n <= 2; ++n) {
            if (m == 0 && n == 0) continue;
            lobe_centre c;
            c.m = m;
            c.n = n;
            // With both spacings 0.5 and a 60 degree grid, t is about 1.732, so m = 1, n = 0 lands
            // at u = -2, v = 1.155. If one centre is refused, those already collected are dropped
            // with it.
            c.u = -float(m) / in.e_spacing_wl;
            c.v = -float(n) / in.h_spacing_wl + float(m) / (in.e_spacing_wl * t);
            // A grid angle whose tangent all but vanishes pushes the skew beyond single precision.
            if (!std::isfinite(c.v)) return {refuse("grid_angle_deg", "skews the grid beyond single precision"), {}};
            out.centres.push_back(c);
        }
    return out;
}

crosshair_state crosshair_after_key(crosshair_state s, const std::string& key) {
    if (key_is_extended(key, key::up)) s.phi_deg += 2;
    if (key_is_extended(key, key::down)) s.phi_deg -= 2;
    if (key_is_extended(key, key::right)) s.theta_deg += 1;
    if (key_is_extended(key, key::left)) s.theta_deg -= 1;
    if (s.theta_deg > 90) s.theta_deg = 90;
    if (s.theta_deg < 0) s.theta_deg = 0;
    return s;
}

void crosshair_uv(const crosshair_state& s, float& u, float& v) {
    const float t = s.theta_deg * konst::pi_written_f / 180;
    const float p = s.phi_deg * konst::pi_written_f / 180;
    // The distance of (u, v) from the origin is sin(theta): theta 30 with phi 0 gives (0.5, 0).
    u = std::sin(t) * std::cos(p);
    v = std::sin(t) * std::sin(p);
}

}  // namespace miran::arrays
