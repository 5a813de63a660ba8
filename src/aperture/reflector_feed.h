#pragma once
// Prime-focus paraboloid fed by a tabulated pattern, such as a horn's own: the E- and
// H-plane power patterns in dB (as the pattern data files hold them), the feed power
// between the planes E(theta)^2 cos^2 phi + H(theta)^2 sin^2 phi, each plane
// interpolated linearly in dB. The efficiencies are the feed integrals
//   spillover = int_0^t0 (E^2 + H^2) sin / int_0^end (E^2 + H^2) sin
//   aperture  = cot^2(t0 / 2) (int_0^t0 (E + H) tan(theta / 2))^2 / int_0^end (E^2 + H^2) sin
// (E and H as fields; a plane radiates nothing beyond its last angle), then roughness,
// directivity and beamwidth as for the cos^N feed.
//
// Domain, refused under the names the batch mode reads the planes from (feed_e_file,
// feed_h_file): each plane two angles or more, every angle and level finite, angles
// within -180..180 degrees (a negative angle is the other half of the plane: the two
// halves are averaged in power); the table reaches boresight (its smallest |angle| no
// more than half the gap to the next; below it the level is held) and the rim angle.
// The dish as reflector_dish_check has it (the exponent is not used).
#include <vector>

#include "aperture/reflector.h"

namespace miran::aperture {

struct feed_plane {
    std::vector<double> angle_deg;
    std::vector<double> level_db;  // power, any reference common to both planes
};

struct tabulated_feed {
    feed_plane e_plane;
    feed_plane h_plane;
};

// The planes alone, before any dish: what a pattern file must hold.
numeric::engine_status tabulated_feed_check(const tabulated_feed& feed);

struct feed_efficiencies {
    float half_angle_rad = 0;
    float spillover = 0;
    float aperture_smooth = 0;  // spillover times taper, before roughness
    numeric::engine_status status;
};
// What depends on f/D alone (f_over_d > 0 and finite); refused naming the file whose
// plane ends before the rim angle, with the angle it needs.
feed_efficiencies tabulated_feed_efficiencies(float f_over_d, const tabulated_feed& feed);

reflector_results reflector_with_tabulated_feed(const reflector_inputs& dish, const tabulated_feed& feed);

}  // namespace miran::aperture
