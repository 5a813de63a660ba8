#pragma once
// Cavity models of the probe-fed rectangular and circular patches and their
// impedance table. Lengths in metres, frequencies in Hz unless named _ghz.

// Characteristic impedance (ohms) of a microstrip line of width w on a
// substrate of thickness h (same unit); one formula for every width.
float microstrip_z0(float w, float h, float er);

struct patch_cavity {
    float fr_hz = 0;  // resonant frequency
    float q = 0;      // quality factor used by the table
    float r_ohm = 0;  // resonant input resistance at the probe
    float h_m = 0;    // substrate thickness and permittivity (probe reactance)
    float er = 0;
};

// Dynamic-capacitance model with fringing; x0 is the probe distance from the
// radiating edge.
patch_cavity rect_patch_cavity(float length_m, float width_m, float er, float h_m, float x0_m);
// Effective-radius model; r0 is the probe distance from the centre.
patch_cavity circ_patch_cavity(float radius_m, float er, float h_m, float r0_m);

// A model the table can use: finite, fr and Q positive, R not negative.
bool patch_cavity_usable(const patch_cavity& p);

struct impedance_row {
    float freq_ghz = 0;
    float re_ohm = 0;
    float im_ohm = 0;
};

// Frequency step of the seven-row table.
float probe_table_step_hz(const patch_cavity& p);
// False when a table frequency would be zero or negative, or a row would overflow.
bool probe_table_centre_valid(const patch_cavity& p, float centre_ghz);
// Rows 1..7 (element 0 unused) at fc + (k - 4) step: parallel resonance plus the
// probe reactance.
void probe_impedance_table(const patch_cavity& p, float centre_ghz, impedance_row (&rows)[8]);
// VSWR = 2 bandwidth in percent.
float patch_bandwidth_percent(float q);
