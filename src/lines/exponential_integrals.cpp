#include "lines/exponential_integrals.h"

#include <cmath>

namespace miran::lines {

namespace {
constexpr double euler_gamma = 0.57721566490153286;
constexpr int max_terms = 400;

// P(x) = sum over k >= 1 of x^k / (k k!): Ei(x) = gamma + ln x + P(x), E1(x) = -gamma - ln x - P(-x).
double power_series(double x) {
    double term = 1, sum = 0;
    for (int k = 1; k <= max_terms; ++k) {
        term *= x / k;
        const double add = term / k;
        sum += add;
        if (std::fabs(add) <= 1e-17 * std::fabs(sum)) break;
    }
    return sum;
}

// e^x E1(x) by its continued fraction (modified Lentz), for x above 1.
double e1_continued_fraction(double x) {
    constexpr double tiny = 1e-300;
    double b = x + 1, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i <= max_terms; ++i) {
        const double a = -double(i) * i;
        b += 2;
        d = 1 / (a * d + b);
        c = b + a / c;
        const double del = c * d;
        h *= del;
        if (std::fabs(del - 1) <= 1e-16) break;
    }
    return h;
}

// e^-x Ei(x) by its asymptotic series, cut at its smallest term, for large x.
double ei_asymptotic(double x) {
    double term = 1, sum = 1;
    for (int k = 1; k <= max_terms; ++k) {
        const double next = term * k / x;
        if (next >= term || next <= 1e-17 * sum) break;
        term = next;
        sum += term;
    }
    return sum / x;
}
}  // namespace

double scaled_e1(double x) {
    if (x <= 1) return std::exp(x) * (-euler_gamma - std::log(x) - power_series(-x));
    return e1_continued_fraction(x);
}

double scaled_ei(double x) {
    if (x <= 40) return std::exp(-x) * (euler_gamma + std::log(x) + power_series(x));
    return ei_asymptotic(x);
}

double sine_tail_sum(double x) {
    // -2 sinh(x) (gamma + ln x) + e^-x P(x) - e^x P(-x): the logarithms as one product.
    if (x <= 2)
        return -2 * std::sinh(x) * (euler_gamma + std::log(x)) + std::exp(-x) * power_series(x) -
               std::exp(x) * power_series(-x);
    return scaled_e1(x) + scaled_ei(x);
}

}  // namespace miran::lines
