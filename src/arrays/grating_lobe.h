#pragma once
// Grating-lobe positions of a planar array in direction-cosine space, and the
// cross-hair cursor's key rule, kept apart from the screen so both can be tested.
#include <string>
#include <vector>

struct lobe_centre {
    int m = 0;
    int n = 0;
    float u = 0;
    float v = 0;
};

// The centres for m, n = -2..2 without (0, 0), m outer and n inner. Spacings in
// wavelengths, grid angle in degrees (90: rectangular grid).
std::vector<lobe_centre> grating_lobe_centres(float e_spacing_wl, float h_spacing_wl, float grid_angle_deg);

struct crosshair_state {
    float theta_deg = 0;
    float phi_deg = 0;
};
// Right / Left move theta by 1 degree within 0..90, Up / Down phi by 2 degrees
// without limit; other keys change nothing. Esc is the caller's to handle.
crosshair_state crosshair_after_key(crosshair_state s, const std::string& key);

// The direction cosines of a cursor position.
void crosshair_uv(const crosshair_state& s, float& u, float& v);
