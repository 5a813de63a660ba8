#pragma once

namespace miran::numeric {
// The fixed constants the printed results depend on. Several are not the exact
// mathematical value: each is the value its formulas are written with, and a
// "correct" one would move printed digits. Use these names; do not tidy the values.
namespace konst {

// pi in single precision, as most of the field and pattern formulas carry it.
constexpr float pi_f = 3.14159265f;
// pi to eight decimals in double, as the directivity integral and the pattern plot carry it.
constexpr double pi_d = 3.14159265;
// pi to double precision, where the reflector's feed tables work in double.
constexpr double pi_exact = 3.14159265358979323846;
// pi as the line, surface-wave, grating-lobe, reflector and patch formulas write it
// (a 6 for a 5 at the ninth decimal): the same float as pi_f, but not the same double.
constexpr double pi_written = 3.141592665;
constexpr float pi_written_f = 3.141592665f;
// half of pi_written, where those formulas take pi/2 (surface-wave bounds, patch fields).
constexpr double half_pi_written = 1.5707963325;
// pi/2 rounded to seven digits, as the reflector writes it.
constexpr float half_pi_7 = 1.570796f;
// pi/2 as the array pattern cut writes it.
constexpr double half_pi_array = 1.570796325;
// pi/2 to five digits: the broadside angle at which the moment-method analyses evaluate a
// mode's pattern factor (the gains they print carry it).
constexpr double half_pi_5 = 1.5708;
// pi/2 to six digits, as the kernel's sine integral writes its large-argument form
// (the kernel works in double, so the value is the double nearest 1.57079).
constexpr double half_pi_6 = 1.57079;

// 2 pi of the free-space wavenumber k = f 6.2831853 / 0.3 (f in GHz, k in rad/m).
constexpr double two_pi_k = 6.2831853;
constexpr float two_pi_k_f = 6.2831853f;
// 2 pi as the line, patch and grating-lobe formulas write it (twice pi_written).
constexpr double two_pi_written = 6.28318533;
constexpr float two_pi_written_f = 6.28318533f;
// 2 pi to double precision, where the synthesis works in double.
constexpr double two_pi_exact = 6.283185307179586;

// 4 pi as the moment-method kernel writes it.
constexpr double four_pi_kernel = 12.5663706;
// 4 pi as the line calculators and the reflector write it.
constexpr float four_pi_written_f = 12.56637066f;

// The line calculators' multiples of pi_written, each as their formulas write it.
constexpr float forty_pi_written_f = 125.6637066f;
constexpr float quarter_pi_written_f = 0.78539816625f;
constexpr float two_over_pi_written_f = 0.63661977005539f;
// 377 pi of the microstrip design formula (the 377 ohm impedance, not 120 pi, times pi_written).
constexpr float eta0_pi_design_f = 1184.380434705f;

// Degrees to radians, six significant digits as every analysis converts angles;
// the double form for the moment-method analyses, which work in double.
constexpr float deg_to_rad_f = 0.0174533f;
constexpr double deg_to_rad = 0.0174533;
// Five digits, as the polar plot's grid spokes write a degree and ten degrees.
constexpr double deg_to_rad_5 = 0.017453;
constexpr double ten_deg_to_rad_5 = 0.17453;
// Exact, where the reflector's feed tables work in double.
constexpr double deg_to_rad_exact = pi_exact / 180;

// Free-space wave impedance: the rounded 377 ohm most formulas use, and the
// 120 pi value the microstrip line and aperture-coupled formulas use.
constexpr float eta0_377_f = 377.0f;
constexpr float eta0_120pi_f = 376.9911198f;

// Permeability of free space: exact to double (line losses), and to eight digits (patches).
constexpr double mu0_exact = 1.2566370806851832e-6;
constexpr float mu0_patch_f = 1.2566371e-6f;

// Permittivity of free space to three digits, as the line losses write it.
constexpr float eps0_lines_f = 8.85e-12f;

// Nepers to decibels as the attenuation formulas round it (20 log10 e = 8.686).
constexpr float db_per_neper_f = 8.68f;

}  // namespace konst

}  // namespace miran::numeric
