#pragma once
// The linear and planar array analyses' entries as the user types them (cm,
// GHz, degrees) and the preparation of an array_setup from them. The checks
// here are the ones the screens, the settings files and the batch mode share:
// each names the refused input as typed.
#include <optional>
#include <string>
#include <vector>

#include "arrays/array_pattern.h"
#include "arrays/synthesis.h"
#include "numeric/status.h"

namespace miran::arrays {

// The menus' orders.
enum class amplitude_kind : int { uniform = 1, chebyshev, taylor, pedestal, file };
enum class phase_kind : int { broadside = 1, scan_angle, phase_shift, file };

// Angles (scan, phase shift, cut) lie within this: their hundredths, to which
// the conversions round, are then stored exactly by the settings files' 7 digits.
constexpr float max_angle_deg = 99999.99f;

struct amplitude_entries {
    amplitude_kind kind = amplitude_kind::uniform;
    float sidelobe_db = 20;
    float nbar = 2;
    float pedestal_db = -20;
    std::string file;
};

struct element_entries {
    int kind = element_isotropic;
    std::string polarization = "X";
    float length_cm = 15;
    float width_cm = 10;
    float height_cm = 0;  // dipole over ground when positive
    float radius_cm = 5;
};

struct array_entries {
    bool planar = false;
    float nx = 10;  // elements (along x); a whole number as typed
    float ny = 1;   // elements along y (planar)
    float dx_cm = 15;
    float dy_cm = 15;
    float freq_ghz = 1;
    amplitude_entries amp;
    phase_kind phase = phase_kind::broadside;
    float psi_x_deg = 0;  // the linear array's psi
    float psi_y_deg = 0;
    float theta_s_deg = 0;
    float phi_s_deg = 0;
    std::string phase_file;
    element_entries elem;
    float cut_deg = 0;
    float increment_deg = 1;
};

// What a new analysis starts from, the defaults of its catalog description: 10
// elements (planar 5 x 5), 15 cm at 1 GHz, uniform, broadside, isotropic, cut 0,
// 1-degree increment.
array_entries default_array_entries(bool planar);

float wavenumber_rad_per_m(float freq_ghz);  // k = f 2 pi / 0.3

// Counts whole numbers from 1 (linear up to max_linear_elements; planar each
// axis and their product up to max_planar_elements); spacings and frequency
// positive and finite, k d within max_electrical_size_rad (elements, elements_x,
// elements_y, spacing_cm, spacing_x_cm, spacing_y_cm, freq_ghz).
numeric::engine_status size_check(const array_entries& e);
// The amplitude parameters of the chosen kind: Chebyshev and Taylor 0 <
// sidelobe_db <= max_sidelobe_db, Taylor n-bar whole in 1..max_nbar, pedestal
// finite and <= 0; a data file named (amplitude_file).
numeric::engine_status amplitude_check(const amplitude_entries& a);
// Scan angles and phase shifts finite within max_angle_deg (scan_theta_deg,
// scan_phi_deg, phase_shift_x_deg, phase_shift_y_deg); a data file named (phase_file).
numeric::engine_status phase_check(const array_entries& e);
// The element at the entries' frequency, as element_check takes it (its sizes
// named element_length_cm, element_width_cm, ground_cm, element_radius_cm).
numeric::engine_status element_entries_check(const element_entries& el, float freq_ghz);
// Linear: 0 or 90; planar: finite within max_angle_deg (cut_deg).
numeric::engine_status cut_check(bool planar, float cut_deg);
// All of the above and the pattern increment: what prepare_array takes.
numeric::engine_status array_entries_check(const array_entries& e);

// The element in metres, as the engines take it.
element_desc element_in_metres(const element_entries& el);

// Phase kinds 1 and 2 work psi out of the scan angle, kind 3 the scan angle out
// of psi (both rounded to 0.01), when the sizes are usable; otherwise nothing changes.
void update_scan_and_phase(array_entries& e);

// Weights of one axis of n elements for a synthesised kind (uniform, Chebyshev,
// Taylor, pedestal), with the synthesis's status.
weight_set synthesised_weights(const amplitude_entries& a, int n, float spacing_m);

struct prepared_array {
    numeric::engine_status status;
    array_entries entries;         // as prepared: psi or the scan angle worked out
    array_setup setup;             // amplitudes scaled into the setup's domain
    std::vector<float> amplitude;  // as synthesised or read, for the table and the files
    std::vector<float> phase_deg;  // as used
    int ntot = 0;
    int got = 0, needed = 0;  // a short data file: numbers read and needed
};

// Everything the Compute step prepares: the entries checked, psi or the scan
// angle updated, the excitations synthesised or taken from the data files'
// texts (nullopt: the file could not be read), the setup ready for the pattern
// cut. A data file with too few numbers is refused as amplitude_file or
// phase_file, with got and needed.
prepared_array prepare_array(const array_entries& e, const std::optional<std::string>& amplitude_text,
                             const std::optional<std::string>& phase_text);

}  // namespace miran::arrays
