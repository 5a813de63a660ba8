#pragma once
// Quasi-static field solver of a line's cross-section: the Laplace equation over conductors
// and horizontal dielectric layers, by finite volumes on a graded rectilinear mesh (a sparse
// Cholesky solve per mesh), the capacitance from the field energy with and without the
// dielectrics. Lengths in metres, capacitances in F/m, impedances in ohms.
//
// The mesh is refined until two successive Richardson-extrapolated impedances agree within
// the tolerance; the result carries the error estimate of the extrapolated value. Mirror
// planes of the geometry are found and each halves the problem; two signal conductors must
// mirror each other (their even and odd modes).
//
// solve_cross_section refuses, naming the input that placed the part: a section smaller than
// 1 nm or larger than 1 km, a conductor or layer of no finite size, overlapping or touching conductors of different potential, a conductor
// outside the box or below a ground plane, overlapping layers, eps_r below 1, a cross-section
// with no signal, or with one signal and nothing to return its current. A computed result is
// finite; when refinement stops at max_levels or at the largest mesh it holds (300,000 nodes)
// before the tolerance is met, error_percent says how far it got.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/status.h"

namespace miran::lines {

struct field_conductor {
    enum class shape {
        rectangle,       // x0..x1 by y0..y1; zero width or height is a strip of no thickness;
                         // an infinite coordinate reaches the boundary (a coplanar ground)
        disc,            // centre (x0, y0), radius
        outside_circle,  // everything farther than radius from (x0, y0): a coaxial outer conductor
    };
    shape kind = shape::rectangle;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double radius = 0;
    int signal = 0;     // 0: ground; 1 or 2: a signal conductor
    std::string input;  // named when the part is refused
};

// eps_r between y0 and y1 across the whole width; either bound may be infinite.
struct field_layer {
    double y0 = 0, y1 = 0;
    double eps_r = 1;
    std::string input;
};

struct cross_section {
    std::vector<field_conductor> conductors;
    std::vector<field_layer> layers;  // eps_r 1 where none lies
    // Infinite ground planes at these heights: nothing lies beyond them.
    std::optional<double> ground_below, ground_above;
    // A closed grounded box (x0, y0)-(x1, y1); without one the section is open, its
    // far boundary pushed out until it no longer matters.
    bool boxed = false;
    double box_x0 = 0, box_y0 = 0, box_x1 = 0, box_y1 = 0;
    std::string box_input = "box";
};

struct field_options {
    double tolerance = 0.002;  // relative change of the extrapolated impedances that ends refinement
    int max_levels = 6;
    std::function<void(double fraction)> progress;
};

struct field_mode {
    double c_per_m = 0;      // with the dielectrics
    double c_air_per_m = 0;  // every dielectric replaced by vacuum
    double z0_ohm = 0;
    double eps_eff = 0;
};

struct field_result {
    // One signal: `line`. Two: `even` (both at the same potential; absent without a ground,
    // as for a two-wire line) and `odd`, per conductor; zdiff = 2 z_odd, zcommon = z_even / 2.
    bool coupled = false;
    bool has_even = false;
    field_mode line, even, odd;
    double zdiff_ohm = 0, zcommon_ohm = 0;
    double error_percent = 0;  // estimate of the largest error of the impedances and eps_eff
    int levels = 0;            // meshes solved per mode
    int unknowns = 0;          // of the finest mesh
    int mirror_planes = 0;     // used to reduce the problem
    numeric::engine_status status;
};

field_result solve_cross_section(const cross_section& section, const field_options& options = {});

}  // namespace miran::lines
