#pragma once
// The pattern store the horn analyses share: one angle array and an E-plane and
// an H-plane level array, indexed 1..N with boresight at n + 1, symmetric, and
// floored at -60 dB.
#include <complex>
#include <functional>
#include <vector>

#include "numeric/status.h"

namespace miran::aperture {

// The passes' progress steps: -1 before a pass, 1..10 along it, 11 after it.

struct horn_pattern_store {
    int n = 0;                      // points on each side of boresight
    int count = 0;                  // N = 2n + 1 once computed, 0 before
    std::vector<float> angles_deg;  // 1..N
    std::vector<float> e_plane_db;  // 1..N
    std::vector<float> h_plane_db;  // 1..N
};

constexpr float level_floor_db = -60.0f;

// A horn's far field towards one direction: E_theta and E_phi relative to boresight's field.
struct horn_far_field {
    std::complex<double> e_theta, e_phi;
};

// Increments the horns accept, refused as increment_deg otherwise: 0 < d <= 90 (at least
// 3 points) and no more than the 3,599 points a plot holds.
numeric::engine_status pattern_increment_check(float increment_deg);

// Sizes the store for the increment (n = 90 / d rounded half to even), sets the angles and
// presets both planes to -60 dB. A refused increment leaves the store as it was.
numeric::engine_status reset_pattern_store(horn_pattern_store& store, float increment_deg);

}  // namespace miran::aperture
