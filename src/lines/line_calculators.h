#pragma once
// Closed-form line and waveguide calculators and their attenuation formulas.
// Lengths in metres, frequencies in GHz, attenuations in dB per metre.
#include <string>
#include <vector>

namespace lines {
constexpr float pi = 3.141592665f;
constexpr float two_pi = 6.28318533f;
constexpr float four_pi = 12.56637066f;
constexpr float forty_pi = 125.6637066f;
constexpr float pi_over_4 = 0.78539816625f;
constexpr float two_over_pi = 0.63661977005539f;
constexpr float eta0_microstrip = 376.9911198f;
constexpr float eta0_pi_design = 1184.380434705f;  // 377 pi of the design formula
constexpr float eta0 = 377.0f;
constexpr double mu0 = 1.2566370806851832e-6;
constexpr float eps0 = 8.85e-12f;
constexpr float db_per_neper = 8.68f;
}  // namespace lines

struct conductor {
    std::string name;
    float conductivity_s_per_m;  // 0 for the user entry
};
// Items 1..6 of the conductor menu (element 0 unused); item 6 is typed by the user.
const std::vector<conductor>& conductor_table();

// Loss constants of a frequency and a conductor.
struct loss_basis {
    float omega_rad_per_s = 0;
    float surface_resistance_ohm = 0;  // Rs
    float wavelength_m = 0;            // lambda0
};
loss_basis make_loss_basis(float freq_ghz, float conductivity_s_per_m);

struct attenuation_db_per_m {
    float conductor = 0;
    float dielectric = 0;
};

struct microstrip_line {
    float u = 0;  // w / h
    float width_m = 0;
    float eps_eff = 0;
    float z0_ohm = 0;
};
// Quasi-static analysis: the ln form up to and including w/h = 1.
microstrip_line microstrip_analysis(float eps_r, float height_m, float width_m);
// Synthesis of the width; the wide-strip form when it gives w/h >= 2 and can be formed.
microstrip_line microstrip_design(float eps_r, float height_m, float z0_ohm);
attenuation_db_per_m microstrip_attenuation(const microstrip_line& line, float eps_r, float tan_delta,
                                            const loss_basis& loss);

struct stripline {
    float width_m = 0;
    float spacing_m = 0;    // b
    float thickness_m = 0;  // t as used (w/1000 or b/1000 when entered as 0)
    float x = 0;            // t / b
    float p = 0;            // P
    float wb = 0;           // effective width over b
    float z0_ohm = 0;
    float cutoff_ghz = 0;  // first higher-order mode
    bool valid = true;     // false when the design has no positive width
};
stripline stripline_analysis(float eps_r, float spacing_m, float width_m, float thickness_m);
stripline stripline_design(float eps_r, float spacing_m, float thickness_m, float z0_ohm);
attenuation_db_per_m stripline_attenuation(const stripline& line, float eps_r, float tan_delta, const loss_basis& loss);

struct two_conductor_line {
    float z0_ohm = 0;
    float cutoff_ghz = 0;  // coaxial line only
};
two_conductor_line coaxial_line(float eps_r, float inner_radius_m, float outer_radius_m);
attenuation_db_per_m coaxial_attenuation(float eps_r, float inner_radius_m, float outer_radius_m, float z0_ohm,
                                         float tan_delta, const loss_basis& loss);
two_conductor_line two_wire_line(float eps_r, float diameter_m, float separation_m);
attenuation_db_per_m two_wire_attenuation(float eps_r, float diameter_m, float separation_m, float z0_ohm,
                                          float tan_delta, const loss_basis& loss);
// Dielectric loss of a TEM line filled with the dielectric.
float tem_dielectric_attenuation(float eps_r, float tan_delta, const loss_basis& loss);

struct waveguide_mode {
    int m = 0;
    int n = 0;
    float cutoff_ghz = 0;
    bool propagates = false;  // K > kc^2 strictly
    float beta_rad_per_m = 0;
};
// The five lowest index pairs in the order (1,0), (2,0), (0,1), (1,1), (0,2).
std::vector<waveguide_mode> waveguide_modes(float width_m, float height_m, float eps_r, float freq_ghz);
struct waveguide_attenuation {
    bool below_cutoff = false;  // TE10 at or below cut-off: no numbers
    attenuation_db_per_m db_per_m;
};
waveguide_attenuation waveguide_te10_attenuation(float width_m, float height_m, float eps_r, float freq_ghz,
                                                 float tan_delta, const loss_basis& loss);
