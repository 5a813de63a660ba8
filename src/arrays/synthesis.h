#pragma once
// Amplitude syntheses, coefficient parsing and the scan/phase conversions of
// the array analyses. Weight vectors are indexed from 1 (element 0 unused).
#include <string>
#include <vector>

// Largest element counts per axis whose weights were verified to hold their
// sidelobe level (Chebyshev in single precision; Taylor from the product's values).
constexpr int chebyshev_max_elements = 400;
constexpr int taylor_max_elements = 1000;

// Dolph-Chebyshev weights for n elements, sidelobe level in dB (> 0); centre 1.
std::vector<float> chebyshev_weights(int n, float sidelobe_db);
// Discrete Taylor n-bar weights (pattern-zero method); centre 1.
std::vector<float> taylor_weights(int n, float sidelobe_db, int nbar);
// Cosine on a pedestal; pedestal level in dB (<= 0).
std::vector<float> pedestal_weights(int n, float spacing_m, float pedestal_db);

// Up to `count` numbers of a coefficient file's text (commas, blanks and line
// ends separate them), values[1..]; returns how many were read.
int parse_coefficients(const std::string& text, int count, std::vector<float>& values);

// Scan angle and inter-element phase shift, both in degrees, rounded to 0.01.
float linear_phase_from_scan(float scan_deg, float k_rad_per_m, float spacing_m);
float linear_scan_from_phase(float phase_deg, float k_rad_per_m, float spacing_m);
void planar_phase_from_scan(float theta_s_deg, float phi_s_deg, float k_rad_per_m, float dx_m, float dy_m,
                            float& psi_x_deg, float& psi_y_deg);
void planar_scan_from_phase(float psi_x_deg, float psi_y_deg, float k_rad_per_m, float dx_m, float dy_m,
                            float& theta_s_deg, float& phi_s_deg);

// Excitations over the running index m = (j - 1) nx + i, from 1 (ny is 1 for a
// linear array). Amplitudes: planar, the product of the axis weights; linear, wx.
std::vector<float> array_amplitudes(bool planar, int nx, int ny, const std::vector<float>& wx,
                                    const std::vector<float>& wy);
// Progressive phases: planar, (i - 1) psi_x + (j - 1) psi_y from the corner;
// linear, (i - nx / 2 - 1/2) psi_x about the centre.
std::vector<float> progressive_phases_deg(bool planar, int nx, int ny, float psi_x_deg, float psi_y_deg);

// One line of the coefficient table: element, |amplitude| (at least 0.001), its
// level in dB, and the phase (180 added for a negative amplitude) in 0..360.
std::string coefficient_line(int element, float amplitude, float phase_deg);
