#pragma once
// The far field of the solved PWS modes of horizontal wires, in the frame of the NEC
// deck: in free space the wires lie along z and stand apart along x; over a perfect
// ground they lie along y at their height, apart along x, with z up, and the image's
// reversed currents are in the field. A mode of current I, segment d and terminal at p
// gives r E = j 60 I G(psi) e^(jk r.p) (a - cos psi r) with G = (cos kd - cos(kd cos psi))
// / (sin kd sin^2 psi), psi the angle from the wire axis a: the kernel's mode pattern
// over sin psi, which the gains of the wire analyses are computed from.
#include <vector>

#include "numeric/analysis_catalog.h"
#include "wire/complex_ops.h"
#include "wire/wire_environment.h"

namespace miran::wire {

// What a wire solution radiates with: its modes and currents for the analysis's drive.
struct wire_radiator {
    std::vector<wire_mode> modes;     // 1..n
    std::vector<complex_d> currents;  // 1..n
    double k = 0;
    bool ground = false;
    double height_m = 0;  // over the ground
    // Twice the power the drive delivers (Re(Z_in) |I_in|^2 summed over the feeds): the
    // gains' own normalisation, so the far field's gain is theirs.
    double norm = 0;
    double field_scale = 1;  // a factor on the field alone (the folded dipole's (1 + alpha)^-1)
};

// Refused unless the radiator holds a computed solution (modes and currents of one count,
// k and norm positive and finite).
numeric::engine_status wire_radiator_status(const wire_radiator& r);

// The field at (theta, phi) in radians; over the ground zero below the horizon.
numeric::far_field_value wire_far_field(const wire_radiator& r, double theta_rad, double phi_rad);

// The pattern object of the batch's far field: gain per 4 pi / (377 norm), the kernel's constants.
numeric::far_field_pattern wire_far_field_pattern(wire_radiator r);

}  // namespace miran::wire
