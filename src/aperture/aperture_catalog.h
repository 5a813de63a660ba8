#pragma once
// The horns and the reflector as the batch mode and the screens' defaults see
// them: E- and H-plane sectoral, pyramidal, conical and corrugated conical horns
// (characteristics and both principal-plane patterns) and the parabolic reflector.
#include <string_view>
#include <vector>

#include "aperture/conical_horn.h"
#include "aperture/rectangular_horn.h"
#include "aperture/reflector.h"
#include "numeric/analysis_catalog.h"

namespace miran::aperture {

const std::vector<numeric::analysis_desc>& aperture_catalog();

// The dish as its inputs are typed (centimetres) in the engine's metres: the screen and
// the batch mode convert through this one function.
reflector_inputs reflector_dish_from_cm(float freq_ghz, float f_over_d, float diameter_cm, float roughness_cm);
// N as typed: the count it names when whole, else 0 (which feed_exponent_check refuses).
int feed_exponent_of(float typed_n);
// The horns the same way.
rectangular_horn_inputs rectangular_horn_from_cm(float freq_ghz, float e_plane_cm, float h_plane_cm, float length_cm,
                                                 float increment_deg);
conical_horn_inputs conical_horn_from_cm(float freq_ghz, float radius_cm, float length_cm, float increment_deg);

// A horn whose E- and H-plane patterns (its EPAT.DAT and HPAT.DAT) feed a parabolic
// reflector: the horn's inputs, outputs and pattern table, then f_over_d, diameter_cm
// (0: the efficiencies alone) and roughness_cm, and the reflector's results as
// reflector_spillover, ... Null for an analysis that is not a horn.
const numeric::analysis_desc* horn_feeding_reflector(std::string_view horn_name);

}  // namespace miran::aperture
