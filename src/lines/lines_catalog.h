#pragma once
// The line and waveguide calculators as the batch mode and the screen's defaults
// see them: microstrip analysis, design and full-wave analysis, stripline analysis
// and design, coaxial and two-wire lines, rectangular waveguide, surface waveguide.
// Inputs in the units the screen asks, converted by the functions below, which the screen calls too.
#include <vector>

#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/surface_wave.h"
#include "numeric/analysis_catalog.h"

namespace miran::lines {

const std::vector<numeric::analysis_desc>& lines_catalog();

// The screen's lines as their inputs are typed (centimetres, GHz) through the engines in
// metres: the screen and the batch mode both call these, so each unit is converted here once.
microstrip_line microstrip_analysis_cm(float eps_r, float height_cm, float width_cm);
microstrip_line microstrip_design_cm(float eps_r, float height_cm, float z0_ohm);
numeric::engine_status check_microstrip_full_wave_cm(float height_cm, float width_cm, float eps_r, float freq_ghz);
full_wave_result microstrip_full_wave_cm(float height_cm, float width_cm, float& eps_r, float freq_ghz,
                                         const full_wave_progress_fn& progress, const full_wave_message_fn& message);
stripline stripline_analysis_cm(float eps_r, float spacing_cm, float width_cm, float thickness_cm);
stripline stripline_design_cm(float eps_r, float spacing_cm, float thickness_cm, float z0_ohm);
// A designed line's width in the centimetres it is printed in.
float width_cm_of(float width_m);
two_conductor_line coaxial_line_cm(float eps_r, float inner_radius_cm, float outer_radius_cm);
attenuation_db_per_m coaxial_attenuation_cm(float eps_r, float inner_radius_cm, float outer_radius_cm, float z0_ohm,
                                            const loss_inputs& loss);
two_conductor_line two_wire_line_cm(float eps_r, float diameter_cm, float separation_cm);
attenuation_db_per_m two_wire_attenuation_cm(float eps_r, float diameter_cm, float separation_cm, float z0_ohm,
                                             const loss_inputs& loss);
waveguide_table waveguide_modes_cm(float width_cm, float height_cm, float eps_r, float freq_ghz);
attenuation_db_per_m waveguide_te10_attenuation_cm(float width_cm, float height_cm, float eps_r,
                                                   const loss_inputs& loss);
// The attenuation in the dB/cm it is printed in, the conductor's grown by a roughness factor.
struct losses_db_per_cm {
    float conductor = 0, dielectric = 0, total = 0;
};
losses_db_per_cm losses_per_cm(const attenuation_db_per_m& a, double roughness = 1);
surface_wave_modes surface_wave_modes_cm(float eps_r, float thickness_cm, float freq_ghz,
                                         const solver_message_fn& message);

}  // namespace miran::lines
