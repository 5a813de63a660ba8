#pragma once
// The far-field file of `--far-field FILE`: the analysis's complex far field over a
// theta/phi grid (theta 0 to 180 degrees, or to 90 over a ground plane; phi 0 up to 360,
// not repeating 0), one direction a row, phi fastest. Pure: returns rows and text.
#include <string>
#include <vector>

#include "figures/figures.h"
#include "numeric/analysis_catalog.h"

namespace miran::batch {

struct far_field_grid {
    double theta_step_deg = 2;
    double phi_step_deg = 5;
};

// Most directions a file holds (0.5:0.5 over the sphere is 260,280).
constexpr size_t max_far_field_directions = 1'000'000;

// "THETA:PHI" in degrees: THETA divides 90 and PHI divides 360 into whole numbers of steps,
// each at least 0.01, the grid within max_far_field_directions (refused as --far-field-step).
numeric::engine_status read_far_field_step(const std::string& text, far_field_grid& grid);

struct far_field_row {
    double theta_deg = 0, phi_deg = 0;
    numeric::far_field_value e;
    double gain_dbi = 0;
};

// The rows of the grid; unsolvable where the field is not finite (the direction named).
numeric::engine_status far_field_rows(const numeric::far_field_pattern& p, const far_field_grid& grid,
                                      std::vector<far_field_row>& rows);

// theta_deg,phi_deg,e_theta_re,e_theta_im,e_phi_re,e_phi_im,gain_dbi and the rows.
std::string far_field_csv(const std::vector<far_field_row>& rows);

constexpr size_t max_cuts = 10;

// "phi=DEG[,DEG...]": the azimuths of --cut, each finite, at most 10 (refused as --cut).
numeric::engine_status read_cuts(const std::string& text, std::vector<double>& phi_deg);

// The great circles through the zenith at each azimuth, every half degree: angle 0 is +z,
// a positive angle theta at phi, a negative one |theta| at phi + 180 (over a ground plane
// -90 to 90). Levels in dB under the largest gain of all the cuts, each labelled with its
// own largest gain; unsolvable where the field is not finite.
numeric::engine_status far_field_cuts(const numeric::far_field_pattern& p, const std::vector<double>& phi_deg,
                                      std::vector<figures::pattern_trace>& cuts);

}  // namespace miran::batch
