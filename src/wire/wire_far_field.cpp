#include "wire/wire_far_field.h"

#include <cmath>
#include <complex>

#include "numeric/constants.h"

namespace miran::wire {

using numeric::computed;
using numeric::engine_status;
using numeric::far_field_pattern;
using numeric::far_field_value;
using numeric::refuse;

namespace konst = numeric::konst;

namespace {

// sin(x) / x, 1 at 0.
double sinc(double x) { return std::fabs(x) < 1e-8 ? 1 - x * x / 6 : std::sin(x) / x; }

// G(psi) from its cosine c (even in c): written as a product, cos kd - cos(kd c) =
// -2 sin(kd (1 + c) / 2) sin(kd (1 - c) / 2), with 1 - c = sin^2 psi / (1 + c), so that
// it keeps its digits next to the axis, where it tends to -kd / 2.
double mode_over_sine(double kd, double c) {
    const double a = std::fabs(c);
    const double half_sum = kd * (1 + a) / 2;
    const double half_gap = kd * (1 - a) / 2;
    return -std::sin(half_sum) * kd * sinc(half_gap) / ((1 + a) * std::sin(kd));
}

}  // namespace

engine_status wire_radiator_status(const wire_radiator& r) {
    if (r.modes.size() < 2 || r.currents.size() != r.modes.size())
        return refuse("solution", "must be a computed wire solution");
    if (!(r.k > 0) || !std::isfinite(r.k)) return refuse("k", "must be positive and finite");
    if (!(r.norm > 0) || !std::isfinite(r.norm)) return refuse("norm", "must be positive and finite");
    return computed();
}

far_field_value wire_far_field(const wire_radiator& r, double theta_rad, double phi_rad) {
    const double st = std::sin(theta_rad), ct = std::cos(theta_rad);
    const double sp = std::sin(phi_rad), cp = std::cos(phi_rad);
    if (r.ground && ct < 0) return {};
    // The unit vectors r, theta-hat and phi-hat, and the wire axis a.
    const double rx = st * cp, ry = st * sp, rz = ct;
    const double tx = ct * cp, ty = ct * sp, tz = -st;
    const double px = -sp, py = cp;
    const double ax = 0, ay = r.ground ? 1 : 0, az = r.ground ? 0 : 1;
    const double c = ax * rx + ay * ry + az * rz;  // cos psi
    const double r_along = c, r_across = rx;
    std::complex<double> sum;
    double last_d = -1, g = 0;
    for (size_t m = 1; m < r.modes.size(); ++m) {
        const wire_mode& w = r.modes[m];
        if (w.d_m != last_d) {
            g = mode_over_sine(r.k * w.d_m, c);
            last_d = w.d_m;
        }
        const double phase = r.k * (w.along_m * r_along + w.across_m * r_across);
        sum += std::complex<double>(r.currents[m].re, r.currents[m].im) * std::polar(g, phase);
    }
    // The image's reversed current at -height: e^(jkh cos theta) - e^(-jkh cos theta).
    if (r.ground) sum *= std::complex<double>(0, 2 * std::sin(r.k * r.height_m * ct));
    const std::complex<double> e = std::complex<double>(0, 60 * r.field_scale) * sum;
    // (a - cos psi r) on theta-hat and phi-hat: r is normal to both.
    return {e * (ax * tx + ay * ty + az * tz), e * (ax * px + ay * py)};
}

far_field_pattern wire_far_field_pattern(wire_radiator r) {
    far_field_pattern p;
    if (p.status = wire_radiator_status(r); !p.status.ok()) return p;
    p.upper_half = r.ground;
    p.gain_per_v2 = konst::four_pi_kernel / (r.norm * r.field_scale * r.field_scale * konst::eta0_377_f);
    p.field = [r = std::move(r)](double theta, double phi) { return wire_far_field(r, theta, phi); };
    return p;
}

}  // namespace miran::wire
