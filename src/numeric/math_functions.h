#pragma once

namespace miran::numeric {

// Simpson's weight of point i of 1..last (last odd): 1 at the ends, then 4 and 2 in turn.
constexpr int simpson_weight(int i, int last) { return i == 1 || i == last ? 1 : (i % 2 == 0 ? 4 : 2); }
// Special functions shared by the analyses. The fixed approximations and their
// coefficients are part of the program's printed results: do not swap them for
// library routines of higher accuracy.

// ln(x) * 0.4343 (not exactly 1 / ln 10, so log10_approx(10) = 1.00001).
// Requires x > 0.
float log10_approx(float x);

// Arcsine in radians; 1.5708 for x >= 1 and -1.5708 for x <= -1.
float arcsin_clamped(float x);

// Bessel function of the first kind, order 0 (rounded-coefficient forms).
float bessel_j0(float x);

// Bessel function of the first kind, order 2, from the eight-digit J0 and J1
// forms. J1(x)/x = (bessel_j0 + bessel_j2) / 2, J1'(x) = (bessel_j0 - bessel_j2) / 2.
float bessel_j2(float x);

// Fresnel integrals C(t) and S(t) of pi u^2 / 2 from 0 to t.
void fresnel_cs(float t, float& c, float& s);

}  // namespace miran::numeric
