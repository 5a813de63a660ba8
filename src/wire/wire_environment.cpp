/*
 * Builds the matrix corrections that a ground plane and lossy metal bring to a set of wire modes,
 * and turns solved mode currents into gain over that ground. wire_environment_terms runs
 * ground_image_terms and conductor_terms and sums their packed matrices with add_terms, so a
 * caller adds one matrix to its own before solving. After the solve, dissipated takes the metal
 * part and the currents for the power lost, and elevation_cut samples gain_toward for the take-off
 * angle and the cut. Mode and wire lists count from 1 with slot 0 unused.
 */
#include "wire/wire_environment.h"

#include <cmath>
#include <complex>
#include <string>

#include "numeric/constants.h"
#include "wire/pws_kernel.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {

using cplx = std::complex<double>;

size_t at(int i) { return static_cast<size_t>(i); }

constexpr double degree = konst::two_pi_exact / 360;

int order_of(const std::vector<wire_mode>& modes) { return static_cast<int>(modes.size()) - 1; }

// J0(z) / J1(z) for the argument (1 - j) a / delta: the power series while it keeps
// its digits, the two-term Hankel expansions beyond (the other Hankel function is
// then e^(-2 a / delta) smaller).
cplx bessel_ratio(cplx z) {
    // On the ray of (1 - j) q is purely imaginary, so the terms do not alternate in sign as they
    // would for a real z. At |z| = 40, |q| is 400 and the terms of J0 shrink once (m + 1)^2 passes
    // 400, from m = 20 on, well inside the cap of 200.
    if (std::abs(z) <= 40) {
        const cplx q = -z * z / 4.0;
        cplx j0 = 0, j1 = 0, t0 = 1, t1 = 1;
        for (int m = 0; m < 200; ++m) {
            j0 += t0;
            j1 += t1;
            t0 *= q / (static_cast<double>(m + 1) * (m + 1));
            t1 *= q / (static_cast<double>(m + 1) * (m + 2));
            if (std::abs(t0) < 1e-17 * std::abs(j0) && std::abs(t1) < 1e-17 * std::abs(j1)) break;
        }
        // The loop leaves out the leading z / 2 of J1, which is put back here, so z must not be
        // zero.
        return j0 / (z / 2.0 * j1);
    }
    const cplx j(0, 1);
    const cplx num = 1.0 - j / (8.0 * z) - 9.0 / (128.0 * z * z);
    const cplx den = 1.0 + 3.0 * j / (8.0 * z) + 15.0 / (128.0 * z * z);
    // As |z| grows this tends to j, which holds for a negative imaginary part, the side on which
    // (1 - j) a / delta lies.
    return j * num / den;
}

// The overlap of two modes of segment d on one wire, terminals 0 or d apart.
double self_overlap(double k, double d) {
    // The integral of sin^2 k(d - |z|) / sin^2 kd over both arms: d for kd = pi / 2, and close to
    // 2d / 3 for very short segments.
    const double s = std::sin(k * d);
    return (d - std::sin(2 * k * d) / (2 * k)) / (s * s);
}
// The integral over the one segment two neighbours share, where one mode falls while the other
// rises: d / pi for kd = pi / 2, and close to d / 6 for very short segments.
double neighbour_overlap(double k, double d) {
    const double s = std::sin(k * d);
    return (s / k - d * std::cos(k * d)) / (2 * s * s);
}

// Two parallel modes of equal segment d, terminals s apart, axes y apart: the closed
// form of the kernel with R - z taken as y^2 / (R + z) where z > 0, which keeps its
// digits at any y (an image lies far from its wire, where the thin-wire series of R - z
// does not hold).
mutual_impedance parallel_modes(double d, double s, double y, double k) {
    const double cos_kd = std::cos(k * d), sin_kd = std::sin(k * d);
    if (sin_kd == 0) return {unsolvable("the segment is a whole number of half wavelengths"), {}};
    // A mode acts through its two ends and its terminal with weights 1, -2 cos kd, 1; two such
    // sets combined give these five for the offsets l d + s. At kd = pi / 2 they are 1, 0, 2, 0,
    // 1.
    const double weight[5] = {1, -4 * cos_kd, 4 * cos_kd * cos_kd + 2, -4 * cos_kd, 1};
    complex_d z;
    for (int l = -2; l <= 2; ++l)
        for (int m = -1; m <= 1; m += 2) {
            const double zl = m * (l * d + s);
            const double r = std::sqrt(y * y + zl * zl);
            // With y = 0.001 and zl = 1 the plain difference R - zl would leave 5e-7 from two
            // numbers near 1 and lose digits; the quotient keeps them.
            const double u = zl > 0 ? y * y / (r + zl) : r - zl;
            const si_ci_result f = sine_cosine_integrals(k * u);
            if (!f.status.ok()) return {f.status, {}};
            const double cp = std::cos(k * zl), sp = std::sin(k * zl);
            const double w = weight[l + 2];
            z.re += w * (cp * f.ci - sp * f.si);
            z.im += w * (-cp * f.si - sp * f.ci);
        }
    complex_scale(15 / (sin_kd * sin_kd), z);
    if (!complex_is_finite(z)) return {unsolvable("the mutual impedance is beyond the number range"), {}};
    return {computed(), z};
}

}  // namespace

engine_status wire_environment_status(const wire_environment& env, double largest_radius_cm) {
    if (env.ground) {
        if (auto s = positive_status("height_cm", env.height_cm, env.height_cm / 100.0); !s.ok()) return s;
        // The negated test also refuses a radius that is not a number, and the margin refuses a
        // height that equals the radius but for rounding.
        if (!(env.height_cm > largest_radius_cm * (1 + 1e-6)))
            return refuse("height_cm", "puts the wire into the ground (at most its radius above it)");
    }
    // Zero passes: lossy() is then false and the metal counts as perfect.
    if (!std::isfinite(env.conductivity_s_per_m) || env.conductivity_s_per_m < 0)
        return refuse("conductivity_s_per_m", "must be positive and finite");
    return computed();
}

complex_d round_wire_impedance_ohm_per_m(double radius_m, double freq_ghz, double sigma) {
    // Values outside the domain give a zero impedance instead of reaching the divisions below.
    if (!positive_finite(radius_m) || !positive_finite(freq_ghz) || !positive_finite(sigma)) return {};
    const double omega = konst::two_pi_exact * freq_ghz * 1e9;
    // Skin depth in metres. With sigma 5.8e7 at 1 GHz it is about 2.09e-6, so a 0.1 mm radius
    // gives |kc a| near 68 and bessel_ratio takes its large-argument branch; the impedance is then
    // close to (1 + j) / (2 pi a sigma delta).
    const double delta = std::sqrt(2 / (omega * konst::mu0_exact * sigma));
    const cplx kc = cplx(1, -1) / delta;
    const cplx z = kc / (konst::two_pi_exact * radius_m * sigma) * bessel_ratio(kc * radius_m);
    return {z.real(), z.imag()};
}

packed_terms ground_image_terms(const std::vector<wire_mode>& modes, double height_m, double k) {
    packed_terms out;
    const int n = order_of(modes);
    out.z.assign(at(packed_size(n)), {});
    // The square of the distance 2h from a wire to its own image, so y stays above zero for a
    // positive height.
    const double two_h2 = 4 * height_m * height_m;
    for (int g = 1; g <= n; ++g) {
        const wire_mode& t = modes[at(g)];
        for (int h = g; h <= n; ++h) {
            const wire_mode& s = modes[at(h)];
            const double across = t.across_m - s.across_m;
            const double y = std::sqrt(across * across + two_h2);
            // Segments that agree to one part in 1e9 count as equal, so lengths that differ by
            // rounding still take the closed form.
            const mutual_impedance e =
                std::fabs(t.d_m - s.d_m) <= 1e-9 * s.d_m
                    ? parallel_modes(s.d_m, t.along_m - s.along_m, y, k)
                    : integrated_mutual_impedance(k, s.along_m, s.d_m, t.along_m, t.d_m, y, std::cos(k * s.d_m),
                                                  std::sin(k * s.d_m), std::cos(k * t.d_m), std::sin(k * t.d_m));
            if (!e.status.ok()) return ended(out, e.status);
            out.z[at(packed_index(g, h, n))] = {-e.z.re, -e.z.im};
        }
    }
    return out;
}

packed_terms conductor_terms(const std::vector<wire_mode>& modes, const std::vector<complex_d>& z_per_m, double k) {
    packed_terms out;
    const int n = order_of(modes);
    out.z.assign(at(packed_size(n)), {});
    for (int g = 1; g <= n; ++g) {
        const wire_mode& m = modes[at(g)];
        // Checked before the lookup, since the wire number indexes z_per_m directly.
        if (m.wire < 0 || at(m.wire) >= z_per_m.size()) return ended(out, refuse("wire", "has no conductor"));
        const complex_d zw = z_per_m[at(m.wire)];
        complex_d self = zw;
        complex_scale(self_overlap(k, m.d_m), self);
        out.z[at(packed_index(g, g, n))] = self;
        // A mode reaches d to either side of its terminal, so modes two segments apart share no
        // metal. This relies on the modes of a wire being numbered in a row; the wire test keeps
        // the last mode of one wire from coupling to the first of the next.
        if (g < n && modes[at(g + 1)].wire == m.wire) {
            complex_d next = zw;
            complex_scale(neighbour_overlap(k, m.d_m), next);
            out.z[at(packed_index(g, g + 1, n))] = next;
        }
    }
    for (const complex_d& e : out.z)
        if (!complex_is_finite(e))
            return ended(out, unsolvable("the conductor's impedance is beyond the number range"));
    return out;
}

// Pairs off the diagonal count twice because the packed matrix holds them once. With 1 ohm on two
// diagonals, 0.25 between them and both currents 1, the result is 1 + 1 + 0.5 = 2.5. A matrix too
// short for the currents, such as an empty one, gives 0.
double dissipated(const std::vector<complex_d>& terms, const std::vector<complex_d>& currents) {
    const int n = static_cast<int>(currents.size()) - 1;
    if (n < 1 || terms.size() < at(packed_size(n))) return 0;
    double p = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            const double r = terms[at(packed_index(i, j, n))].re;
            if (r == 0) continue;
            const complex_d a = currents[at(i)], b = currents[at(j)];
            const double re = a.re * b.re + a.im * b.im;  // Re(conj(a) b)
            p += (i == j ? 1 : 2) * r * re;
        }
    return p;
}

void add_terms(std::vector<complex_d>& z, const std::vector<complex_d>& terms) {
    // Stopping at the shorter vector means that empty terms leave z as it is.
    for (size_t i = 1; i < z.size() && i < terms.size(); ++i)
        z[i] = complex_add(z[i], terms[i]);
}

environment_terms wire_environment_terms(const wire_environment& env, const std::vector<wire_mode>& modes,
                                         const std::vector<double>& radius_m, double freq_ghz, double k) {
    environment_terms out;
    // Zero-filled first, so that without ground or loss the result is still a full matrix that
    // changes nothing when added.
    out.all.assign(at(packed_size(order_of(modes))), {});
    if (env.ground) {
        const packed_terms g = ground_image_terms(modes, env.height_cm / 100.0, k);
        if (!g.status.ok()) return ended(out, as_unsolvable(g.status));
        add_terms(out.all, g.z);
    }
    if (env.lossy()) {
        std::vector<complex_d> per_m(radius_m.size());
        for (size_t w = 1; w < radius_m.size(); ++w)
            per_m[w] = round_wire_impedance_ohm_per_m(radius_m[w], freq_ghz, env.conductivity_s_per_m);
        const packed_terms c = conductor_terms(modes, per_m, k);
        if (!c.status.ok()) return ended(out, as_unsolvable(c.status));
        out.metal = c.z;
        add_terms(out.all, c.z);
    }
    return out;
}

double gain_toward(const std::vector<wire_mode>& modes, const std::vector<complex_d>& currents, double k,
                   double height_m, double norm, double phi_rad, double el_rad) {
    const double u_along = std::cos(el_rad) * std::cos(phi_rad);
    const double u_across = std::cos(el_rad) * std::sin(phi_rad);
    const double u_up = std::sin(el_rad);
    // The clamp keeps acos from a cosine that rounding has pushed just outside -1..1, which would
    // give NaN.
    const double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, u_along)));
    complex_d sum;
    // For a fixed direction the factor depends on d alone, so it is worked out again just when d
    // changes from one mode to the next; -1 forces the first one. A failed factor counts as 0 and
    // drops those modes from the sum.
    double last_d = -1, f = 0;
    for (size_t m = 1; m < modes.size() && m < currents.size(); ++m) {
        if (modes[m].d_m != last_d) {
            const pattern_factor p = pws_mode_pattern(k, modes[m].d_m, theta);
            f = p.status.ok() ? p.value : 0;
            last_d = modes[m].d_m;
        }
        const double phase = k * (modes[m].along_m * u_along + modes[m].across_m * u_across);
        complex_d c = complex_mul(currents[m], {std::cos(phase), std::sin(phase)});
        complex_scale(f, c);
        sum = complex_add(sum, c);
    }
    // The image's current is reversed: e^(jkh u) - e^(-jkh u).
    const double field = 60 * complex_abs(sum) * 2 * std::fabs(std::sin(k * height_m * u_up));
    return field * field * konst::four_pi_kernel / (norm * konst::eta0_377_f);
}

elevation_result elevation_cut(const std::vector<wire_mode>& modes, const std::vector<complex_d>& currents, double k,
                               double height_m, double norm, double phi_rad) {
    elevation_result out;
    if (!(norm > 0) || !std::isfinite(norm)) return ended(out, unsolvable("the source delivers no power"));
    auto gain = [&](double el_deg) {
        return gain_toward(modes, currents, k, height_m, norm, phi_rad, el_deg * degree);
    };
    constexpr int fine = 900;
    std::vector<double> g(fine + 1);
    double best_g = 0;
    for (int i = 0; i <= fine; ++i) {
        g[at(i)] = gain(i * 0.1);
        best_g = std::fmax(best_g, g[at(i)]);
    }
    if (!(best_g > 0) || !std::isfinite(best_g)) return ended(out, unsolvable("nothing is radiated above the ground"));
    // Lobes of equal height (a dipole's, whose cut is the ground's factor alone): the
    // lowest is the take-off. Each grid peak is refined by a parabola through its neighbours.
    double peak_deg = 0;
    for (int i = 0; i <= fine; ++i) {
        // A neighbour missing at either end counts as -1, so 0 or 90 degrees can be a peak too.
        // The loop runs upward and stops at the first lobe that qualifies: one wavelength above
        // ground a broadside cut has equal lobes near 14.5 and 48.6 degrees, and 14.5 is taken.
        const double a = i > 0 ? g[at(i - 1)] : -1, b = g[at(i)], c = i < fine ? g[at(i + 1)] : -1;
        // A grid point can miss the crest of its lobe, so 0.1 % is allowed here and 0.001 % after
        // the refinement.
        if (b < a || b < c || b < best_g * (1 - 1e-3)) continue;
        double at_deg = i * 0.1, value = b;
        const double den = a - 2 * b + c;
        if (i > 0 && i < fine && den < 0) {
            // The vertex of the parabola, in grid steps. For a = 0.97, b = 1, c = 0.99, den is
            // -0.04 and shift 0.25: the peak moves up by 0.025 degree and value becomes 1.00125.
            const double shift = 0.5 * (a - c) / den;
            at_deg += 0.1 * shift;
            value = b - 0.25 * (a - c) * shift;
        }
        if (value >= best_g * (1 - 1e-5)) {
            peak_deg = at_deg;
            break;
        }
    }
    // Taking the larger of the two keeps the levels of the cut from rising above 0 dB by more than
    // rounding.
    const double peak = std::fmax(best_g, gain(peak_deg));
    out.takeoff_deg = peak_deg;
    out.peak_gain_dbi = kernel_db(peak);
    for (int i = 0; i < elevation_points; ++i) {
        // r is a power ratio, so 1e-6 is the -60 dB floor; the test also keeps zero out of the
        // logarithm.
        const double r = gain(i) / peak;
        const double level = r > 1e-6 ? kernel_db(r) : -60.0;
        out.elevation_deg.push_back(i);
        out.level_db.push_back(std::fmax(level, -60.0));
        out.gain_dbi.push_back(out.peak_gain_dbi + out.level_db.back());
    }
    if (!all_in_float_range({out.takeoff_deg, out.peak_gain_dbi}))
        return ended(out, unsolvable("the gain is beyond the number range"));
    return out;
}

}  // namespace miran::wire
