#pragma once
// Far fields of one array element. Every routine takes the polarization letter
// ('X', 'Y', or 'Z' for dipoles), the direction as sin/cos of theta and phi,
// the element dimensions in metres and the free-space wavenumber in rad/m, and
// writes the two far-field components (only their squares matter). A letter the
// routine does not handle leaves e_theta and e_phi as they were and returns
// false, so callers that preset both to 1 get an isotropic element.

// Thin dipole with a sinusoidal current; height_m > 0 puts it above a ground plane.
bool dipfld(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
            float k_rad_per_m, float height_m, float& e_theta, float& e_phi);

// Slot in an infinite ground plane, half-cosine aperture field along its length.
bool slot_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
                float k_rad_per_m, float& e_theta, float& e_phi);

// Rectangular patch: resonant length along the polarization axis, width across it.
bool rect_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float length_m,
                      float width_m, float k_rad_per_m, float& e_theta, float& e_phi);

// Circular patch in its fundamental mode.
bool circ_patch_field(char polarization, float sin_theta, float cos_theta, float sin_phi, float cos_phi, float radius_m,
                      float k_rad_per_m, float& e_theta, float& e_phi);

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

// The field of the element described; starts from e_theta = e_phi = 1, so an
// isotropic element (or an unhandled letter) gives 1, 1. Returns false only for
// a dipole with a letter other than X, Y or Z (the caller reports it).
bool element_field(const element_desc& element, float sin_theta, float cos_theta, float sin_phi, float cos_phi,
                   float k_rad_per_m, float& e_theta, float& e_phi);
