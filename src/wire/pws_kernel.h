#pragma once
// The piecewise-sinusoidal moment-method kernel for thin straight wires:
// sine and cosine integrals, the mode pattern, the closed-form and integrated
// mutual impedances, the packed complex symmetric solver, the text of the
// impedance matrix dump, and the single straight wire with lumped loads.
// Double precision throughout: single precision loses every digit of the
// self terms once the segments are electrically short. Lengths in metres,
// k in rad/m. Vectors and the packed matrix are indexed from 1 (element 0 unused).
//
// Every entry point checks its domain (stated beside it) and returns a status:
// a refusal names the argument as written here; "unsolvable" means the inputs
// are in the domain but the result does not exist (a zero divisor, a singular
// matrix, a value beyond the number range). Only a computed result holds numbers.
#include <string>
#include <vector>

#include "numeric/status.h"
#include "wire/complex_ops.h"

namespace miran::wire {

// Capacity of the single-wire solver.
constexpr int max_straight_wire_modes = 31;

// Wave number of a frequency in GHz (free-space wavelength 0.3 / f metres).
double wave_number_rad_per_m(double freq_ghz);

// Ten times ln(x) * 0.4343: the program's decibels (the factor of log10_approx), in double.
double kernel_db(double power_ratio);

// Si(x) and Ci(x): series up to 1, rational forms above. Domain: x > 0, finite.
struct si_ci_result {
    numeric::engine_status status;
    double si = 0;
    double ci = 0;
};
si_ci_result sine_cosine_integrals(double x);

// Far-field factor of one mode of segment length d_m at polar angle theta
// (radians); zero within asin(0.01) of the axis.
// Domain: k > 0, d_m > 0, theta_rad finite; sin(k d) = 0 is unsolvable.
struct pattern_factor {
    numeric::engine_status status;
    double value = 0;
};
pattern_factor pws_mode_pattern(double k, double d_m, double theta_rad);

struct mutual_impedance {
    numeric::engine_status status;
    complex_d z;  // ohms
};

// Two parallel modes of equal segment d_m, terminals offset by s_m, axes a_m apart.
// Domain: d_m > 0, a_m > 0, k > 0, all finite; sin_kd = 0 is unsolvable.
mutual_impedance closed_form_mutual_impedance(double d_m, double s_m, double a_m, double k, double cos_kd,
                                              double sin_kd);

// Source mode (terminal zs, segment ds) and test mode (zt, dt) on parallel
// filaments y_m apart, by a 9-point Simpson rule. cos_kdt is not used.
// Domain: k, ds_m, dt_m, y_m > 0, the others finite; a zero sine is unsolvable.
mutual_impedance integrated_mutual_impedance(double k, double zs_m, double ds_m, double zt_m, double dt_m, double y_m,
                                             double cos_kds, double sin_kds, double cos_kdt, double sin_kdt);

// Position of (i, j), 1 <= i <= j <= n, in the packed upper triangle of an n x n matrix.
int packed_index(int i, int j, int n);
// Size of a packed matrix of order n, element 0 included.
int packed_size(int n);

// Unpivoted square-root factorisation Z = U^T U in place, then the two
// substitutions; v becomes the solution. Domain: n >= 1, z of packed_size(n)
// and v of n + 1 finite entries. A zero pivot or a solution beyond the number
// range is unsolvable (a singular system); z and v are then meaningless.
numeric::engine_status solve_complex_symmetric(std::vector<complex_d>& z, std::vector<complex_d>& v, int n);

// Lines of "zmatrix.dat" (without line ends): "i,j,re,im" in storage order, each
// number in the general number form of its single-precision value. Empty when z
// is shorter than order n needs.
std::vector<std::string> impedance_matrix_lines(const std::vector<complex_d>& z, int n);
// True when every element lies within the single-precision range, so that its
// dump line holds numbers (never NaN or infinity).
bool matrix_in_float_range(const std::vector<complex_d>& z, int n);

// The matrix of one straight wire of n modes on segments d_m: row 1 by the
// closed form, the rest copied (Toeplitz), the loads (1..n) added to the
// diagonal. Domain: d_m, radius_m, k > 0, finite; 1 <= n <= 31; loads_ohm of
// n + 1 finite entries; a matrix beyond the single-precision range is
// unsolvable. z is resized to packed_size(n).
numeric::engine_status straight_wire_matrix(double d_m, double radius_m, int n, double k,
                                            const std::vector<complex_d>& loads_ohm, std::vector<complex_d>& z);

struct straight_dipole_result {
    numeric::engine_status status;
    complex_d input_impedance_ohm;
    double gain_db = 0;
    double efficiency_percent = 0;
    std::vector<complex_d> currents;        // 1..n
    std::vector<std::string> matrix_lines;  // the dump, taken after the loads were added
};

// One straight wire on n modes, 1-volt generator at mode gen, loads (1..n, ohms).
// Domain: length_m > 0, radius_m > 0, k > 0, all finite; 1 <= n <= 31;
// 1 <= gen <= n; loads_ohm of n + 1 finite entries. A matrix or result beyond
// the single-precision range is unsolvable. The matrix lines are kept whenever
// the matrix was filled, even when the system then cannot be solved.
// keep_matrix_lines false leaves the dump out (no file asked for). `added`, when
// given, is a packed matrix of further terms (ground images, the wire's metal)
// added after the loads; the efficiency counts the loads only.
straight_dipole_result solve_straight_dipole(double length_m, double radius_m, int n, int gen, double k,
                                             const std::vector<complex_d>& loads_ohm, bool keep_matrix_lines = true,
                                             const std::vector<complex_d>& added = {});

}  // namespace miran::wire
