#include "lines/line_calculators.h"

#include <cmath>

using namespace lines;

const std::vector<conductor>& conductor_table() {
    static const std::vector<conductor> t = {{"   Select Conductor", 0}, {" Copper", 5.8e7f}, {" Gold", 4.1e7f},
                                             {" Silver", 6.2e7f},        {" Brass", 2.6e7f},  {" Aluminum", 3.8e7f},
                                             {" Other  (user entry)", 0}};
    return t;
}

loss_basis make_loss_basis(float freq_ghz, float conductivity_s_per_m) {
    loss_basis b;
    const float f_hz = freq_ghz * 1e9f;
    b.omega_rad_per_s = two_pi * f_hz;
    b.surface_resistance_ohm =
        static_cast<float>(std::sqrt(double(pi) * double(f_hz) * mu0 / double(conductivity_s_per_m)));
    b.wavelength_m = 0.3f / freq_ghz;
    return b;
}

static float quasi_static_eps_eff(float eps_r, float u) {
    return (eps_r + 1) / 2 + (eps_r - 1) / (2 * std::sqrt(1 + 10 / u));
}

microstrip_line microstrip_analysis(float eps_r, float height_m, float width_m) {
    microstrip_line l;
    l.width_m = width_m;
    l.u = width_m / height_m;
    l.eps_eff = quasi_static_eps_eff(eps_r, l.u);
    if (l.u <= 1)
        l.z0_ohm = 60 * std::log(8 / l.u + l.u / 4) / std::sqrt(l.eps_eff);
    else
        l.z0_ohm = eta0_microstrip / (std::sqrt(l.eps_eff) * (l.u + 1.393f + 0.667f * std::log(l.u + 1.444f)));
    return l;
}

microstrip_line microstrip_design(float eps_r, float height_m, float z0_ohm) {
    microstrip_line l;
    l.z0_ohm = z0_ohm;
    const float a = (z0_ohm / 60) * std::sqrt((eps_r + 1) / 2) + ((eps_r - 1) / (eps_r + 1)) * (0.23f + 0.11f / eps_r);
    const float b = eta0_pi_design / (2 * z0_ohm * std::sqrt(eps_r));
    const float u_a = 8 * std::exp(a) / (std::exp(2 * a) - 2);
    // The wide-strip form needs B > 1 (its logarithms); past that only the narrow form stands.
    if (b > 1) {
        const float u_b = two_over_pi * (b - 1 - std::log(2 * b - 1) +
                                         ((eps_r - 1) / (2 * eps_r)) * (std::log(b - 1) + 0.39f - 0.61f / eps_r));
        l.u = u_b >= 2 ? u_b : u_a;
    } else {
        l.u = u_a;
    }
    l.eps_eff = quasi_static_eps_eff(eps_r, l.u);
    l.width_m = l.u * height_m;
    return l;
}

attenuation_db_per_m microstrip_attenuation(const microstrip_line& line, float eps_r, float tan_delta,
                                            const loss_basis& loss) {
    const float u = line.u;
    const float w = line.width_m;
    const float k = u <= 0.5f ? 1.0f : 0.94f + 0.132f * u - 0.0062f * u * u;
    const float rs = loss.surface_resistance_ohm;
    const float r_strip = rs * k * (1 + std::log(forty_pi * u) / pi) / (pi * w);
    const float r_ground = rs * u / ((u + 5.8f + 0.03f / u) * w);
    attenuation_db_per_m a;
    a.conductor = db_per_neper * (r_strip + r_ground) / (2 * line.z0_ohm);
    // With eps_r = 1 there is no dielectric to lose power in.
    if (eps_r > 1)
        a.dielectric = 27.3f * eps_r * (line.eps_eff - 1) * tan_delta /
                       (std::sqrt(line.eps_eff) * (eps_r - 1) * loss.wavelength_m);
    return a;
}

// Exponent of the finite-thickness width correction.
static float thickness_exponent(float x) { return 2 / (1 + 2 * x / (3 * (1 - x))); }

static float stripline_cutoff_ghz(float eps_r, float spacing_m, float width_m) {
    return 15 / (spacing_m * 100 * std::sqrt(eps_r) * (width_m / spacing_m + pi_over_4));
}

stripline stripline_analysis(float eps_r, float spacing_m, float width_m, float thickness_m) {
    stripline s;
    s.width_m = width_m;
    s.spacing_m = spacing_m;
    s.thickness_m = thickness_m <= 0 ? width_m / 1000 : thickness_m;
    const float t = s.thickness_m, b = spacing_m, w = width_m;
    s.x = t / b;
    const float x = s.x;
    float dw = 0;
    if (x > 0) {
        const float m = thickness_exponent(x);
        const float d = std::pow(0.0796f * x / (w / b + 1.1f * x), m) + std::pow(x / (2 - x), 2.0f);
        dw = (x / (pi * (1 - x))) * (1 - 0.5f * std::log(d));
    }
    const float wr = w / (b - t) + dw;
    s.p = 8 / (pi * wr);
    s.z0_ohm = 30 * std::log(1 + 0.5f * s.p * (s.p + std::sqrt(s.p * s.p + 6.27f))) / std::sqrt(eps_r);
    s.wb = (1 - x) * wr;
    s.cutoff_ghz = stripline_cutoff_ghz(eps_r, b, w);
    return s;
}

stripline stripline_design(float eps_r, float spacing_m, float thickness_m, float z0_ohm) {
    stripline s;
    s.spacing_m = spacing_m;
    s.z0_ohm = z0_ohm;
    s.thickness_m = thickness_m <= 0 ? spacing_m / 1000 : thickness_m;
    const float b = spacing_m;
    s.x = s.thickness_m / b;
    const float x = s.x;
    const float m = thickness_exponent(x);
    const float e = std::exp(std::sqrt(eps_r) * z0_ohm / 30);
    s.wb = 8 * (1 - x) * std::sqrt(e + 0.568f) / (pi * (e - 1));
    float dw = 0;
    if (x > 0) {
        const float base = 0.0796f * x / (s.wb - 0.26f * x);
        // A strip too narrow for its thickness has no real correction (negative base).
        if (!(base > 0)) {
            s.valid = false;
            return s;
        }
        dw = (x / pi) * (1 - 0.5f * std::log(std::pow(x / (2 - x), 2.0f) + std::pow(base, m)));
    }
    s.p = 8 * (1 - x) / (pi * s.wb);
    s.width_m = (s.wb - dw) * b;
    s.valid = s.width_m > 0 && std::isfinite(s.width_m);
    if (s.valid) s.cutoff_ghz = stripline_cutoff_ghz(eps_r, b, s.width_m);
    return s;
}

float tem_dielectric_attenuation(float eps_r, float tan_delta, const loss_basis& loss) {
    return db_per_neper * loss.omega_rad_per_s * (eps_r * tan_delta) * eta0 * eps0 / (2 * std::sqrt(eps_r));
}

attenuation_db_per_m stripline_attenuation(const stripline& line, float eps_r, float tan_delta,
                                           const loss_basis& loss) {
    const float p = line.p, wb = line.wb, x = line.x, b = line.spacing_m, z0 = line.z0_ohm;
    const float s = std::sqrt(1 + 6.27f / (p * p));
    const float g = std::exp(-z0 * std::sqrt(eps_r) / 30);
    const float h = 30 * g * (3.135f / s - p * p * (s + 1)) / (b * wb * std::sqrt(eps_r));
    attenuation_db_per_m a;
    a.conductor = -0.0231f * loss.surface_resistance_ohm * std::sqrt(eps_r) * h *
                  (1 + 2 * wb / (1 - x) - (3 * x / (2 - x) + std::log(x / (2 - x))) / pi) / z0;
    a.dielectric = 27.3f * std::sqrt(eps_r) * tan_delta / loss.wavelength_m;
    return a;
}

two_conductor_line coaxial_line(float eps_r, float inner_radius_m, float outer_radius_m) {
    two_conductor_line c;
    c.z0_ohm = 60 * std::log(outer_radius_m / inner_radius_m) / std::sqrt(eps_r);
    c.cutoff_ghz = 0.3f / (std::sqrt(eps_r) * pi * (inner_radius_m + outer_radius_m));
    return c;
}

attenuation_db_per_m coaxial_attenuation(float eps_r, float inner_radius_m, float outer_radius_m, float z0_ohm,
                                         float tan_delta, const loss_basis& loss) {
    attenuation_db_per_m a;
    a.conductor =
        db_per_neper * loss.surface_resistance_ohm * (1 / outer_radius_m + 1 / inner_radius_m) / (four_pi * z0_ohm);
    a.dielectric = tem_dielectric_attenuation(eps_r, tan_delta, loss);
    return a;
}

two_conductor_line two_wire_line(float eps_r, float diameter_m, float separation_m) {
    two_conductor_line c;
    const float x = separation_m / diameter_m;
    c.z0_ohm = 120 * std::log(x + std::sqrt(x * x - 1)) / std::sqrt(eps_r);
    return c;
}

attenuation_db_per_m two_wire_attenuation(float eps_r, float diameter_m, float separation_m, float z0_ohm,
                                          float tan_delta, const loss_basis& loss) {
    const float x = separation_m / diameter_m;
    attenuation_db_per_m a;
    a.conductor = db_per_neper * loss.surface_resistance_ohm * x / (pi * diameter_m * std::sqrt(x * x - 1) * z0_ohm);
    a.dielectric = tem_dielectric_attenuation(eps_r, tan_delta, loss);
    return a;
}

static float waveguide_k2(float eps_r, float freq_ghz) {
    const float k0 = two_pi * freq_ghz / 0.3f;
    return k0 * k0 * eps_r;
}

std::vector<waveguide_mode> waveguide_modes(float width_m, float height_m, float eps_r, float freq_ghz) {
    std::vector<waveguide_mode> modes;
    const float k2 = waveguide_k2(eps_r, freq_ghz);
    for (int n = 0; n <= 2; ++n)
        for (int m = 0; m <= 2; ++m) {
            if ((m == 0 && n == 0) || m + n > 2) continue;
            const float kx = float(m) * pi / width_m, ky = float(n) * pi / height_m;
            const float kc2 = kx * kx + ky * ky;
            waveguide_mode md;
            md.m = m;
            md.n = n;
            md.cutoff_ghz = 0.3f * std::sqrt(kc2 / eps_r) / two_pi;
            md.propagates = k2 > kc2;
            if (md.propagates) md.beta_rad_per_m = std::sqrt(k2 - kc2);
            modes.push_back(md);
        }
    return modes;
}

waveguide_attenuation waveguide_te10_attenuation(float width_m, float height_m, float eps_r, float freq_ghz,
                                                 float tan_delta, const loss_basis& loss) {
    waveguide_attenuation w;
    const float kc = pi / width_m;
    const float fc = 0.3f * std::sqrt(kc * kc / eps_r) / two_pi;
    const float eta = eta0 / std::sqrt(eps_r);
    const float q = (fc / freq_ghz) * (fc / freq_ghz);
    if (!(1 - q > 0)) {
        w.below_cutoff = true;
        return w;
    }
    const float root = std::sqrt(1 - q);
    w.db_per_m.dielectric = db_per_neper * loss.omega_rad_per_s * (eps_r * tan_delta) * eps0 * eta / (2 * root);
    w.db_per_m.conductor =
        db_per_neper * loss.surface_resistance_ohm * (1 + (2 * height_m / width_m) * q) / (eta * height_m * root);
    return w;
}
