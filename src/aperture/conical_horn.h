#pragma once
// Smooth-walled conical horn (dominant circular-waveguide mode) and corrugated
// conical horn (hybrid mode): phase error, optimum radius, directivity from a
// closed-form fit, and patterns integrated over rings with Fresnel integrals.
//
// Domain, refused under the names the screen asks them in:
//   horn_type      1 or 2 (conical_kind)
//   freq_ghz, radius_cm, length_cm   positive and finite (lengths held in metres)
//   increment_deg  0 < d <= 90, at most 3,599 points (pattern_increment_check)
// and results within single precision: a phase error, optimum radius or directivity
// that overflows or vanishes is refused naming the entry it grows or shrinks with.
#include <vector>

#include "aperture/horn_pattern.h"
#include "numeric/status.h"

namespace miran::aperture {

enum conical_kind : int { smooth_conical = 1, corrugated_conical = 2 };

struct conical_horn_inputs {
    float freq_ghz = 0;
    float radius_m = 0;
    float length_m = 0;  // axial length to the apex
    float increment_deg = 2;
};

struct conical_horn_results {
    float phase_error_deg = 0;  // 360 s
    float optimum_radius_cm = 0;
    float directivity_db = 0;
    numeric::engine_status status;  // computed: every field finite
};

// Where the directivity fits hold: the phase-error parameter s, in wavelengths. Beyond, a result
// is computed and warned.
struct conical_horn_envelope {
    numeric::envelope_limit smooth, corrugated;
};
const conical_horn_envelope& conical_horn_limits();

// The entries alone, before anything is computed.
numeric::engine_status conical_horn_check(int kind, const conical_horn_inputs& in);

conical_horn_results conical_horn_characteristics(int kind, const conical_horn_inputs& in);

// Both planes in one pass (the corrugated horn's two planes are the same). Refuses
// what conical_horn_characteristics refuses and then leaves the store as it was.
numeric::engine_status conical_horn_patterns(int kind, const conical_horn_inputs& in, horn_pattern_store& store,
                                             const numeric::progress_fn& progress = {});

// Integral of exp(-i k rho^2 / (2 L)) over each ring, indexed 1..nr.
struct ring_integrals {
    int count = 0;
    float width_m = 0;
    std::vector<float> re;
    std::vector<float> im;
};

// The far field relative to boresight's (1 there) in any direction, from the same ring sums
// as the patterns: the aperture in the xy plane with its E field along x (the E-plane is
// phi = 0, the H-plane phi = 90 degrees), boresight +z; zero beyond 90 degrees off
// boresight, where the patterns' model ends. Assumes inputs that
// conical_horn_characteristics computes.
class conical_horn_field {
public:
    conical_horn_field(int kind, const conical_horn_inputs& in);
    horn_far_field operator()(double theta_rad, double phi_rad) const;

private:
    int kind_;
    conical_horn_inputs in_;
    ring_integrals rings_;
    double reference_ = 0;
};

}  // namespace miran::aperture
