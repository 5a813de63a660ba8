#pragma once
// Grating-lobe positions of a planar array in direction-cosine space, the
// diagram's inputs and their domain, and the cross-hair cursor's key rule, kept
// apart from the screen so all can be tested.
#include <string>
#include <vector>

#include "lines/surface_wave.h"
#include "numeric/status.h"

namespace miran::arrays {

// The diagram's inputs as typed: spacings in wavelengths, grid angle in degrees
// (90: rectangular grid), and the surface-wave circle's radius beta / k0.
struct grating_lobe_inputs {
    float e_spacing_wl = 0;
    float h_spacing_wl = 0;
    float grid_angle_deg = 90;
    float beta_k0 = 0;  // used only with surface-wave circles
};

// Below this a spacing puts every grating lobe millions of units away, and its
// reciprocal towards overflow.
constexpr float min_spacing_wl = 1e-6f;
// The dashed circle of the diagram is drawn for radii up to 5.
constexpr float max_beta_k0 = 5;

// Spacings finite and at least min_spacing_wl (e_spacing_wl, h_spacing_wl);
// grid angle positive and finite (grid_angle_deg).
numeric::engine_status grating_lobe_check(const grating_lobe_inputs& in);
// 0 < beta_k0 <= max_beta_k0 (beta_over_k0).
numeric::engine_status surface_wave_circle_check(float beta_k0);

// The circle "By Calculation": the first entry of newrhap's list (the highest-order mode)
// for a slab typed as eps_r, thickness_cm and freq_ghz (k0 = freq_ghz 2 pi / 0.3 rad/m).
// Domain: newrhap's, under its names, and a first mode within max_beta_k0 (refused as eps_r,
// which bounds it: beta / k0 < sqrt(eps_r)). A slab of eps_r 1 guides the free-space wave: one
// mode, beta / k0 = 1.
struct slab_circle {
    numeric::engine_status status;
    int modes = 0;  // the modes found; the diagram says so when there are more than one
    float beta_k0 = 0;
};
slab_circle slab_surface_wave_circle(float eps_r, float thickness_cm, float freq_ghz,
                                     const lines::solver_message_fn& message = {});

struct lobe_centre {
    int m = 0;
    int n = 0;
    float u = 0;
    float v = 0;
};

struct lobe_centres {
    numeric::engine_status status;
    std::vector<lobe_centre> centres;  // empty unless computed
};

// The centres for m, n = -2..2 without (0, 0), m outer and n inner, for inputs
// that grating_lobe_check takes; all finite.
lobe_centres grating_lobe_centres(const grating_lobe_inputs& in);

struct crosshair_state {
    float theta_deg = 0;
    float phi_deg = 0;
};
// Right / Left move theta by 1 degree within 0..90, Up / Down phi by 2 degrees
// without limit; other keys change nothing. Esc is the caller's to handle.
crosshair_state crosshair_after_key(crosshair_state s, const std::string& key);

// The direction cosines of a cursor position the keys reach (theta within
// 0..90, phi finite, short of 1E30 degrees).
void crosshair_uv(const crosshair_state& s, float& u, float& v);

}  // namespace miran::arrays
