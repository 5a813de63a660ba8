#pragma once
// Parallel dipoles side by side along x, as the Yagi array and the analysed LPDA
// stand: each parallel to z and centred at z = 0, cut into p + 1 equal segments
// carrying p PWS modes, the modes numbered element by element. Their geometry, the
// packed impedance matrix of the modes and the far field along the array axis,
// forwards (+x) and backwards. Double precision, on the kernel of pws_kernel.h.
#include <vector>

#include "numeric/status.h"
#include "wire/complex_ops.h"
#include "wire/wire_environment.h"

namespace miran::wire {

// Which pairs of modes take the closed-form mutual impedance (the wire radius as axis
// distance) instead of the integrated one: modes of one element, or also modes of
// elements less than a thousandth of the source's segment apart.
enum class self_term_rule { same_element, within_thousandth_segment };

// What each analysis fixes in the one assembly: the azimuth (from the dipoles' axis)
// its forward and backward fields are taken at, and its self-term rule.
struct parallel_dipole_rules {
    double broadside_rad = 0;
    self_term_rule self_term = self_term_rule::same_element;
};

struct parallel_dipoles {
    int elements = 0;
    int modes_per_element = 0;
    std::vector<double> x_m, d_m, radius_m;  // 1..elements
    std::vector<wire_mode> modes;            // 1..size(): terminal along z, element's x, segment, element
    int size() const { return elements * modes_per_element; }
};
// Element e (from 1) at x_m[e], length_m[e] long, of radius_m[e]: mode t of element e
// is mode (e - 1) p + t, its terminal at z = length / 2 - t d_e, d_e = length / (p + 1).
parallel_dipoles parallel_dipole_geometry(const std::vector<double>& x_m, const std::vector<double>& length_m,
                                          const std::vector<double>& radius_m, int modes_per_element);

// The modes' packed impedance matrix in free space. After test mode g of n, progress
// gets g top / n to the nearest integer. Two distinct modes on top of each other leave
// the system singular: unsolvable.
packed_terms parallel_dipole_matrix(const parallel_dipoles& a, double k, self_term_rule rule,
                                    const numeric::progress_fn& progress, int top);

// The gain towards +x and the front-to-back ratio against -x of the modes' currents
// (from 1), norm the Re(Z_in) |I_in|^2 of the feed. In free space in the plane normal
// to the dipoles, at azimuth broadside_rad; over ground (height_m > 0) at the take-off
// elevation of the cut along the boom (returned), the backward one at the same elevation.
// Nothing forwards, or an exact null behind: unsolvable.
struct broadside_gains {
    numeric::engine_status status;
    double forward_gain_db = 0;
    double front_to_back_db = 0;
    elevation_result elevation;
};
broadside_gains parallel_dipole_gains(const parallel_dipoles& a, const std::vector<complex_d>& currents, double k,
                                      double norm, double broadside_rad, double height_m);

}  // namespace miran::wire
