#pragma once
// Closed-form line and waveguide calculators and their attenuation formulas.
// Lengths in metres, frequencies in GHz, attenuations in dB per metre.
//
// Every entry point checks its inputs and returns an engine_status beside its results:
// an input outside the domain stated here is refused under the name the screen asks it
// in (eps_r, height_cm, width_cm, freq_ghz, ...), and a result that single precision
// cannot hold is refused under the input that drove it there. A computed result is finite.
#include <string>
#include <vector>

#include "numeric/status.h"

namespace miran::lines {

// Where the closed forms hold. A result beyond a limit is computed and carries its warning.
struct lines_envelope {
    numeric::envelope_limit microstrip_narrow, microstrip_wide, microstrip_eps_r;  // the analysis formula's fit
    numeric::envelope_limit designed_narrow, designed_wide;                        // a designed width against that fit
    numeric::envelope_limit stripline_wide, stripline_thick, stripline_narrow;     // the thick-strip form's range
    numeric::envelope_limit stripline_designed_wide, stripline_designed_narrow;    // a designed width against it
    numeric::envelope_limit buildable_width;          // a designed width that can be etched
    numeric::envelope_limit microstrip_surface_wave;  // quasi-TEM below the first surface wave's coupling
    numeric::envelope_limit coaxial_te11;             // TEM below the first higher mode
    numeric::envelope_limit waveguide_cutoff;         // TE10 above its cut-off
};
const lines_envelope& lines_limits();
// The frequency (GHz) from which microstrip couples strongly to its substrate's lowest
// surface wave: c atan(eps_r) / (sqrt 2 pi h sqrt(eps_r - 1)); infinite for eps_r = 1.
double microstrip_surface_wave_ghz(float eps_r, float height_m);

struct conductor {
    std::string name;
    float conductivity_s_per_m;  // 0 for the user entry
};
// Items 1..6 of the conductor menu (element 0 the title); item 6 is typed by the user.
const std::vector<conductor>& conductor_table();
// The same items as the batch mode names them: copper, gold, silver, brass, aluminum, other.
const std::vector<std::string>& conductor_names();
// The conductivity of a named item; 0 for other and for a name not in the list.
float named_conductivity(const std::string& name);

// What the attenuation dialog asks: the frequency (for the waveguide, the guide's own),
// the loss tangent (0 or more) and the conductivity (positive).
struct loss_inputs {
    float freq_ghz = 0;
    float tan_delta = 0;
    float conductivity_s_per_m = 0;
};
// The dialog's checks of the frequency and the conductivity, asked as soon as each is typed.
numeric::engine_status check_loss_frequency(float freq_ghz);
numeric::engine_status check_conductivity(float conductivity_s_per_m);

// Conductor, dielectric and their sum are finite when computed.
struct attenuation_db_per_m {
    float conductor = 0;
    float dielectric = 0;
    numeric::engine_status status;
};

struct microstrip_line {
    float u = 0;  // w / h
    float width_m = 0;
    float eps_eff = 0;
    float z0_ohm = 0;
    numeric::engine_status status;
};
// Quasi-static analysis: the ln form up to and including w/h = 1. eps_r >= 1, height and
// width positive; refused when w/h is beyond what single precision holds.
microstrip_line microstrip_analysis(float eps_r, float height_m, float width_m);
// Synthesis of the width; the wide-strip form when it gives w/h >= 2 and can be formed.
// eps_r >= 1, height and z0_ohm positive; the width is positive and finite in centimetres.
microstrip_line microstrip_design(float eps_r, float height_m, float z0_ohm);
// line: a computed result of the two above, with the eps_r it was computed for. The conductor
// loss's current-distribution factor is held at its w/h = 10 value for wider strips.
attenuation_db_per_m microstrip_attenuation(const microstrip_line& line, float eps_r, const loss_inputs& loss);

struct stripline {
    float width_m = 0;
    float spacing_m = 0;    // b
    float thickness_m = 0;  // t as used (w/1000 or b/1000 when entered as 0 or less)
    float x = 0;            // t / b
    float p = 0;            // P
    float wb = 0;           // effective width over b
    float z0_ohm = 0;
    float cutoff_ghz = 0;  // first higher-order mode
    numeric::engine_status status;
};
// eps_r >= 1, spacing and width positive, thickness below the spacing (0 or less: w/1000,
// which must stay below the spacing too).
stripline stripline_analysis(float eps_r, float spacing_m, float width_m, float thickness_m);
// eps_r >= 1, spacing and z0_ohm positive, thickness below the spacing (0 or less: b/1000).
// Cannot be solved when the strip is too thick for the impedance (no positive width).
stripline stripline_design(float eps_r, float spacing_m, float thickness_m, float z0_ohm);
// line: a computed result of the two above, with the eps_r it was computed for.
attenuation_db_per_m stripline_attenuation(const stripline& line, float eps_r, const loss_inputs& loss);

struct two_conductor_line {
    float z0_ohm = 0;
    float cutoff_ghz = 0;  // coaxial line only
    numeric::engine_status status;
};
// eps_r >= 1, both radii positive, the outer above the inner.
two_conductor_line coaxial_line(float eps_r, float inner_radius_m, float outer_radius_m);
// z0_ohm: the coaxial_line result for the same line.
attenuation_db_per_m coaxial_attenuation(float eps_r, float inner_radius_m, float outer_radius_m, float z0_ohm,
                                         const loss_inputs& loss);
// eps_r >= 1, diameter and separation positive, the separation above the diameter.
two_conductor_line two_wire_line(float eps_r, float diameter_m, float separation_m);
// z0_ohm: the two_wire_line result for the same line.
attenuation_db_per_m two_wire_attenuation(float eps_r, float diameter_m, float separation_m, float z0_ohm,
                                          const loss_inputs& loss);

struct waveguide_mode {
    int m = 0;
    int n = 0;
    float cutoff_ghz = 0;
    bool propagates = false;  // K > kc^2 strictly
    float beta_rad_per_m = 0;
};
struct waveguide_table {
    // The five lowest index pairs in the order (1,0), (2,0), (0,1), (1,1), (0,2).
    std::vector<waveguide_mode> modes;
    numeric::engine_status status;
};
// Width and height positive, eps_r >= 1, freq_ghz positive.
waveguide_table waveguide_modes(float width_m, float height_m, float eps_r, float freq_ghz);
// The TE10 losses at loss.freq_ghz (the guide's frequency). At or below the TE10 cut-off
// the mode carries no power and the status is unsolvable.
attenuation_db_per_m waveguide_te10_attenuation(float width_m, float height_m, float eps_r, const loss_inputs& loss);

}  // namespace miran::lines
