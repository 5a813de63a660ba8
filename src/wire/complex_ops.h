#pragma once
// The small complex toolkit of the moment-method kernel: single precision for
// the infinite array, double for the wire solutions. The operations keep the
// exact order of operations the results were tuned with, so many-mode results
// stay reproducible; std::complex would not.
#include <cmath>

namespace miran::wire {

struct complex_f {
    float re = 0;
    float im = 0;
};

struct complex_d {
    double re = 0;
    double im = 0;
};

inline complex_f complex_add(complex_f a, complex_f b) { return {a.re + b.re, a.im + b.im}; }
inline complex_d complex_add(complex_d a, complex_d b) { return {a.re + b.re, a.im + b.im}; }

inline float complex_abs(complex_f a) { return std::sqrt(a.re * a.re + a.im * a.im); }
inline double complex_abs(complex_d a) { return std::sqrt(a.re * a.re + a.im * a.im); }

inline complex_f complex_mul(complex_f a, complex_f b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}
inline complex_d complex_mul(complex_d a, complex_d b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}

// No guard for b = 0: callers test for a zero divisor where one can arise.
inline complex_f complex_div(complex_f a, complex_f b) {
    float m = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / m, (b.re * a.im - a.re * b.im) / m};
}
inline complex_d complex_div(complex_d a, complex_d b) {
    double m = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / m, (b.re * a.im - a.re * b.im) / m};
}

// (re, im) becomes (-im, re).
inline void complex_times_j(complex_f& a) {
    float re = a.re;
    a.re = -a.im;
    a.im = re;
}
inline void complex_times_j(complex_d& a) {
    double re = a.re;
    a.re = -a.im;
    a.im = re;
}

inline void complex_scale(float s, complex_f& a) {
    a.re = s * a.re;
    a.im = s * a.im;
}
inline void complex_scale(double s, complex_d& a) {
    a.re = s * a.re;
    a.im = s * a.im;
}

inline bool complex_is_finite(complex_f a) { return std::isfinite(a.re) && std::isfinite(a.im); }
inline bool complex_is_finite(complex_d a) { return std::isfinite(a.re) && std::isfinite(a.im); }

}  // namespace miran::wire
