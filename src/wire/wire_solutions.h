#pragma once
// The wire antennas built on the kernel: folded dipole, dipole radar cross
// section, Yagi array and finite array of parallel dipoles. Inputs in the units
// the screens ask (cm, GHz, degrees converted by the caller where noted);
// vectors indexed from 1. Each result says whether the system could be solved;
// when it could not, no number in it is meant to be shown.
#include <functional>
#include <string>
#include <vector>

#include "wire/complex_ops.h"

// Progress of a long fill or loop, in tenths (0 .. 10).
using progress_fn = std::function<void(int tenths)>;

// The generator mode of an element of p modes, counted from its first mode:
// (p + 1) / 2 to the nearest integer, halves to even.
int centre_mode(int modes);

struct folded_dipole_result {
    bool solved = false;
    float equivalent_radius_cm = 0;
    complex_f isolated_ohm;
    float line_impedance_ohm = 0;
    float stub_reactance_ohm = 0;
    complex_f folded_ohm;
    std::vector<std::string> matrix_lines;
};
// Two parallel conductors (radii a1, a2, centre spacing s > a1 + a2) on n modes.
folded_dipole_result solve_folded_dipole(float freq_ghz, float length_cm, float radius1_cm, float radius2_cm,
                                         float separation_cm, int n);

struct dipole_rcs_result {
    bool solved = false;
    float rcs_dbsm = 0;
    float rcs_db_per_wvl = 0;
    std::vector<std::string> matrix_lines;
};
// Bistatic cross section of a loaded straight wire; angles from the wire axis.
dipole_rcs_result solve_dipole_rcs(float freq_ghz, float length_cm, float radius_cm, int n,
                                   const std::vector<complex_f>& loads_ohm, float incidence_rad, float scattering_rad);

constexpr int max_yagi_elements = 12;
constexpr int max_yagi_modes = 35;

struct yagi_input {
    float freq_ghz = 0;
    float radius_cm = 0;
    int elements = 0;  // reflector, fed element, directors
    int modes_per_element = 1;
    std::vector<float> lengths_cm;   // 1 reflector, 2 fed element, 3.. directors
    std::vector<float> spacings_cm;  // s(e): from element e to element e + 1
};
struct yagi_result {
    bool solved = false;
    complex_f input_ohm;
    float forward_gain = 0;   // power ratios, before the logarithm
    float front_to_back = 0;  // +infinity for an exact null behind the array
    std::vector<std::string> matrix_lines;
};
yagi_result solve_yagi_array(const yagi_input& in, const progress_fn& progress);

constexpr int max_array_dipoles = 12;
constexpr int max_array_modes = 36;
constexpr int array_pattern_points = 181;

struct array_dipole {
    float x_cm = 0;
    float y_cm = 0;
    complex_f feed_v{1, 0};
};
struct finite_array_input {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius_cm = 0;
    int modes_per_dipole = 1;
    float generator_ohm = 0;
    std::vector<array_dipole> dipoles;  // 1..Nd
};
struct finite_array_solution {
    bool solved = false;
    std::vector<complex_f> input_ohm;  // 1..Nd, at the dipole terminals (generator removed)
    std::vector<complex_f> currents;   // 1..N
    std::vector<float> mode_x_m, mode_y_m;
    float k = 0;
    float segment_m = 0;
    std::vector<std::string> matrix_lines;
};
finite_array_solution solve_finite_array(const finite_array_input& in, const progress_fn& progress);

struct array_patterns {
    bool valid = false;                         // false when every level is zero (no peak to refer to)
    std::vector<float> angles_deg, e_db, h_db;  // 1..181, -90 .. 90 degrees
};
array_patterns finite_array_patterns(const finite_array_solution& s, const progress_fn& progress);
