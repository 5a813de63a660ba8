#pragma once
// Aperture-coupled rectangular patch: a cavity model of the patch with a modal
// sum over the slot, seen from the feed line through the slot coupling.
// Lengths in metres, frequencies in Hz unless named _ghz.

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
};

aperture_patch_static aperture_patch_statics(const aperture_patch_inputs& in);
// Finite, with a positive Q and a positive step.
bool aperture_patch_statics_usable(const aperture_patch_static& s);
// False when a table frequency would be zero or negative.
bool aperture_table_centre_valid(const aperture_patch_static& s, float centre_ghz);

struct aperture_row {
    float freq_ghz = 0;
    bool in_range = false;  // false: no real value (far above resonance) or a zero divisor
    float re_ohm = 0;
    float im_ohm = 0;
    float g_dominant = 0;  // dominant-mode conductance (the front-to-back ratio uses the centre row's)
};

// The input impedance seen by the feed line at one frequency.
aperture_row aperture_patch_impedance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz);
// Rows 1..5 (element 0 unused) at fc + (k - 3) step.
void aperture_impedance_table(const aperture_patch_inputs& in, const aperture_patch_static& s, float centre_ghz,
                              aperture_row (&rows)[6]);
// Front-to-back ratio in dB from the centre row; false when it has no value.
bool aperture_front_to_back_db(const aperture_patch_static& s, const aperture_row& centre, float& ratio_db);
// The stub reactance alone (ohms); false at a zero divisor.
bool aperture_stub_reactance(const aperture_patch_inputs& in, const aperture_patch_static& s, float freq_hz,
                             float& xst_ohm);
