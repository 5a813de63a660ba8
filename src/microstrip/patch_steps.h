#pragma once
// Steps of the patch computations, exposed for tests. They check nothing: they
// assume entries that the cavity, aperture-coupled and pattern entry points
// accepted. Every other caller goes through those headers.
#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"

namespace miran::microstrip {

// Characteristic impedance (ohms) of a microstrip line of width w on a
// substrate of thickness h (same unit); one formula for every width.
float microstrip_z0(float w, float h, float er);

// VSWR = 2 bandwidth in percent.
float patch_bandwidth_percent(float q);

// Frequency step of the seven-row probe-fed table, fr / (3 Q).
float probe_table_step_hz(const patch_cavity& p);

// Etheta and Ephi of the patch (polarization X) in a direction, with the element field's
// status (a refusal leaves both at 1).
numeric::engine_status patch_field(const patch_geometry& g, float k_rad_per_m, float sin_theta, float cos_theta,
                                   float sin_phi, float cos_phi, float& e_theta, float& e_phi);

// The input impedance seen by the aperture-coupled feed line at one frequency.
aperture_row aperture_patch_impedance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz);
// The stub reactance alone (ohms); false at a zero divisor.
bool aperture_stub_reactance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz,
                             float& xst_ohm);

}  // namespace miran::microstrip
