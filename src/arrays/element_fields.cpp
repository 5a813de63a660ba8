#include "arrays/element_fields.h"

#include <cmath>

#include "numeric/math_functions.h"

bool dipfld(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
            float k_rad_per_m, float height_m, float& e_theta, float& e_phi) {
    const float q = k_rad_per_m * length_m / 2;
    const float g = height_m > 0 ? k_rad_per_m * height_m * cos_theta : 0.0f;
    if (polarization == 'X' || polarization == 'Y') {
        const float c = polarization == 'X' ? sin_theta * cos_phi : sin_theta * sin_phi;
        const float s = 1 - c * c;
        float f = std::fabs(s) > 0.0001f ? (std::cos(q * c) - std::cos(q)) / s : 0.0f;
        if (height_m > 0) f *= std::sin(g);  // horizontal dipole over ground: image in antiphase
        if (polarization == 'X') {
            e_theta = cos_theta * cos_phi * f;
            e_phi = -sin_phi * f;
        } else {
            e_theta = cos_theta * sin_phi * f;
            e_phi = cos_phi * f;
        }
        return true;
    }
    if (polarization == 'Z') {
        float f = std::fabs(sin_theta) > 0.0001f ? (std::cos(q * cos_theta) - std::cos(q)) / sin_theta : 0.0f;
        if (height_m > 0) f *= std::cos(g);  // vertical dipole over ground: image in phase
        e_theta = f;
        e_phi = 0;
        return true;
    }
    return false;
}

bool slot_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
                float k_rad_per_m, float& e_theta, float& e_phi) {
    if (polarization != 'X' && polarization != 'Y') return false;
    const float q = k_rad_per_m * length_m / 2;
    const float u = polarization == 'X' ? q * sin_theta * sin_phi : q * sin_theta * cos_phi;
    const double o = double(u) * u - 2.4674010946;  // u^2 - (pi/2)^2
    const float t = std::fabs(o) > 0.001 ? float(std::cos(u) / o) : 0.0f;
    if (polarization == 'X') {
        e_theta = -cos_phi * t;
        e_phi = cos_theta * sin_phi * t;
    } else {
        e_theta = sin_phi * t;
        e_phi = cos_theta * cos_phi * t;
    }
    return true;
}

bool rect_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
                      float width_m, float k_rad_per_m, float& e_theta, float& e_phi) {
    if (polarization != 'X' && polarization != 'Y') return false;
    const float pi = 3.14159265f;
    const float kl = k_rad_per_m * length_m;
    const float kw = k_rad_per_m * width_m;
    const float u = sin_theta * cos_phi;
    const float v = sin_theta * sin_phi;
    const float g = (pi / kl) * (pi / kl);
    // Along the resonant length the field is a cosine; across it a uniform line source.
    const float along = polarization == 'X' ? u : v;
    const float across = polarization == 'X' ? v : u;
    const float o = std::fabs(across) > 0.001f ? std::sin(kw * across / 2) / across : kw / 2;
    const float t = g - along * along;
    const float cap_u = std::fabs(t) > 0.001f ? std::cos(kl * along / 2) / t : kl * kl / 4 / pi;
    if (polarization == 'X') {
        e_theta = o * cap_u * cos_phi * (sin_theta * sin_theta - g);
        e_phi = o * cap_u * g * cos_theta * sin_phi;
    } else {
        e_theta = o * cap_u * sin_phi * (sin_theta * sin_theta - g);
        e_phi = o * cap_u * g * cos_theta * cos_phi;
    }
    return true;
}

bool circ_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float radius_m,
                      float k_rad_per_m, float& e_theta, float& e_phi) {
    if (polarization != 'X' && polarization != 'Y') return false;
    const float x = k_rad_per_m * radius_m * sin_theta;
    const float j0 = bessel_j0(x);
    const float j2 = bessel_j2(x);
    if (polarization == 'X') {
        e_theta = (j2 - j0) * cos_phi;
        e_phi = (j2 + j0) * cos_theta * sin_phi;
    } else {
        e_theta = (j2 - j0) * sin_phi;
        e_phi = (j2 + j0) * cos_theta * cos_phi;
    }
    return true;
}

bool element_field(const element_desc& e, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                   float k_rad_per_m, float& e_theta, float& e_phi) {
    e_theta = 1;
    e_phi = 1;
    switch (e.kind) {
        case element_dipole:
            return dipfld(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, k_rad_per_m, e.height_m,
                          e_theta, e_phi);
        case element_slot:
            slot_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, k_rad_per_m, e_theta, e_phi);
            return true;
        case element_rect_patch:
            rect_patch_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.length_m, e.width_m, k_rad_per_m,
                             e_theta, e_phi);
            return true;
        case element_circ_patch:
            circ_patch_field(e.polarization, sin_theta, cos_theta, sin_phi, cos_phi, e.radius_m, k_rad_per_m, e_theta,
                             e_phi);
            return true;
        default: return true;
    }
}
