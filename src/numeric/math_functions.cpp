/*
 * Evaluates logarithm, arcsine, Bessel and Fresnel functions from fixed coefficients, without
 * shared mutable state. The Bessel functions change form at |x| = 3 and the Fresnel integrals at x
 * = 4. Below the switch the polynomials run in the scaled argument, above it in its reciprocal,
 * which keeps their variable between 0 and 1. bessel_j2 works out its own J0 in double instead of
 * calling bessel_j0, whose result is already rounded to float.
 */
#include "numeric/math_functions.h"

#include <cmath>

namespace miran::numeric {

float log10_approx(float x) {
    // The program's decibel factor is 0.4343, not 1 / ln 10; printed dB carry it.
    return std::log(x) * 0.4343f;
}

float arcsin_clamped(float x) {
    if (x >= 1.0f) return 1.5708f;
    if (x <= -1.0f) return -1.5708f;  // odd extension; callers test abs(x) < 1 first
    // For x = 0.5 this is atan(0.5 / 0.8660) = 0.5236. The returns above keep the root from
    // reaching zero.
    return std::atan(x / std::sqrt(1.0f - x * x));
}

float bessel_j0(float x) {
    // J0 is even, so the sign can be dropped.
    const float b = std::fabs(x);
    if (b <= 3.0f) {
        // Eight-digit coefficients: evaluated in double, rounded once.
        const double y = static_cast<double>(b) * b / 9.0;
        const double r =
            1.0 +
            y * (-2.2499997 + y * (1.2656208 + y * (-0.316387 + y * (0.0444479 + y * (-0.0039444 + y * 0.00021)))));
        return static_cast<float>(r);
    }
    // Large arguments use an amplitude f and a phase theta, both polynomials in 3 / b, with the
    // result decaying as 1 / sqrt(b).
    const float s = 3.0f / b;
    const float theta =
        b - 0.785398f +
        s * (-0.041664f + s * (-0.000039f + s * (0.002626f + s * (-0.00054f + s * (-0.0002933f + s * 0.0001356f)))));
    const float f =
        0.797885f +
        s * (-0.00000077f + s * (-0.005527f + s * (-0.000095f + s * (0.001372f + s * (-0.000728f + s * 0.000145f)))));
    return std::cos(theta) * f / std::sqrt(b);
}

namespace {

// Polynomial c[0] + c[1] z + ... + c[6] z^6 by Horner's rule.
double poly6(const double (&c)[7], double z) {
    double r = c[6];
    for (int i = 5; i >= 0; --i)
        r = r * z + c[i];
    return r;
}

}  // namespace

float bessel_j2(float x) {
    // The closing formula would divide 0 by 0 here.
    if (x == 0.0f) return 0.0f;
    const double p = std::fabs(static_cast<double>(x));
    double j0 = 0;
    double j1 = 0;
    if (p <= 3.0) {
        static const double j0_small[7] = {1, -2.2499997, 1.2656208, -0.3163866, 0.0444479, -0.0039444, 0.00021};
        static const double j1_small[7] = {0.5,        -0.56249985, 0.21093573, -0.03954289,
                                           0.00443319, -0.00031761, 0.00001109};
        const double u2 = (p / 3.0) * (p / 3.0);
        j0 = poly6(j0_small, u2);
        // The small-argument table gives J1(p) / p, hence the factor p; its first term 0.5 is the
        // limit at zero.
        j1 = p * poly6(j1_small, u2);
    } else {
        static const double f0[7] = {0.79788456, -0.00000077, -0.0055274, -0.00009512,
                                     0.00137237, -0.00072805, 0.00014476};
        static const double t0[7] = {-0.78539816, -0.04166397, -0.00003954, 0.00262573,
                                     -0.00054125, -0.00029333, 0.00013558};
        static const double f1[7] = {0.79788456,  0.00000156, 0.01659667, 0.00017105,
                                     -0.00249511, 0.00113653, -0.00020033};
        static const double t1[7] = {-2.35619449, 0.12499612, 0.0000565,  -0.00637879,
                                     0.00074348,  0.00079824, -0.00029166};
        const double s = 3.0 / p;
        const double root = std::sqrt(p);
        j0 = std::cos(p + poly6(t0, s)) * poly6(f0, s) / root;
        j1 = std::cos(p + poly6(t1, s)) * poly6(f1, s) / root;
    }
    // Recurrence J2 = 2 J1 / x - J0. Near zero both terms approach 1 and nearly cancel: at x = 0.3
    // about 0.98879 - 0.97763 = 0.01117. Hence the double precision up to this final rounding.
    return static_cast<float>(2.0 * j1 / p - j0);
}

namespace {

// Boersma's approximation, rows n = 0 to 11.
const float fr_a[12] = {1.59577f,  -1.702E-6f,  -6.80856f, -5.76361E-4f, 6.92069f,   -0.0168986f,
                        -3.05048f, -0.0757524f, 0.850664f, -0.025639f,   -0.150231f, 0.0344048f};
const float fr_b[12] = {3.3E-8f,    4.25539f,  -9.281E-5f, -7.78002f, -9.52089E-3f, 5.07516f,
                        -0.138342f, -1.36373f, -0.403349f, 0.702222f, -0.216196f,   0.019547f};
// fr_c and fr_d serve x >= 4 in powers of 4 / x; fr_a and fr_b serve smaller x in powers of x / 4.
const float fr_c[12] = {0.0f,       -0.0249339f,  3.936E-6f,  5.77096E-3f, 6.89892E-4f, -9.49714E-3f,
                        0.0119488f, -6.74887E-3f, 2.4642E-4f, 2.10297E-3f, -1.2173E-3f, 2.33939E-4f};
const float fr_d[12] = {0.199471f,   2.3E-8f,   -9.35134E-3f, 2.3006E-5f, 4.85146E-3f,  1.90322E-3f,
                        -0.0171229f, 0.029064f, -0.0279289f,  0.0164973f, -5.59852E-3f, 8.38386E-4f};

float horner12(const float (&c)[12], float h) {
    float r = c[11];
    for (int n = 10; n >= 0; --n)
        r = r * h + c[n];
    return r;
}

}  // namespace

void fresnel_cs(float t, float& c, float& s) {
    // Squaring loses the sign of t, which the end of the function restores. t = 1.6 gives x =
    // 4.02, just inside the large-argument branch.
    const float x = static_cast<float>(3.14159265 * static_cast<double>(t) * t / 2.0);
    const float cos_x = std::cos(x);
    const float sin_x = std::sin(x);
    if (x >= 4.0f) {
        const float h = 4.0f / x;
        const float p = horner12(fr_c, h);
        const float q = horner12(fr_d, h);
        const float root = std::sqrt(h);
        // Both integrals tend to 0.5 as t grows; the rest is an oscillation that shrinks with
        // sqrt(4 / x).
        c = 0.5f + root * (p * cos_x + q * sin_x);
        s = 0.5f + root * (p * sin_x - q * cos_x);
    } else {
        const float h = x / 4.0f;
        const float p = horner12(fr_a, h);
        const float q = horner12(fr_b, h);
        // At t = 0 this root is 0, so both integrals come out as exactly 0.
        const float root = std::sqrt(h);
        c = root * (p * cos_x + q * sin_x);
        s = root * (p * sin_x - q * cos_x);
    }
    // C and S are odd functions.
    if (t < 0.0f) {
        c = -c;
        s = -s;
    }
}

}  // namespace miran::numeric
