#pragma once
// Array factor and pattern cuts of a linear or planar array of identical
// elements. The analyses prepare an array_setup once per pattern computation and
// keep it with the pattern, so the directivity (directivity.h) belongs to it.
#include <functional>
#include <vector>

#include "arrays/element_fields.h"
#include "numeric/analysis_catalog.h"
#include "numeric/status.h"

namespace miran::arrays {

// The largest arrays computed: beyond them the element loops, the table and the
// directivity grid stop being useful (the grid alone would run for hours). A
// planar array is bounded by its total, so one axis may be long when the other is short.
constexpr int max_linear_elements = 1000;
constexpr int max_planar_elements = 1024;
// The largest amplitude magnitude of a general sum lies within these (or all are
// zero): squared sums of a thousand elements then stay well inside single
// precision, neither overflowing nor vanishing. prepare_array scales any set into them.
constexpr float min_peak_amplitude = 1.0f / 1024;
constexpr float max_peak_amplitude = 1024;
// A pattern cut holds at most this many points (the plots' and pattern files' limit).
constexpr int max_cut_points = 3600;

struct array_setup {
    bool planar = false;
    int nx = 1;  // elements along x (a linear array: all of them)
    int ny = 1;  // elements along y (1 for a linear array)
    float k_rad_per_m = 0;
    float dx_m = 0;
    float dy_m = 0;
    // Closed-form uniform factor: uniform amplitudes, progressive phases psi.
    bool closed_form = true;
    float psi_x_rad = 0;
    float psi_y_rad = 0;
    // General sum: amplitudes and phases over the running index m = (j-1)*nx + i, from 1.
    std::vector<float> amplitude;
    std::vector<float> phase_deg;
    element_desc element;
    // The main-beam direction when the phases steer one (scan angle known): the
    // directivity's peak then includes it, so a beam between grid directions is
    // not missed.
    bool beam_known = false;
    float beam_theta_deg = 0;
    float beam_phi_deg = 0;
};

// sin(n x/2) / (n sin(x/2)), the closed uniform factor; magnitude 1 where
// sin(x/2) vanishes (broadside and every exact grating-lobe direction).
double uniform_factor(int n, double x);

// The domain of every computation on a setup: 1 <= nx, 1 <= ny (1 when linear),
// nx ny within max_linear_elements or max_planar_elements; k >= 0 and finite;
// |k dx| and |k dy| within max_electrical_size_rad; the element as element_check
// takes it; closed form: finite phase shifts; general sum: amplitudes and phases
// for every element, finite, the largest |amplitude| zero or within
// min_peak_amplitude..max_peak_amplitude; a known beam direction finite.
// Refusals name the input as typed (elements, spacing_cm, freq_ghz, amplitudes, ...).
numeric::engine_status array_setup_check(const array_setup& a);

// The two kernels below serve the pattern cut, the directivity and tests. They
// take a setup that array_setup_check accepts and a direction on the unit
// sphere; on other input they return no usable number (but never read out of bounds).
// |AF|^2 towards the direction cosines u = sin(theta)cos(phi), v = sin(theta)sin(phi).
float array_power(const array_setup& a, float u, float v);
// Power of element times array: p_theta, p_phi (a linear array uses their sum),
// with the element field's status.
numeric::engine_status array_direction_power(const array_setup& a, float sin_theta, float cos_theta, float sin_phi,
                                             float cos_phi, float& p_theta, float& p_phi);

// The complex far field of element times array towards (theta, phi), for a checked
// setup: the element's two components (its routine's units) times the array factor,
// its phase referred to the array's centre, in double. |E_theta|^2 + |E_phi|^2 is
// array_direction_power's p_theta + p_phi; an element on a ground gives 0 below z = 0.
numeric::far_field_value array_far_field(const array_setup& a, double theta_rad, double phi_rad);

// The loops' progress steps: -1 at the start, 1..10 on the way, 11 at the end.

struct pattern_cut {
    numeric::engine_status status;
    int points = 0;
    std::vector<float> angle_deg;     // 1..points, from -90 in steps of the increment
    std::vector<float> level_db;      // linear: the pattern; planar: E-theta
    std::vector<float> level_phi_db;  // planar: E-phi
    float peak = 0;                   // largest power before normalising
};

// Points = round(180 / increment + 1); levels normalised to the common peak,
// -60 dB at or below a ratio of 1E-6 (and everywhere when the peak is 0).
// Domain: the setup as array_setup_check takes it, a finite cut angle
// (cut_deg), and an increment that cut_increment_check takes; otherwise
// refused with no points.
pattern_cut compute_pattern_cut(const array_setup& a, float cut_deg, float increment_deg,
                                const numeric::progress_fn& progress = {});

// 0 < increment_deg <= 180 with at most max_cut_points points (increment_deg).
numeric::engine_status cut_increment_check(float increment_deg);

}  // namespace miran::arrays
