#pragma once
// E-plane sectoral, H-plane sectoral and pyramidal horns fed by a rectangular
// waveguide in its dominant mode: phase errors, optimum dimensions, directivity
// and the two principal-plane patterns (Fresnel integrals in a flared plane).
#include "aperture/horn_pattern.h"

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
    bool valid = false;  // false unless every result is finite and the directivity positive
};

// True when every input is positive and the increment is one the analyses accept.
bool rectangular_horn_inputs_valid(const rectangular_horn_inputs& in);

rectangular_horn_results rectangular_horn_characteristics(int kind, const rectangular_horn_inputs& in);

// The four relative-field rules; theta in radians, 1 at boresight.
// Flared E-plane: s = b^2 / (8 lambda L), b_w = b / lambda.
float flared_e_field(float s, float b_w, float theta_rad);
// Unflared H-plane with its cosine aperture field.
float cosine_field(float a_w, float theta_rad);
// Unflared E-plane with its uniform aperture field.
float uniform_field(float b_w, float theta_rad);
// Flared H-plane, before its boresight normalisation and obliquity factor.
float flared_h_magnitude(float t, float a_w, float theta_rad);

// Both patterns, E-plane pass first, each reporting progress.
void rectangular_horn_patterns(int kind, const rectangular_horn_inputs& in, horn_pattern_store& store,
                               const progress_fn& progress = {});
