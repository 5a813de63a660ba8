#pragma once
// Smooth-walled conical horn (dominant circular-waveguide mode) and corrugated
// conical horn (hybrid mode): phase error, optimum radius, directivity from a
// closed-form fit, and patterns integrated over rings with Fresnel integrals.
#include <vector>

#include "aperture/horn_pattern.h"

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
    bool valid = false;  // false unless every result is finite
};

bool conical_horn_inputs_valid(const conical_horn_inputs& in);

// s = a^2 / (2 lambda L).
float conical_phase_parameter(const conical_horn_inputs& in);
// Directivity loss of the smooth horn against a uniform aperture, dB.
float conical_loss_db(float s);
// Aperture efficiency of the corrugated horn.
float corrugated_efficiency(float s);

conical_horn_results conical_horn_characteristics(int kind, const conical_horn_inputs& in);

// round(1.5 a / lambda + 2), at most 8.
int ring_count(float radius_m, float lambda_m);

// Integral of exp(-i k rho^2 / (2 L)) over each ring, indexed 1..nr.
struct ring_integrals {
    int count = 0;
    float width_m = 0;
    std::vector<float> re;
    std::vector<float> im;
};
ring_integrals conical_ring_integrals(const conical_horn_inputs& in);

// Both planes in one pass (the corrugated horn's two planes are the same).
void conical_horn_patterns(int kind, const conical_horn_inputs& in, horn_pattern_store& store,
                           const progress_fn& progress = {});
