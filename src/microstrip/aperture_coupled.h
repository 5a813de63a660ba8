#pragma once
// Aperture-coupled rectangular patch: a cavity model of the patch with a modal
// sum over the slot, seen from the feed line through the slot coupling.
// Lengths in metres, frequencies in Hz unless named _ghz.
//
// Domain, refused under the names the screen asks them in:
//   eps_r, feed_eps_r   at least 1 and finite (antenna and feed substrates)
//   height_cm, length_cm, width_cm, feed_height_cm, slot_length_cm,
//   slot_width_cm, feed_width_cm, stub_length_cm   positive and finite (held in metres)
//   and static quantities within single precision, each refused naming the entry it
//   comes from; the copper loss Qc = 15.1 da sqrt(fr) assumes an antenna substrate
//   thicker than the skin depth at resonance (Qc > 1), thinner is refused as
//   height_cm.
//   centre_freq_ghz   the table's centre frequency: every table frequency positive and finite.
// Rows far above resonance (where the higher-mode sum has no real value) or at a zero
// divisor of the slot formulas are computed as "out of range", not refused.
#include "microstrip/patch_cavity.h"
#include "numeric/status.h"

namespace miran::microstrip {

struct aperture_patch_inputs {
    float ea = 0;  // antenna substrate permittivity and thickness
    float da_m = 0;
    float length_m = 0;  // patch (resonant length) and width
    float width_m = 0;
    float ef = 0;  // feed substrate
    float df_m = 0;
    float slot_length_m = 0;
    float slot_width_m = 0;
    float feed_width_m = 0;
    float stub_length_m = 0;
};

struct aperture_patch_static {
    float eef = 0, z0f = 0, wfe_m = 0;  // feed line
    float eea = 0, le_m = 0, we_m = 0;  // patch as a line, effective length and width
    float fr_hz = 0, kr = 0, lr_m = 0;  // reference resonance
    float xb = 0;                       // back-radiation reference
    float grad = 0, q = 0;
    float step_hz = 0;  // table frequency step
    float preset_centre_ghz = 0;
    float bandwidth_percent = 0;  // VSWR = 2
    numeric::engine_status status;
};

// The ten entries alone, before anything is computed.
numeric::engine_status aperture_patch_check(const aperture_patch_inputs& in);

aperture_patch_static aperture_patch_statics(const aperture_patch_inputs& in);

struct aperture_row {
    float freq_ghz = 0;
    bool in_range = false;  // false: no real value (far above resonance) or a zero divisor
    float re_ohm = 0;
    float im_ohm = 0;
    float g_dominant = 0;  // dominant-mode conductance (the front-to-back ratio uses the centre row's)
};

struct aperture_table {
    aperture_row rows[6];            // 1..5 at fc + (k - 3) step, element 0 unused
    bool has_front_to_back = false;  // false when the centre row gives it no value
    float front_to_back_db = 0;
    numeric::engine_status status;
};

// The centre frequency of the table for statics that aperture_patch_statics computed.
numeric::engine_status aperture_table_check(const aperture_patch_static& s, float centre_ghz);
aperture_table aperture_impedance_table(const aperture_patch_inputs& in, const aperture_patch_static& s,
                                        float centre_ghz);
// The input impedance at any frequency by the same modal sum as the table's rows. Refused as
// freq_ghz: at or below 0, or where a table row would be out of range (no value to give).
patch_impedance aperture_impedance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_ghz);

}  // namespace miran::microstrip
