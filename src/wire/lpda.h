#pragma once
// Log-periodic dipole array design: tau and sigma from the built-in design
// table by gain, then the dipoles from the longest to the stop length.
#include <vector>

// Row m (1..9) holds the design for a gain of (m + 15) / 2 dB; element 0 unused.
struct lpda_design_table {
    float sigma[10] = {};
    float tau[10] = {};
};

// The table as read from its data list (sigma, tau, sigma, tau, ...).
lpda_design_table read_lpda_design_table();

struct lpda_factors {
    float sigma = 0;
    float tau = 0;
};

// Nearest row (halves to even) with the linear correction along the slope to
// the next row; valid for 8 <= gain <= 12 dB.
lpda_factors lpda_lookup(const lpda_design_table& table, float gain_db);

struct lpda_dipole {
    float spacing_m = 0;  // from the previous dipole (0 for the first)
    float length_m = 0;
    float radius_m = 0;
};

// Dipoles from the longest (lower frequency) on; the last one listed is the
// first shorter than the stop length of the upper frequency. Empty when the
// inputs give no finite first dipole. A cap guards the loop against a design
// that could never reach the stop length.
constexpr int lpda_max_dipoles = 2000;
std::vector<lpda_dipole> lpda_dipoles(float lower_freq_ghz, float upper_freq_ghz, float max_radius_cm, lpda_factors f);
