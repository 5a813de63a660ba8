#pragma once
// Prime-focus paraboloid fed by a rotationally symmetric cos^N power pattern:
// spillover, taper, roughness and aperture efficiencies, directivity and an
// estimate of the 3 dB beamwidth, from the closed forms for N = 2, 4, 6, 8.

struct reflector_inputs {
    float freq_ghz = 0;
    float f_over_d = 0;
    float diameter_m = 0;
    float roughness_m = 0;  // rms surface deviation
    float exponent_n = 0;   // 2, 4, 6 or 8
};

struct reflector_results {
    float half_angle_rad = 0;  // subtended by the rim at the focus
    float spillover = 0;
    float taper = 0;
    float roughness = 0;
    float aperture = 0;     // including roughness
    float directivity = 0;  // ratio
    float directivity_db = 0;
    float beamwidth_deg = 0;
    bool valid = false;  // false when the surface is so rough that nothing is left
};

bool reflector_geometry_valid(const reflector_inputs& in);
bool feed_exponent_valid(float n);
// A feed beamwidth (full angle, degrees) the exponent can be derived from.
bool feed_beamwidth_valid(float beamwidth_deg);

// The exponent whose power pattern falls to `level` (0.5 for 3 dB, 0.1 for
// 10 dB) at half the beamwidth, reduced to an even integer in 2..8.
int feed_exponent_from_beamwidth(float beamwidth_deg, bool ten_db);

// Half-angle of the rim seen from the focus. Beyond 90 degrees for f/D < 0.25.
float subtended_half_angle(float f_over_d, float diameter_m);

reflector_results reflector_characteristics(const reflector_inputs& in);
