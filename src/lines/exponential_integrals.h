#pragma once

namespace miran::lines {
// Exponential integrals for the closed-form tail of the full-wave solver's spectral
// integrals, in double, scaled so that no argument overflows: e^x E1(x) and e^-x Ei(x).
// x must be positive and finite; both tend to 1/x for large x.
double scaled_e1(double x);
double scaled_ei(double x);

// e^x E1(x) + e^-x Ei(x), twice the integral of sin(x t) / (1 + t^2) over t from 0 to
// infinity; formed without the cancellation of the two logarithms at small x (it tends to 0).
double sine_tail_sum(double x);

}  // namespace miran::lines
