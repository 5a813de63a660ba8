#pragma once
// Amplitude syntheses, coefficient files and the scan/phase conversions of
// the array analyses. Weight vectors are indexed from 1 (element 0 unused).
// Every entry point states its domain and refuses what lies outside it, naming
// the input as typed (elements, sidelobe_db, nbar, pedestal_db, spacing_cm, ...).
#include <cstddef>
#include <string>
#include <vector>

#include "arrays/array_pattern.h"
#include "numeric/status.h"

namespace miran::arrays {

// Largest element counts per axis whose weights were verified to hold their
// sidelobe level (Chebyshev in single precision; Taylor from the product's values).
constexpr int chebyshev_max_elements = 400;
constexpr int taylor_max_elements = 1000;
// The pedestal has no working arrays: any axis an array takes.
constexpr int pedestal_max_elements = 1024;
// 10^(S/20) squared stays within single precision up to here.
constexpr float max_sidelobe_db = 380;
// n-bar is a whole number of moved zero pairs; beyond the largest array it changes nothing.
constexpr int max_nbar = 1000000;

struct weight_set {
    numeric::engine_status status;
    std::vector<float> w;  // w[1..n] when computed
};

// Dolph-Chebyshev weights for 1 <= n <= chebyshev_max_elements elements,
// 0 < sidelobe_db <= max_sidelobe_db; centre 1. Refused when the weights do not
// come out finite and positive in single precision.
weight_set chebyshev_weights(int n, float sidelobe_db);
// Discrete Taylor n-bar weights (pattern-zero method) for 1 <= n <=
// taylor_max_elements, 0 < sidelobe_db <= max_sidelobe_db, n-bar a whole number
// in 1..max_nbar; centre 1. Refused when the weights are not finite.
weight_set taylor_weights(int n, float sidelobe_db, int nbar);
// Cosine on a pedestal for 1 <= n <= pedestal_max_elements, a positive finite
// spacing, pedestal level in dB finite and <= 0.
weight_set pedestal_weights(int n, float spacing_m, float pedestal_db);

// A coefficient file's text: up to `count` numbers (commas, blanks and line ends
// separate them; a number beyond single precision reads as the largest float),
// values[1..got]. Domain: 0 <= count <= max_planar_elements (the most an array
// asks for), refused as "elements" otherwise. Fewer numbers than asked is no
// refusal here: got says how many, and the caller reports the short file.
// What a reader takes of a coefficient file: a number an element, with room for
// comments and long numbers; a larger file is refused from its size.
constexpr size_t coefficient_file_read_bytes = 4u << 20;
struct coefficient_values {
    numeric::engine_status status;
    std::vector<float> values;  // count + 1 entries, values[1..got] read, the rest 0
    int got = 0;
};
coefficient_values read_coefficient_text(const std::string& text, int count);

// Scan angle and inter-element phase shift, both in degrees, rounded to 0.01.
// Domain: finite angles; k >= 0 finite; spacings finite with k d within
// max_electrical_size_rad; from a phase, k d > 0 (a beam needs an electrical
// spacing). Refused otherwise, the outputs left as they were.
numeric::engine_status linear_phase_from_scan(float scan_deg, float k_rad_per_m, float spacing_m, float& psi_deg);
numeric::engine_status linear_scan_from_phase(float psi_deg, float k_rad_per_m, float spacing_m, float& scan_deg);
numeric::engine_status planar_phase_from_scan(float theta_s_deg, float phi_s_deg, float k_rad_per_m, float dx_m,
                                              float dy_m, float& psi_x_deg, float& psi_y_deg);
numeric::engine_status planar_scan_from_phase(float psi_x_deg, float psi_y_deg, float k_rad_per_m, float dx_m,
                                              float dy_m, float& theta_s_deg, float& phi_s_deg);

// Excitations over the running index m = (j - 1) nx + i, from 1 (ny is 1 for a
// linear array), for counts of at least 1 and weight sets of nx + 1 and ny + 1
// entries. Amplitudes: planar, the product of the axis weights; linear, wx.
std::vector<float> array_amplitudes(bool planar, int nx, int ny, const std::vector<float>& wx,
                                    const std::vector<float>& wy);
// Progressive phases: planar, (i - 1) psi_x + (j - 1) psi_y from the corner;
// linear, (i - nx / 2 - 1/2) psi_x about the centre.
std::vector<float> progressive_phases_deg(bool planar, int nx, int ny, float psi_x_deg, float psi_y_deg);

// One line of the coefficient table: element, |amplitude| (at least 0.001), its
// level in dB, and the phase (180 added for a negative amplitude) in 0..360.
std::string coefficient_line(int element, float amplitude, float phase_deg);

}  // namespace miran::arrays
