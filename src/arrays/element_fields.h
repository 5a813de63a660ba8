#pragma once
// Far fields of one array element. Every routine takes the polarization letter
// ('X', 'Y', or 'Z' for dipoles), the direction as sin/cos of theta and phi,
// the element dimensions in metres and the free-space wavenumber in rad/m, and
// writes the two far-field components (only their squares matter).
//
// Domain of every routine: the four direction values within -1..1; k >= 0 and
// finite; each dimension it uses finite and at most max_electrical_size_rad
// long electrically (|k * dimension|); a dipole at least min_dipole_length_rad
// long, and at least min_electrical_size_rad above its ground plane when it has
// one; the rectangular patch's length and width at least min_electrical_size_rad.
// Below these the field vanishes in single precision (a flat pattern of nothing).
// Outside the domain the routine refuses (naming the
// input as typed: freq_ghz, length_cm, width_cm, height_cm, radius_cm) and
// leaves e_theta, e_phi as they were. A letter the routine does not handle is
// refused as "polarization", also leaving them as they were, so callers that
// preset both to 1 get an isotropic element. Inside it both results are finite.
#include "numeric/status.h"

namespace miran::arrays {

// Past a million radians single-precision phases are noise (and products overflow).
constexpr float max_electrical_size_rad = 1e6f;
// The field scales with these sizes; below them its square underflows.
constexpr float min_electrical_size_rad = 1e-6f;
// cos(q c) - cos(q) of a shorter dipole cancels to nothing in single precision.
constexpr float min_dipole_length_rad = 1e-3f;

// Thin dipole with a sinusoidal current; height_m > 0 puts it above a ground plane.
numeric::engine_status dipfld(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                              float length_m, float k_rad_per_m, float height_m, float& e_theta, float& e_phi);

// Slot in an infinite ground plane, half-cosine aperture field along its length.
numeric::engine_status slot_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                                  float length_m, float k_rad_per_m, float& e_theta, float& e_phi);

// Rectangular patch: resonant length along the polarization axis, width across it.
numeric::engine_status rect_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi,
                                        float cos_phi, float length_m, float width_m, float k_rad_per_m, float& e_theta,
                                        float& e_phi);

// Circular patch in its fundamental mode.
numeric::engine_status circ_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi,
                                        float cos_phi, float radius_m, float k_rad_per_m, float& e_theta, float& e_phi);

// The element kinds in the order of the "Element Types" menu.
enum element_kind : int { element_isotropic = 1, element_dipole, element_slot, element_rect_patch, element_circ_patch };

// The element of an array (shared by all its elements), dimensions in metres.
struct element_desc {
    int kind = element_isotropic;
    char polarization = 'X';
    float length_m = 0;
    float width_m = 0;
    float height_m = 0;
    float radius_m = 0;
};

// A dipole over its ground plane and the patches radiate into z > 0 alone (their
// directivity integrates the upper half-space only); the others into both halves alike.
bool element_on_ground(const element_desc& element);

// The domain of element_field for this element: a kind 1..5, a letter the kind
// takes (X or Y; dipoles also Z), k and the dimensions the kind uses as above.
numeric::engine_status element_check(const element_desc& element, float k_rad_per_m);

// The field of the element described, with its routine's status; starts from
// e_theta = e_phi = 1, so an isotropic element gives 1, 1.
numeric::engine_status element_field(const element_desc& element, float sin_theta, float cos_theta, float sin_phi,
                                     float cos_phi, float k_rad_per_m, float& e_theta, float& e_phi);

}  // namespace miran::arrays
