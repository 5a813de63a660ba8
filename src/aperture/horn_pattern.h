#pragma once
// The pattern store the horn analyses share: one angle array and an E-plane and
// an H-plane level array, indexed 1..N with boresight at n + 1, symmetric, and
// floored at -60 dB.
#include <functional>
#include <vector>

// Progress of a long loop: -1 before a pass, 1..10 along it, 11 after it.
using progress_fn = std::function<void(int step)>;

struct horn_pattern_store {
    int n = 0;                      // points on each side of boresight
    int count = 0;                  // N = 2n + 1 once computed, 0 before
    std::vector<float> angles_deg;  // 1..N
    std::vector<float> e_plane_db;  // 1..N
    std::vector<float> h_plane_db;  // 1..N
};

constexpr float level_floor_db = -60.0f;

// Increments the analyses accept: 0 < d <= 90 (at least 3 points) and no more points than a plot holds.
bool pattern_increment_valid(float increment_deg);
// n = 90 / d rounded half to even.
int pattern_half_count(float increment_deg);

// Sizes the store for the increment, sets the angles and presets both planes to -60 dB.
void reset_pattern_store(horn_pattern_store& store, float increment_deg);
// Writes a level at +i*d and -i*d.
void store_symmetric(std::vector<float>& levels_db, int n, int i, float level_db);

// 20 log10 of a relative field, -60 at or below 0.001 (and for anything not a number).
float field_level_db(float relative_field);
// 10 log10 of a relative power, -60 at or below 1E-6.
float power_level_db(float relative_power);

// The progress step after point i of n: 10 i / n rounded.
int progress_step(int i, int n);
