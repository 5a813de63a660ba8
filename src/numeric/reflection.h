#pragma once
// Reflection of a load on a line of real reference impedance: the closed forms
// behind every S11, return-loss and VSWR figure, in double precision.
#include <cmath>
#include <complex>
#include <limits>

namespace miran::numeric {

// S11 = (Z - Z0) / (Z + Z0); z0_ohm must be positive. A load whose impedance is not
// finite reflects everything (|S11| = 1).
inline std::complex<double> reflection_coefficient(std::complex<double> z_ohm, double z0_ohm) {
    if (!std::isfinite(z_ohm.real()) || !std::isfinite(z_ohm.imag())) return {1.0, 0.0};
    const std::complex<double> den = z_ohm + z0_ohm;
    if (std::abs(den) == 0.0) return {-1.0, 0.0};  // Z = -Z0: no passive load, but no division by zero
    return (z_ohm - z0_ohm) / den;
}

// Return loss in dB, positive for a passive load: -20 log10 |S11|. A perfect match
// would be infinite; it is held at 300 dB (|S11| = 1E-15), past any measurement.
inline double return_loss_db(std::complex<double> s11) {
    const double m = std::max(std::abs(s11), 1e-15);
    return -20.0 * std::log10(m);
}

// VSWR = (1 + |S11|) / (1 - |S11|); total reflection (or an active load) has no
// finite ratio and is held at 1E6 so tables and plots stay finite.
inline double vswr(std::complex<double> s11) {
    const double m = std::abs(s11);
    if (!(m < 1.0 - 1e-12)) return 1e6;
    return std::min((1.0 + m) / (1.0 - m), 1e6);
}

}  // namespace miran::numeric
