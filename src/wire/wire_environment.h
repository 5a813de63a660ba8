#pragma once
// What surrounds the wires of an antenna: a perfectly conducting ground plane
// under horizontal elements, taken in by images (a horizontal current's image
// carries the opposite current, so each mutual impedance loses the one to the
// image of its source), and the wires' metal, the skin-effect internal
// impedance of a round wire added over every mode's own and overlapping
// segments. Elevation patterns over the ground, with the take-off angle and the
// gain there. Double precision, on the kernel of pws_kernel.h.
#include <vector>

#include "numeric/status.h"
#include "wire/complex_ops.h"

namespace miran::wire {

struct wire_environment {
    bool ground = false;             // a perfect ground plane under the elements
    float height_cm = 0;             // the elements' height above it
    float conductivity_s_per_m = 0;  // the wires' metal; 0: perfectly conducting
    bool lossy() const { return conductivity_s_per_m > 0; }
};

// Over ground, height_cm positive, finite and above the largest radius (a wire at its
// radius or lower lies in the ground: refused as height_cm; a close one is warned of by
// the wire analyses, as two close parallel wires). conductivity_s_per_m zero or positive
// and finite.
numeric::engine_status wire_environment_status(const wire_environment& env, double largest_radius_cm);

// Internal impedance per metre of a round wire: k_c / (2 pi a sigma) J0(k_c a) / J1(k_c a),
// k_c = (1 - j) / skin depth. Domain: radius_m, freq_ghz, sigma positive and finite.
complex_d round_wire_impedance_ohm_per_m(double radius_m, double freq_ghz, double sigma);

// One PWS mode of a horizontal wire: its terminal along the wire axis, its wire's
// place across the axis in the elements' horizontal plane, its segment, and the
// wire it lies on (modes of one wire are numbered in a row).
struct wire_mode {
    double along_m = 0;
    double across_m = 0;
    double d_m = 0;
    int wire = 0;
};

// The images' terms of the packed matrix of modes (1..n, modes[0] unused): each
// Z(g, h) less the mutual impedance of g with the image of h, the image at
// sqrt(across^2 + (2 height)^2). Equal segments by the closed form, others by the
// integrated one. Returned as a packed matrix to add.
struct packed_terms {
    numeric::engine_status status;
    std::vector<complex_d> z;
};
packed_terms ground_image_terms(const std::vector<wire_mode>& modes, double height_m, double k);

// The metal's terms: z_per_m[wire] times the overlap of two modes of the same wire
// (each mode with itself and with its neighbours a segment away).
packed_terms conductor_terms(const std::vector<wire_mode>& modes, const std::vector<complex_d>& z_per_m, double k);

// The ground's and the metal's terms of a matrix of these modes, in one packed matrix
// (`metal` alone keeps what the wires dissipate); radius_m[wire], from 1. A kernel
// refusal comes back unsolvable.
struct environment_terms {
    numeric::engine_status status;
    std::vector<complex_d> all, metal;
};
environment_terms wire_environment_terms(const wire_environment& env, const std::vector<wire_mode>& modes,
                                         const std::vector<double>& radius_m, double freq_ghz, double k);

// Re(I^H R I) over a packed matrix of terms: twice the power they dissipate.
double dissipated(const std::vector<complex_d>& terms, const std::vector<complex_d>& currents);

// Adds a packed matrix of terms (of the same order) to another.
void add_terms(std::vector<complex_d>& z, const std::vector<complex_d>& terms);

// Gain over the upper half space of the modes' currents, the ground's image
// included: 4 pi |60 F|^2 / (377 norm), F the modes' far-field sum toward
// elevation el and azimuth phi (from the wire axis, in the horizontal plane), norm
// the sum of Re(Z_in) |I_in|^2 over the feeds (Re(I) for a 1 V source).
double gain_toward(const std::vector<wire_mode>& modes, const std::vector<complex_d>& currents, double k,
                   double height_m, double norm, double phi_rad, double el_rad);

constexpr int elevation_points = 91;  // 0 to 90 degrees

struct elevation_result {
    numeric::engine_status status;  // unsolvable when nothing is radiated
    double takeoff_deg = 0;
    double peak_gain_dbi = 0;
    std::vector<double> elevation_deg, level_db, gain_dbi;  // 0..90 degrees (from 0), floored 60 dB down
};
// The vertical cut at azimuth phi: its peak (searched to 0.1 degree, refined by a
// parabola) and the cut itself.
elevation_result elevation_cut(const std::vector<wire_mode>& modes, const std::vector<complex_d>& currents, double k,
                               double height_m, double norm, double phi_rad);

}  // namespace miran::wire
