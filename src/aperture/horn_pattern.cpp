/*
 * Lays out the angle grid around boresight and turns field or power ratios into floored decibels.
 * A pattern pass calls reset_pattern_store first, which checks the increment before it touches the
 * store, and then store_symmetric for i = 0..n. Slot 0 of each array is a spare, so the points run
 * from 1 to N.
 */
#include "aperture/horn_pattern.h"

#include <cmath>

#include "aperture/aperture_steps.h"
#include "numeric/format.h"
#include "numeric/math_functions.h"

namespace miran::aperture {

using numeric::computed;
using numeric::engine_status;
using numeric::log10_approx;
using numeric::refuse;
using numeric::round_half_even;

engine_status pattern_increment_check(float increment_deg) {
    // The negated comparison also refuses NaN, which a test for <= 0 would let through.
    if (!(increment_deg > 0.0f)) return refuse("increment_deg", "must be positive");
    if (increment_deg > 90.0f) return refuse("increment_deg", "must be at most 90 (at least 3 points)");
    // 90 / d must round to at most 1799 so that 2n + 1 stays within a plot's 3,600 points.
    if (!(90.0f / increment_deg < 1799.5f)) return refuse("increment_deg", "gives more points than a plot holds");
    return computed();
}

namespace {
// The quotient is single precision: 90 / 2.4 is 37.5 there (38 points a side),
// but 37.4999985 in double (37).
int pattern_half_count(float increment_deg) { return round_half_even(static_cast<double>(90.0f / increment_deg)); }
}  // namespace

engine_status reset_pattern_store(horn_pattern_store& store, float increment_deg) {
    const engine_status status = pattern_increment_check(increment_deg);
    if (!status.ok()) return status;
    // An increment of 2 gives n = 45 and 91 points, with boresight at index 46. The last angle is
    // n times the increment, not necessarily 90: 2.4 gives n = 38 and ends at 91.2 degrees.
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
    return computed();
}

// At i = 0 both writes land on the boresight element n + 1.
void store_symmetric(std::vector<float>& levels_db, int n, int i, float level_db) {
    levels_db[static_cast<size_t>(n + 1 + i)] = level_db;
    levels_db[static_cast<size_t>(n + 1 - i)] = level_db;
}

// A ratio of 0.001 is exactly -60 dB, so the curve meets the floor without a step. Zero, NaN and
// infinity take the floor as well.
float field_level_db(float relative_field) {
    return relative_field > 0.001f && std::isfinite(relative_field) ? 20.0f * log10_approx(relative_field)
                                                                    : level_floor_db;
}

// For power the same floor lies at a ratio of 1e-6, since the factor is 10 instead of 20.
float power_level_db(float relative_power) {
    return relative_power > 1e-6f && std::isfinite(relative_power) ? 10.0f * log10_approx(relative_power)
                                                                   : level_floor_db;
}

int progress_step(int i, int n) { return n > 0 ? round_half_even(10.0 * i / n) : 10; }

}  // namespace miran::aperture
