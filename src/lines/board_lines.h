#pragma once
// Closed forms of the lines of circuit boards, in double precision: coplanar waveguide with and
// without a ground plane (conformal mapping, with a strip-thickness correction), coupled
// microstrip and coupled stripline (even and odd modes), microstrip with a thick strip, the
// roughness factor of conductor loss and the physical length of an electrical length, and the
// cross-sections the field solver computes for each line. Lengths in metres.
//
// Each entry point refuses, under the input's name (eps_r, height_cm, width_cm, gap_cm,
// thickness_cm, spacing_cm), a value outside its domain; a computed result is finite. The
// ranges the fits were made for and their stated accuracies are the catalogue's envelope
// (lines_catalog.cpp), where results beyond them are warned.
#include <string>

#include "lines/field_solver.h"
#include "numeric/status.h"

namespace miran::lines {

// K(k) / K(k') with k' = sqrt(1 - k^2), both given so that neither loses digits; 0 < k < 1.
double elliptic_ratio(double k, double k_prime);

struct board_line {
    double z0_ohm = 0;
    double eps_eff = 0;
    numeric::engine_status status;
};

// Centre strip `width`, gaps `gap` to coplanar grounds of unbounded width, on a substrate of
// `height` (grounded: on a ground plane; otherwise in air). eps_r >= 1; height, width and gap
// positive; thickness 0 or more and below the gap.
board_line coplanar_waveguide(double eps_r, double height, double width, double gap, double thickness, bool grounded);

// Microstrip with a strip of thickness t: the calculator's quasi-static forms on the effective
// width of a thick strip. eps_r >= 1; height and width positive; thickness 0 or more, below the
// height.
board_line thick_microstrip(double eps_r, double height, double width, double thickness);

// The even/odd-mode fit of a microstrip is built on this single-strip fit (zero thickness).
board_line hammerstad_jensen_microstrip(double eps_r, double height, double width);

struct coupled_line {
    double z_even_ohm = 0, z_odd_ohm = 0;
    double eps_eff_even = 0, eps_eff_odd = 0;
    numeric::engine_status status;
};

// Two strips of `width` with `gap` between their edges. Microstrip: the even- and odd-mode
// capacitance fit, on the single strip's effective width when thick; eps_r >= 1, height, width
// and gap positive, thickness 0 or more below the height.
coupled_line coupled_microstrip(double eps_r, double height, double width, double gap, double thickness);
// Stripline between grounds `spacing` apart: exact for strips of no thickness, with the
// fringing-capacitance correction of a thick strip; thickness 0 or more below the spacing.
coupled_line coupled_stripline(double eps_r, double spacing, double width, double gap, double thickness);

// Conductor loss's growth by surface roughness (rms height in metres, 0: smooth), at freq_ghz on
// a conductor of the given conductivity: 1 + (2/pi) atan(1.4 (rms / skin depth)^2), 1 to 2.
double roughness_factor(double rms_m, double freq_ghz, double conductivity_s_per_m);

// The length in metres of `degrees` of phase at freq_ghz on a line of eps_eff.
double physical_length_m(double degrees, double freq_ghz, double eps_eff);

// The cross-sections of the lines for the field solver. A thickness of 0 is a strip of none.
cross_section microstrip_section(double eps_r, double height, double width, double thickness);
cross_section stripline_section(double eps_r, double spacing, double width, double thickness);
cross_section coaxial_section(double eps_r, double inner_radius, double outer_radius);
cross_section two_wire_section(double eps_r, double diameter, double separation);
cross_section coplanar_section(double eps_r, double height, double width, double gap, double thickness, bool grounded);
cross_section coupled_microstrip_section(double eps_r, double height, double width, double gap, double thickness);
cross_section coupled_stripline_section(double eps_r, double spacing, double width, double gap, double thickness);

}  // namespace miran::lines
