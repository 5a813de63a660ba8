#pragma once
// Log-periodic dipole array design: tau and sigma from the built-in design
// table by gain, then the dipoles from the longest to the stop length.
// Single precision, as the design formulas are written.
#include <vector>

#include "numeric/status.h"

namespace miran::wire {

// Row m (1..9) holds the design for a gain of (m + 15) / 2 dB; element 0 unused.
struct lpda_design_table {
    float sigma[10] = {};
    float tau[10] = {};
};

// The table as read from its data list (sigma, tau, sigma, tau, ...).
lpda_design_table read_lpda_design_table();

struct lpda_factors {
    numeric::engine_status status;
    float sigma = 0;
    float tau = 0;
};

// Nearest row (halves to even) with the linear correction along the slope to
// the next row. Domain: 8 <= gain_db <= 12.
lpda_factors lpda_lookup(const lpda_design_table& table, float gain_db);

struct lpda_dipole {
    float spacing_cm = 0;  // from the previous dipole (0 for the first)
    float length_cm = 0;
    float radius_cm = 0;
};

struct lpda_input {
    float lower_freq_ghz = 0;
    float upper_freq_ghz = 0;
    float gain_db = 0;
    float radius_cm = 0;  // of the longest dipole
};

// The longest design that still ends: a band that needs more dipoles is refused.
constexpr int lpda_max_dipoles = 2000;

struct lpda_design {
    numeric::engine_status status;
    lpda_factors factors;
    std::vector<lpda_dipole> dipoles;  // from the longest; the last is the first shorter than the stop length
};

// Domain: lower_freq_ghz and upper_freq_ghz > 0, 8 <= gain_db <= 12, radius_cm > 0,
// all finite, and every spacing, length and radius of the design finite in
// centimetres (an extreme lower frequency or radius overflows them). The upper
// frequency need not exceed the lower: then one dipole is listed.
lpda_design design_lpda(const lpda_input& in);

}  // namespace miran::wire
