#pragma once
// Steps of the horn and reflector computations, exposed for tests. They check
// nothing: they assume entries that rectangular_horn_check, conical_horn_check or
// reflector_check accepted. Every other caller goes through those headers.
#include <complex>
#include <vector>

#include "aperture/conical_horn.h"
#include "aperture/reflector.h"

namespace miran::aperture {

// Writes a level at +i*d and -i*d of the store's planes (0 <= i <= n).
void store_symmetric(std::vector<float>& levels_db, int n, int i, float level_db);

// 20 log10 of a relative field, -60 at or below 0.001. A field that is not a finite
// number (its reference vanished in single precision) is floored too: a level is always finite.
float field_level_db(float relative_field);
// 10 log10 of a relative power, -60 at or below 1E-6 and where not finite.
float power_level_db(float relative_power);

// The progress step after point i of n: 10 i / n rounded.
int progress_step(int i, int n);

// The aperture factors behind those rules against the direction sine u in their plane (1 at
// boresight, the flared H-plane's before its normalisation); each rule is the obliquity
// (1 + cos theta) / 2 times its factor's magnitude at u = sin theta.
struct aperture_factor {
    float magnitude = 0, phase_rad = 0;
};
aperture_factor flared_e_factor(float s, float b_w, float u);
float cosine_factor(float a_w, float u);
float uniform_factor(float b_w, float u);
std::complex<float> flared_h_factor(float t, float a_w, float u);

// The four relative-field rules of the rectangular horns; theta in radians, 1 at boresight.
// Flared E-plane: s = b^2 / (8 lambda L), b_w = b / lambda.
float flared_e_field(float s, float b_w, float theta_rad);
// Unflared H-plane with its cosine aperture field.
float cosine_field(float a_w, float theta_rad);
// Unflared E-plane with its uniform aperture field.
float uniform_field(float b_w, float theta_rad);
// Flared H-plane, before its boresight normalisation and obliquity factor.
float flared_h_magnitude(float t, float a_w, float theta_rad);

// s = a^2 / (2 lambda L) of a conical horn.
float conical_phase_parameter(const conical_horn_inputs& in);
// Directivity loss of the smooth conical horn against a uniform aperture, dB.
float conical_loss_db(float s);
// Aperture efficiency of the corrugated horn.
float corrugated_efficiency(float s);

// round(1.5 a / lambda + 2), at least 2 and at most 8.
int ring_count(float radius_m, float lambda_m);

ring_integrals conical_ring_integrals(const conical_horn_inputs& in);

// The ring sums of the E- and H-plane fields towards a direction of these sine and cosine.
struct conical_sums {
    std::complex<float> e, h;
};
conical_sums conical_ring_sums(int kind, const conical_horn_inputs& in, const ring_integrals& rings, float st,
                               float ct);

// Half-angle of the rim seen from the focus. Beyond 90 degrees for f/D < 0.25.
float subtended_half_angle(float f_over_d, float diameter_m);

// exp(-(4 pi delta / lambda)^2) of the rms roughness delta.
float roughness_efficiency(const reflector_inputs& in);

// The efficiencies, directivity and beamwidth of a dish whose feed gave this spillover and
// aperture efficiency before roughness, with the checks of reflector_characteristics on
// the results. Assumes reflector_dish_check passed.
reflector_results finish_reflector(const reflector_inputs& in, float half_angle_rad, float spillover,
                                   float aperture_smooth);

}  // namespace miran::aperture
