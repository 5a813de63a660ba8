#pragma once
// E- and H-plane cuts and the directivity of a single patch, from the patch
// element fields. Both patch analyses use these.
//
// Domain, refused under the names the screen asks them in:
//   length_cm, width_cm (rectangular), radius_cm (circular)   positive and finite
//   centre_freq_ghz   the frequency they are computed at (the table's centre in both
//                     screens): positive and finite, with every side of the patch (the
//                     circle's diameter) between 1E-6 and 10 wavelengths. Simpson's rule
//                     with 24 intervals an angle holds the directivity within about 0.2 dB
//                     up to 10 wavelengths across; beyond, the lobes fall between its
//                     points and the integral drifts (negative dB from a few hundred
//                     wavelengths). Below 1E-6 the rectangular field's (pi / k L)^2 leaves
//                     single precision. Inside these bounds the element fields
//                     (rect_patch_field, circ_patch_field) take every direction; a field
//                     refusal is passed on all the same.
#include <functional>

#include "numeric/status.h"

namespace miran::microstrip {

enum class patch_shape { rectangular, circular };

struct patch_geometry {
    patch_shape shape = patch_shape::rectangular;
    float length_m = 0;  // rectangular: resonant length and width
    float width_m = 0;
    float radius_m = 0;  // circular
};

// The pattern store: angles -90..90 in 1-degree steps at elements 1..181,
// boresight at 91; levels in dB relative to the E-plane peak, floored at -60.
struct patch_pattern_store {
    float angle_deg[182] = {};
    float e_plane_db[182] = {};
    float h_plane_db[182] = {};
};

// The geometry and the frequency the patterns and the directivity are computed at.
numeric::engine_status patch_pattern_check(const patch_geometry& g, float freq_ghz);

// progress(-1), 1..10 while computing, 11 at the end. A refusal leaves the store as it was.
numeric::engine_status patch_pattern_cuts(const patch_geometry& g, float freq_ghz, patch_pattern_store& out,
                                          const std::function<void(int)>& progress = {});

struct patch_directivity {
    float db = 0;
    numeric::engine_status status;
};
// Directivity in dB over the upper hemisphere (Simpson's rule, 24 intervals per angle).
patch_directivity patch_directivity_db(const patch_geometry& g, float freq_ghz,
                                       const std::function<void(int)>& progress = {});

// The far field at freq_ghz relative to boresight's (1 there), from the same element field as
// the cuts: the patch in the xy plane over its ground plane, z up, its resonant length along
// x (the E-plane is phi = 0, the H-plane phi = 90 degrees); zero below the ground plane.
// Assumes a geometry and frequency that patch_pattern_check accepts.
struct patch_far_value {
    double e_theta = 0, e_phi = 0;
};
class patch_far_field {
public:
    patch_far_field(const patch_geometry& g, float freq_ghz);
    patch_far_value operator()(double theta_rad, double phi_rad) const;

private:
    patch_geometry g_;
    float k_rad_per_m_;
    double boresight_ = 0;
};

}  // namespace miran::microstrip
