#pragma once
// The wire antennas on the kernel: dipole, dipole radar cross section, folded
// dipole, Yagi array and finite array of parallel dipoles. Inputs are taken as
// typed, in the units the screens ask them in (cm, GHz, degrees, ohms); counts as
// integers, which the wire catalogue's typed conversions make from what was typed
// (whole_count: a fraction becomes a count the checks refuse); vectors are indexed from 1.
//
// Every entry point checks its inputs first and returns a status beside its
// results: refused names the input as the user types it (freq_ghz, length_cm,
// radius_cm, modes, ...); unsolvable is "This configuration cannot be solved."
// (a singular system, a zero generator current, a result beyond the number
// range). Only a computed result holds numbers to show; the matrix lines are
// kept whenever the matrix was filled, for the dump, unless keep_matrix_lines is
// false (no file asked for: the text costs as much as a small solution).
#include <functional>
#include <string>
#include <vector>

#include "numeric/status.h"
#include "wire/complex_ops.h"
#include "wire/wire_environment.h"
#include "wire/wire_far_field.h"

namespace miran::wire {

// A long fill or loop reports its progress in tenths (0 .. 10).

// Where the moment method holds. A result beyond a limit is computed and carries the limit's
// warning (each result's `warnings`); wires that touch or overlap are refused instead. A mode
// length is a segment, the length over modes + 1, as the screens' caution counts it.
struct wire_envelope {
    numeric::envelope_limit radius_wavelength;   // the thin-wire approximation
    numeric::envelope_limit radius_mode;         // the wire thin on the scale of its modes
    numeric::envelope_limit mode_short;          // the screens' caution
    numeric::envelope_limit mode_long;           // the sinusoidal basis
    numeric::envelope_limit feed_off_centre;     // an even mode count has no centre mode
    numeric::envelope_limit wire_spacing;        // parallel wires, centre to centre
    numeric::envelope_limit folded_radius_mode;  // the folded dipole's equivalent radius
};
const wire_envelope& wire_limits();
// A horizontal wire over ground faces its image 2 height_cm away: warned of as two close
// parallel wires (wire_spacing), naming height_cm and the radius input.
void ground_warning(std::vector<numeric::model_warning>& out, const wire_environment& env, double radius_cm,
                    const std::string& radius_input);
// The limits a straight wire meets (dipole, cross section, finite array, LPDA), and the
// folded dipole's and the Yagi's, for their catalogue entries.
std::vector<numeric::envelope_limit> straight_wire_envelope();
std::vector<numeric::envelope_limit> folded_dipole_envelope();
std::vector<numeric::envelope_limit> parallel_wires_envelope();

// How an analysis takes the centre (p + 1) / 2 of an element of p modes to a mode
// number, counted from its first mode: truncated, INT((p + 1) / 2), as the dipole's
// default generator (the lower middle mode of an even count); or to the nearest
// integer, halves to even, as the folded dipole, the Yagi, the finite array and the
// analysed LPDA feed. The two differ for p = 2, 6, 10, ...
enum class centre_rounding { truncated, half_even };
int centre_mode(int modes, centre_rounding rounding);

// A mode of segment d = length / (modes + 1) is sin k(d - |z|) / sin kd: where kd is within
// about 0.01 of a multiple of pi (d within 0.3 % of a whole number of half wavelengths,
// not of zero) it has no value, and the impedances run to 1E19 ohm. Refused as modes,
// which moves d.
constexpr double half_wave_mode_sine = 0.01;
numeric::engine_status mode_sine_status(float freq_ghz, double length_cm, int modes);

// One straight wire, driven (dipole) or illuminated (cross section).
// freq_ghz > 0, length_cm > 0, radius_cm > 0, all finite; modes a whole number 1 to 31,
// no mode half a wavelength long (mode_sine_status).
numeric::engine_status straight_wire_status(float freq_ghz, float length_cm, float radius_cm, float modes);
// generator_mode a whole number from 1 to modes (refused as "generator").
numeric::engine_status generator_mode_status(float generator_mode, int modes);
// loads_ohm: empty (no loads) or one load per mode (1..modes), each part finite
// (refused as "loads", the mode in the reason).
numeric::engine_status loads_status(const std::vector<complex_f>& loads_ohm, int modes);

struct dipole_input {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius_cm = 0;
    int modes = 1;
    int generator_mode = 1;
    std::vector<complex_f> loads_ohm;  // 1..modes, or empty for none
    bool keep_matrix_lines = true;
    wire_environment env;  // over ground the wire lies along it at height_cm
};
struct dipole_result {
    numeric::engine_status status;
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    complex_d input_ohm;
    double gain_db = 0;  // over ground, at the take-off angle
    double efficiency_percent = 0;
    elevation_result elevation;   // over ground: the cut normal to the wire
    bool short_segments = false;  // below about 0.01 wavelength: the caution line
    std::vector<std::string> matrix_lines;
    wire_radiator radiator;  // the solved modes, for the far field
};
dipole_result solve_dipole(const dipole_input& in);

struct dipole_rcs_input {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius_cm = 0;
    int modes = 1;
    std::vector<complex_f> loads_ohm;  // 1..modes, or empty for none
    float incidence_deg = 0;           // from the wire axis; any finite angle
    float scattering_deg = 0;
    bool keep_matrix_lines = true;
};
// incidence_deg and scattering_deg finite.
numeric::engine_status rcs_angles_status(float incidence_deg, float scattering_deg);
struct dipole_rcs_result {
    numeric::engine_status status;
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    double rcs_dbsm = 0;                           // floored at -100 dBsm
    double rcs_db_per_wvl = 0;
    bool short_segments = false;
    std::vector<std::string> matrix_lines;
};
dipole_rcs_result solve_dipole_rcs(const dipole_rcs_input& in);

// Two parallel conductors of radii radius1_cm and radius2_cm, centre spacing
// separation_cm. freq_ghz, length_cm, both radii > 0 and finite, radius1_cm +
// radius2_cm < separation_cm (finite), modes a whole number 1 to 31.
struct folded_dipole_input {
    float freq_ghz = 0;
    float length_cm = 0;
    float radius1_cm = 0;
    float radius2_cm = 0;
    float separation_cm = 0;
    int modes = 1;
    bool keep_matrix_lines = true;
    wire_environment env;  // the ground only: the equivalent dipole lies at height_cm
};
numeric::engine_status folded_dipole_status(const folded_dipole_input& in);
struct folded_dipole_result {
    numeric::engine_status status;
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    double equivalent_radius_cm = 0;
    complex_d isolated_ohm;
    double line_impedance_ohm = 0;
    double stub_reactance_ohm = 0;
    complex_d folded_ohm;
    elevation_result elevation;  // over ground: the equivalent dipole's cut normal to the wire
    bool short_segments = false;
    std::vector<std::string> matrix_lines;
    // The equivalent dipole's modes, its field scaled to 1 V at the folded dipole's terminals.
    wire_radiator radiator;
};
folded_dipole_result solve_folded_dipole(const folded_dipole_input& in);

constexpr int max_yagi_elements = 12;
constexpr int max_yagi_modes = 35;

struct yagi_input {
    float freq_ghz = 0;
    int directors = 0;  // 0 to 10
    float radius_cm = 0;
    int modes = 1;                   // per element, (directors + 2) * modes <= 35
    std::vector<float> lengths_cm;   // 1 reflector, 2 fed element, 3.. directors
    std::vector<float> spacings_cm;  // s(e): from element e to element e + 1
    bool keep_matrix_lines = true;
    wire_environment env;  // over ground the boom is horizontal at height_cm
};
// The first screen: freq_ghz and radius_cm > 0, directors, modes,
// reflector_length_cm and fed_length_cm > 0, fed_spacing_cm (reflector to fed
// element, s(1)) > 0; all finite. The lists must hold the reflector and fed element.
numeric::engine_status yagi_array_status(const yagi_input& in);
// Director m: its length > 0, its spacing from the element before any finite value.
numeric::engine_status yagi_director_status(int m, float length_cm, float spacing_cm);
// The name director m's length or spacing is refused as: "director3_length_cm".
std::string yagi_director_input(int m, const char* what);
// Over ground the forward gain and the front-to-back ratio are taken at the take-off
// elevation (the horizon has none over a perfect ground).
struct yagi_result {
    numeric::engine_status status;
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    complex_d input_ohm;
    double forward_gain_db = 0;
    double front_to_back_db = 0;
    double efficiency_percent = 100;
    elevation_result elevation;  // over ground: the cut along the boom, forwards
    std::vector<std::string> matrix_lines;
    wire_radiator radiator;  // the solved modes, for the far field
};
// An exact null behind the array leaves the front-to-back ratio without a value: unsolvable.
yagi_result solve_yagi_array(const yagi_input& in, const numeric::progress_fn& progress);

constexpr int max_array_dipoles = 12;
constexpr int max_array_modes = 36;
constexpr int array_pattern_points = 181;

struct array_dipole {
    float x_cm = 0;
    float y_cm = 0;
    complex_f feed_v{1, 0};
};
struct finite_array_input {
    float freq_ghz = 0;
    int dipoles = 0;  // 1 to 12
    float length_cm = 0;
    float radius_cm = 0;
    int modes = 1;  // per dipole, dipoles * modes <= 36
    float generator_ohm = 0;
    std::vector<array_dipole> table;  // 1..dipoles
    bool keep_matrix_lines = true;
    wire_environment env;  // over ground the array's plane lies at height_cm
};
// The first screen: freq_ghz, length_cm, radius_cm > 0, dipoles, modes,
// generator_ohm finite.
numeric::engine_status finite_array_status(const finite_array_input& in);
// Dipole i: its coordinates and feed voltage finite.
numeric::engine_status array_dipole_status(int i, const array_dipole& d);
// The name a value of dipole i is refused as: "dipole2_x_cm" (what: x_cm, y_cm, feed_re_v, feed_im_v).
std::string array_dipole_input(int i, const char* what);

struct finite_array_solution {
    numeric::engine_status status;
    std::vector<numeric::model_warning> warnings;  // where the model may not hold
    std::vector<complex_d> input_ohm;              // 1..dipoles, at the dipole terminals (generator removed)
    std::vector<complex_d> feed_currents;          // 1..dipoles, at the terminals
    std::vector<complex_d> currents;               // 1..N
    std::vector<double> mode_x_m, mode_y_m;
    double k = 0;
    double segment_m = 0;
    double height_m = 0;  // over ground; 0 in free space
    double efficiency_percent = 100;
    double power_norm = 0;  // sum of Re(Z_in) |I|^2 over the dipoles
    std::vector<wire_mode> modes;
    std::vector<std::string> matrix_lines;
};
finite_array_solution solve_finite_array(const finite_array_input& in, const numeric::progress_fn& progress);

struct array_patterns {
    numeric::engine_status status;              // unsolvable when nothing radiates (no peak to refer to)
    std::vector<float> angles_deg, e_db, h_db;  // 1..181, -90 .. 90 degrees
};
// Refused unless the solution was computed. Over ground the cuts carry the image's factor.
array_patterns finite_array_patterns(const finite_array_solution& s, const numeric::progress_fn& progress);
// Over ground: the vertical cut through the strongest direction of the upper half space.
elevation_result finite_array_elevation(const finite_array_solution& s);

}  // namespace miran::wire
