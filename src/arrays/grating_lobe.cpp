#include "arrays/grating_lobe.h"

#include <cmath>

#include "numeric/key_codes.h"

namespace {
constexpr float pi_here = 3.141592665f;
}  // namespace

std::vector<lobe_centre> grating_lobe_centres(float e_spacing_wl, float h_spacing_wl, float grid_angle_deg) {
    float t = 1e7f;  // a rectangular grid: the skew term vanishes
    if (grid_angle_deg != 90) {
        const float a = grid_angle_deg * pi_here / 180;
        t = std::sin(a) / std::cos(a);
    }
    std::vector<lobe_centre> out;
    for (int m = -2; m <= 2; ++m)
        for (int n = -2; n <= 2; ++n) {
            if (m == 0 && n == 0) continue;
            lobe_centre c;
            c.m = m;
            c.n = n;
            c.u = -float(m) / e_spacing_wl;
            c.v = -float(n) / h_spacing_wl + float(m) / (e_spacing_wl * t);
            out.push_back(c);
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
    const float t = s.theta_deg * pi_here / 180;
    const float p = s.phi_deg * pi_here / 180;
    u = std::sin(t) * std::cos(p);
    v = std::sin(t) * std::sin(p);
}
