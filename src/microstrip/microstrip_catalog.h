#pragma once
// The patch antennas as the batch mode and the screens' defaults see them:
// probe-fed rectangular and circular patches and the aperture-coupled patch
// (impedance table, bandwidth, patterns and directivity at the centre frequency).
#include <vector>

#include "microstrip/aperture_coupled.h"
#include "microstrip/patch_cavity.h"
#include "microstrip/patch_pattern.h"
#include "numeric/analysis_catalog.h"

namespace miran::microstrip {

const std::vector<numeric::analysis_desc>& microstrip_catalog();

// A probe-fed patch as its inputs are typed (centimetres): the rectangle's sides or the
// circle's radius, the substrate and the probe's distance.
struct probe_patch_cm {
    float length_cm = 0, width_cm = 0, radius_cm = 0;
    float eps_r = 0, height_cm = 0, probe_cm = 0;
};
// Its cavity model and the geometry of its patterns, in the engines' metres: the screens
// and the batch mode convert through these.
patch_cavity probe_patch_cavity(bool rect, const probe_patch_cm& p);
patch_geometry probe_patch_geometry(bool rect, const probe_patch_cm& p);
// The resonance the impedance table starts about, in GHz.
float resonance_ghz(const patch_cavity& model);

// The aperture-coupled patch the same way (aperture_patch_inputs in centimetres).
struct aperture_patch_cm {
    float eps_r = 0, height_cm = 0, length_cm = 0, width_cm = 0;
    float feed_eps_r = 0, feed_height_cm = 0;
    float slot_length_cm = 0, slot_width_cm = 0, feed_width_cm = 0, stub_length_cm = 0;
};
aperture_patch_inputs aperture_patch_from_cm(const aperture_patch_cm& p);
patch_geometry aperture_patch_geometry(const aperture_patch_inputs& in);

}  // namespace miran::microstrip
