#pragma once
// Cavity models of the probe-fed rectangular and circular patches and their
// impedance table. Lengths in metres, frequencies in Hz unless named _ghz.
//
// Domain, refused under the names the screen asks them in:
//   length_cm, width_cm, radius_cm, height_cm   positive and finite (held in metres)
//   eps_r       at least 1 and finite (no substrate is thinner than vacuum)
//   probe_cm    on the patch: 0 to the length from the radiating edge, 0 to the radius
//               from the centre (the circular J1 fit holds only there)
//   and a model within single precision (fr and Q positive and finite, R finite and not
//   negative): a substrate too thick for the patch is refused as height_cm, a patch whose
//   cavity leaves single precision as length_cm or radius_cm. The circular patch's copper
//   loss assumes a substrate thicker than the skin depth at resonance (Qcu > 1): thinner
//   is refused as height_cm.
//   centre_freq_ghz   the table's centre frequency: every table frequency positive and
//                     every row finite (probe_table_check).
#include "numeric/status.h"

namespace miran::microstrip {

struct patch_cavity {
    float fr_hz = 0;              // resonant frequency
    float q = 0;                  // quality factor used by the table
    float r_ohm = 0;              // resonant input resistance at the probe
    float bandwidth_percent = 0;  // VSWR = 2
    float h_m = 0;                // substrate thickness and permittivity (probe reactance)
    float er = 0;
    // The circular patch's loss terms at the edge (0 for the rectangle): radiation,
    // conductor and dielectric quality factors and resistances.
    float q_radiation = 0, q_conductor = 0, q_dielectric = 0;
    float r_radiation_ohm = 0, r_conductor_ohm = 0, r_dielectric_ohm = 0;
    numeric::engine_status status;
};

// Dynamic-capacitance model with fringing; x0 is the probe distance from the
// radiating edge.
patch_cavity rect_patch_cavity(float length_m, float width_m, float er, float h_m, float x0_m);
// Effective-radius model; r0 is the probe distance from the centre.
patch_cavity circ_patch_cavity(float radius_m, float er, float h_m, float r0_m);

struct impedance_row {
    float freq_ghz = 0;
    float re_ohm = 0;
    float im_ohm = 0;
};

struct probe_table {
    impedance_row rows[8];  // 1..7, element 0 unused
    numeric::engine_status status;
};

// The centre frequency of the seven-row table, refused as centre_freq_ghz: a table frequency
// at or below 0, or a row that overflows (far from the resonance of a very thick or thin
// patch). A model the cavity functions refused is refused again.
numeric::engine_status probe_table_check(const patch_cavity& p, float centre_ghz);
// Rows at fc + (k - 4) fr / (3 Q): parallel resonance plus the probe reactance.
probe_table probe_impedance_table(const patch_cavity& p, float centre_ghz);

struct patch_impedance {
    float re_ohm = 0;
    float im_ohm = 0;
    numeric::engine_status status;
};

// The input impedance at any frequency by the same resonance and probe reactance as the table's
// rows, refused as freq_ghz: at or below 0, or where it overflows.
patch_impedance probe_impedance(const patch_cavity& p, float freq_ghz);

// Where the cavity models stop holding: a substrate thick against the wavelength in it. The
// probe-fed and the aperture-coupled patches check it at the highest frequency they give an
// impedance at.
const numeric::envelope_limit& patch_substrate_limit();
// h / lambda_d = h f sqrt(eps_r) / c.
double substrate_wavelengths(float h_m, float er, double freq_hz);

}  // namespace miran::microstrip
