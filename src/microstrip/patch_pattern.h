#pragma once
// E- and H-plane cuts and the directivity of a single patch, from the patch
// element fields. Both patch analyses use these.
#include <functional>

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

// progress(-1), 1..10 while computing, 11 at the end.
void patch_pattern_cuts(const patch_geometry& g, float k_rad_per_m, patch_pattern_store& out,
                        const std::function<void(int)>& progress = {});

// Directivity in dB over the upper hemisphere (Simpson's rule, 24 intervals per angle).
float patch_directivity_db(const patch_geometry& g, float k_rad_per_m, const std::function<void(int)>& progress = {});

// Etheta and Ephi of the patch (polarization X) in a direction.
void patch_field(const patch_geometry& g, float k_rad_per_m, float sin_theta, float cos_theta, float sin_phi,
                 float cos_phi, float& e_theta, float& e_phi);
