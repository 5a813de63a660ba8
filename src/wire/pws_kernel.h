#pragma once
// The piecewise-sinusoidal moment-method kernel for thin straight wires:
// sine and cosine integrals, the mode pattern, the closed-form and integrated
// mutual impedances, the packed complex symmetric solver, the text of the
// impedance matrix dump, and the single straight wire with lumped loads.
// Single precision throughout; lengths in metres, k in rad/m. Vectors and the
// packed matrix are indexed from 1 (element 0 unused).
#include <string>
#include <vector>

#include "wire/complex_ops.h"

// Capacity of the single-wire solver.
constexpr int max_straight_wire_modes = 31;

// Wave number of a frequency in GHz (free-space wavelength 0.3 / f metres).
float wave_number_rad_per_m(float freq_ghz);

// Si(x) and Ci(x) for x > 0: series up to 1, rational forms above.
void sine_cosine_integrals(float x, float& si, float& ci);

// Far-field factor of one mode of segment length d_m at polar angle theta
// (radians); zero within asin(0.01) of the axis.
float pws_mode_pattern(float k, float d_m, float theta_rad);

// Two parallel modes of equal segment d_m, terminals offset by s_m, axes a_m apart.
complex_f closed_form_mutual_impedance(float d_m, float s_m, float a_m, float k, float cos_kd, float sin_kd);

// Source mode (terminal zs, segment ds) and test mode (zt, dt) on parallel
// filaments y_m apart, by a 9-point Simpson rule. cos_kdt is not used.
complex_f integrated_mutual_impedance(float k, float zs_m, float ds_m, float zt_m, float dt_m, float y_m, float cos_kds,
                                      float sin_kds, float cos_kdt, float sin_kdt);

// Position of (i, j), i <= j, in the packed upper triangle of an n x n matrix.
int packed_index(int i, int j, int n);
// Size of a packed matrix of order n, element 0 included.
int packed_size(int n);

// Unpivoted square-root factorisation Z = U^T U in place, then the two
// substitutions; v becomes the solution. Returns false when a pivot is zero
// or the solution is not finite (a singular system); v is then meaningless.
bool solve_complex_symmetric(std::vector<complex_f>& z, std::vector<complex_f>& v, int n);

// Lines of "zmatrix.dat" (without line ends): "i,j,re,im" in storage order.
std::vector<std::string> impedance_matrix_lines(const std::vector<complex_f>& z, int n);
// True when every element is finite (a dump must never hold NaN or infinity).
bool matrix_is_finite(const std::vector<complex_f>& z, int n);

struct straight_dipole_result {
    bool solved = false;  // false: singular system or zero generator current
    complex_f input_impedance_ohm;
    float gain_db = 0;
    float efficiency_percent = 0;
    std::vector<complex_f> currents;        // 1..n
    std::vector<std::string> matrix_lines;  // the dump, taken after the loads were added
};

// One straight wire on n modes, 1-volt generator at mode gen, loads (1..n, ohms).
straight_dipole_result solve_straight_dipole(float length_m, float radius_m, int n, int gen, float k,
                                             const std::vector<complex_f>& loads_ohm);
