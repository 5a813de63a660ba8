#pragma once
// Prime-focus paraboloid fed by a rotationally symmetric cos^N power pattern:
// spillover, taper, roughness and aperture efficiencies, directivity and an
// estimate of the 3 dB beamwidth, from the closed forms for N = 2, 4, 6, 8.
//
// Domain, refused under the names the screen asks them in:
//   freq_ghz, f_over_d, diameter_cm   positive and finite (the diameter held in metres)
//   roughness_cm   not negative, finite
//   exponent_n     2, 4, 6 or 8
//   feed_beamwidth_deg   0 < B < 180 (feed_exponent_from_beamwidth)
// and a dish that keeps a beam: the estimate sqrt(33700 / D) holds for pencil beams, so
// a directivity below 33700 / 180^2 (about 0.2 dB, a "beamwidth" beyond 180 degrees) is
// refused, naming roughness_cm when the smooth dish would pass and diameter_cm otherwise.
// A result that leaves single precision is refused naming the entry it grows with.
#include "numeric/status.h"

namespace miran::aperture {

struct reflector_inputs {
    float freq_ghz = 0;
    float f_over_d = 0;
    float diameter_m = 0;
    float roughness_m = 0;  // rms surface deviation
    int exponent_n = 0;     // 2, 4, 6 or 8
};

struct reflector_results {
    float half_angle_rad = 0;  // subtended by the rim at the focus
    float spillover = 0;
    float taper = 0;
    float roughness = 0;
    float aperture = 0;     // including roughness
    float directivity = 0;  // ratio
    float directivity_db = 0;
    float beamwidth_deg = 0;
    numeric::engine_status status;  // computed: every field finite
};

// The f/D range the closed forms and the beamwidth estimate are used in. Beyond, a result is
// computed and warned.
struct reflector_envelope {
    numeric::envelope_limit deep, shallow;
};
const reflector_envelope& reflector_limits();

// The dish entries (frequency, f/D, diameter, roughness), asked before the feed.
numeric::engine_status reflector_dish_check(const reflector_inputs& in);
// The feed exponent typed directly.
numeric::engine_status feed_exponent_check(int n);

struct feed_exponent {
    int n = 0;
    numeric::engine_status status;
};
// The exponent whose power pattern falls to 0.5 (3 dB) or 0.1 (10 dB) at half the
// full beamwidth in degrees, reduced to an even integer in 2..8.
feed_exponent feed_exponent_from_beamwidth(float beamwidth_deg, bool ten_db);

reflector_results reflector_characteristics(const reflector_inputs& in);

}  // namespace miran::aperture
