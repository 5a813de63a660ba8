#pragma once
// Scan impedance of an infinite periodic array of printed strip dipoles on a
// grounded dielectric slab: one PWS basis function per dipole, a double sum
// over the Floquet harmonics of the spectral Green's function of the slab.
// Lengths in metres, wave numbers in rad/m; single precision as the formulas
// are written.
#include <functional>

#include "numeric/status.h"
#include "wire/complex_ops.h"

namespace miran::wire {

// Fourier transform of the PWS current of half-length h along the dipole.
float pws_transform(float h, float kx, float ke);
// Fourier transform of the uniform current across a strip of width w.
float strip_transform(float w, float ky);

struct slab_green {
    complex_f g;
    bool pole = false;  // a zero denominator (surface-wave or scan-blindness condition)
};
slab_green grounded_slab_green(float k0, float k0_sq, float er, float d, float kx, float ky);

struct scan_impedance {
    numeric::engine_status status;  // unsolvable when blind, or when the sum left the number range
    complex_f z;                    // ohms
    bool blind = false;             // a harmonic fell on a pole of the slab (scan blindness)
};

// The harmonics run from -60 to 60 in each direction.
constexpr int floquet_harmonics = 60;

// progress(-1) at the start, 1..10 in tenths of the outer sum, 11 at the end.
// Domain: h, w, k0, d, a, b > 0 and er >= 1, u and v within [-1, 1], all
// finite, and the highest harmonics (60 periods of 2 pi / a and 2 pi / b) and
// the scale 377 / (a b k0) within the number range.
scan_impedance infinite_array_impedance(float h, float w, float k0, float er, float d, float u, float v, float a,
                                        float b, const std::function<void(int)>& progress = {});

float free_space_k(float freq_ghz);

struct infinite_array_inputs {
    float e_spacing_cm = 0;
    float h_spacing_cm = 0;
    float length_cm = 0;
    float width_cm = 0;
    float thickness_cm = 0;
    float er = 0;
    float freq_ghz = 0;
    float phi_deg = 0;
    float step_deg = 0;
};

// Ns = INT(90 / step + 1), so theta stays within 0 to 90 degrees (at most 1E6).
int scan_angle_count(float step_deg);
// Largest scan list accepted (a step of about a tenth of a degree).
constexpr int max_scan_angles = 1000;

// e_spacing_cm, h_spacing_cm, length_cm, width_cm, thickness_cm, freq_ghz and
// step_deg > 0, eps_r >= 1 (the slab formulas need it), phi_deg finite, a scan
// list of at most max_scan_angles rows, and the geometry within the domain of
// infinite_array_impedance once in metres.
numeric::engine_status infinite_array_status(const infinite_array_inputs& in);

// Impedance at scan angle theta (degrees, finite: theta_deg) in the plane phi of the inputs.
scan_impedance infinite_array_at(const infinite_array_inputs& in, float theta_deg,
                                 const std::function<void(int)>& progress = {});

}  // namespace miran::wire
