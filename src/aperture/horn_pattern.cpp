#include "aperture/horn_pattern.h"

#include "numeric/format.h"
#include "numeric/math_functions.h"

bool pattern_increment_valid(float increment_deg) {
    // 90 / d must round to at most 1799 so that 2n + 1 stays within a plot's 3,600 points.
    return increment_deg > 0.0f && increment_deg <= 90.0f && 90.0f / increment_deg < 1799.5f;
}

// The quotient is single precision: 90 / 2.4 is 37.5 there (38 points a side),
// but 37.4999985 in double (37).
int pattern_half_count(float increment_deg) { return round_half_even(static_cast<double>(90.0f / increment_deg)); }

void reset_pattern_store(horn_pattern_store& store, float increment_deg) {
    store.n = pattern_half_count(increment_deg);
    store.count = 2 * store.n + 1;
    const size_t size = static_cast<size_t>(store.count) + 1;
    store.angles_deg.assign(size, 0.0f);
    store.e_plane_db.assign(size, level_floor_db);
    store.h_plane_db.assign(size, level_floor_db);
    store.e_plane_db[0] = store.h_plane_db[0] = 0.0f;
    for (int i = 0; i <= store.n; ++i) {
        const float angle = static_cast<float>(i) * increment_deg;
        store.angles_deg[static_cast<size_t>(store.n + 1 + i)] = angle;
        store.angles_deg[static_cast<size_t>(store.n + 1 - i)] = -angle;
    }
}

void store_symmetric(std::vector<float>& levels_db, int n, int i, float level_db) {
    levels_db[static_cast<size_t>(n + 1 + i)] = level_db;
    levels_db[static_cast<size_t>(n + 1 - i)] = level_db;
}

float field_level_db(float relative_field) {
    return relative_field > 0.001f ? 20.0f * log10_approx(relative_field) : level_floor_db;
}

float power_level_db(float relative_power) {
    return relative_power > 1e-6f ? 10.0f * log10_approx(relative_power) : level_floor_db;
}

int progress_step(int i, int n) { return n > 0 ? round_half_even(10.0 * i / n) : 10; }
