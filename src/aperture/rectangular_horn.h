#pragma once
// E-plane sectoral, H-plane sectoral and pyramidal horns fed by a rectangular
// waveguide in its dominant mode: phase errors, optimum dimensions, directivity
// and the two principal-plane patterns (Fresnel integrals in a flared plane).
//
// Domain, refused under the names the screen asks them in:
//   horn_type      1, 2 or 3 (horn_kind)
//   freq_ghz       positive and finite
//   e_plane_cm, h_plane_cm, length_cm   positive and finite (held in metres)
//   increment_deg  0 < d <= 90, at most 3,599 points (pattern_increment_check)
// and results that stay within single precision: a phase error or optimum dimension that
// overflows, or a directivity that overflows or vanishes, is refused naming the entry it
// grows or shrinks with.
#include "aperture/horn_pattern.h"
#include "numeric/status.h"

namespace miran::aperture {

enum horn_kind : int { e_plane_sectoral = 1, h_plane_sectoral = 2, pyramidal = 3 };

struct rectangular_horn_inputs {
    float freq_ghz = 0;
    float b_e_plane_m = 0;  // E-plane aperture dimension
    float a_h_plane_m = 0;  // H-plane aperture dimension
    float length_m = 0;     // axial length to the apex, both planes
    float increment_deg = 2;
};

struct rectangular_horn_results {
    float phase_error_e_deg = 0;  // 360 s
    float phase_error_h_deg = 0;  // 360 t
    float optimum_e_cm = 0;       // 100 sqrt(2 lambda L)
    float optimum_h_cm = 0;       // 100 sqrt(3 lambda L)
    float directivity = 0;        // ratio
    float directivity_db = 0;
    numeric::engine_status status;  // computed: every field finite and the directivity positive
};

// Where the aperture-field results hold: the phase-error parameters s (E-plane) and t (H-plane),
// in wavelengths. Beyond, a result is computed and warned.
struct rectangular_horn_envelope {
    numeric::envelope_limit e_phase, h_phase;
};
const rectangular_horn_envelope& rectangular_horn_limits();

// The entries alone, before anything is computed.
numeric::engine_status rectangular_horn_check(int kind, const rectangular_horn_inputs& in);

rectangular_horn_results rectangular_horn_characteristics(int kind, const rectangular_horn_inputs& in);

// Both patterns, E-plane pass first, each reporting progress. Refuses what
// rectangular_horn_characteristics refuses and then leaves the store as it was.
numeric::engine_status rectangular_horn_patterns(int kind, const rectangular_horn_inputs& in, horn_pattern_store& store,
                                                 const numeric::progress_fn& progress = {});

// The far field relative to boresight's (1 there) in any direction, from the same aperture
// factors as the patterns: the aperture in the xy plane with its E field along x (the
// E-plane is phi = 0, the H-plane phi = 90 degrees), boresight +z. The patterns' models end
// 90 degrees off boresight, and so does the field: zero beyond. Assumes inputs that
// rectangular_horn_characteristics computes.
class rectangular_horn_field {
public:
    rectangular_horn_field(int kind, const rectangular_horn_inputs& in);
    horn_far_field operator()(double theta_rad, double phi_rad) const;

private:
    int kind_;
    float a_w_ = 0, b_w_ = 0, s_ = 0, t_ = 0, h0_ = 0;
};

}  // namespace miran::aperture
