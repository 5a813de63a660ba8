#pragma once
// The small single-precision complex toolkit of the moment-method kernel.
// The operations keep the exact order of float operations the solutions were
// tuned with, so many-mode results stay reproducible; std::complex would not.
#include <cmath>

struct complex_f {
    float re = 0;
    float im = 0;
};

inline complex_f complex_add(complex_f a, complex_f b) { return {a.re + b.re, a.im + b.im}; }

inline float complex_abs(complex_f a) { return std::sqrt(a.re * a.re + a.im * a.im); }

inline complex_f complex_mul(complex_f a, complex_f b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}

// No guard for b = 0: callers test for a zero divisor where one can arise.
inline complex_f complex_div(complex_f a, complex_f b) {
    float m = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / m, (b.re * a.im - a.re * b.im) / m};
}

// (re, im) becomes (-im, re).
inline void complex_times_j(complex_f& a) {
    float re = a.re;
    a.re = -a.im;
    a.im = re;
}

inline void complex_scale(float s, complex_f& a) {
    a.re = s * a.re;
    a.im = s * a.im;
}
