/*
 * Computes the impedances between sinusoidal wire modes, solves the resulting symmetric system and
 * derives the figures of a single loaded wire. For that wire, control runs from the closed-form
 * impedances through the Toeplitz fill, the loads and any added terms to the solver, whose
 * currents give input impedance, gain and efficiency. The solver overwrites both matrix and
 * excitation, so whatever needs the matrix must read it before the solution. The public functions
 * that return a status check their arguments first, and the unchecked helpers rely on those
 * checks.
 */
#include "wire/pws_kernel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "numeric/constants.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::all_finite;
using numeric::computed;
using numeric::engine_status;
using numeric::refuse;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {

complex_d complex_square(complex_d a) { return complex_mul(a, a); }

// Pivot root: half the principal phase of a right-half-plane value. Half the arctangent
// squares back to -p in the left half-plane (a wire near its image in a ground plane
// gives such pivots), so there the phase is taken in full.
complex_d pivot_root(complex_d p) {
    // For p = -4 the half arctangent would give 2, whose square is +4; the full phase of 180
    // degrees gives 2j, whose square is -4. Zero is kept out of this branch and comes back as
    // zero, which the solver reads as a singular pivot.
    if (!(p.re > 0) && (p.re != 0 || p.im != 0)) {
        const double r = std::sqrt(complex_abs(p));
        const double phase = std::atan2(p.im, p.re) / 2;
        return {r * std::cos(phase), r * std::sin(phase)};
    }
    // Only p = 0 gets here with a zero real part, and the test spares it the division 0 / 0.
    const double phase = p.re != 0 ? std::atan(p.im / p.re) / 2 : 0.0;
    const double r = std::sqrt(complex_abs(p));
    return {r * std::cos(phase), r * std::sin(phase)};
}

// e^(-j k R) / R
complex_d spherical_wave(double k, double r) { return {std::cos(-k * r) / r, std::sin(-k * r) / r}; }

// Expects x positive and finite, which the callers check: the logarithm and the divisions by x
// have no value at zero.
void si_ci(double x, double& si, double& ci) {
    const double x2 = x * x;
    const double x4 = x2 * x2;
    if (x <= 1) {
        const double x3 = x2 * x;
        const double x5 = x4 * x;
        const double x6 = x4 * x2;
        const double x7 = x6 * x;
        // At x = 1 the series give Si = 0.946083 and Ci = 0.337405. The constant 0.57722 is
        // Euler's, to five decimals.
        si = (x - x3 / 18) + (x5 / 600 - x7 / 35280);
        ci = std::log(x) - x2 / 4 + 0.57722 + (x4 / 96 - x6 / 4320);
        return;
    }
    // Auxiliary functions f and g in rational form.
    const double f = (x4 + 7.24116 * x2 + 2.46394) / (x * (x4 + 9.068579 * x2 + 7.15743));
    const double g = (x4 + 7.54748 * x2 + 1.56407) / (x2 * (x4 + 12.72368 * x2 + 15.72361));
    const double c = std::cos(x);
    const double s = std::sin(x);
    // For large x, f falls as 1 / x and g as 1 / x^2, so Si tends to half pi and Ci to zero.
    si = konst::half_pi_6 - f * c - g * s;
    ci = f * s - g * c;
}

// Broadside to the wire this is (cos kd - 1) / sin kd, which is -1 for a segment of a quarter
// wavelength; the sign is lost where only the field's magnitude is used. The caller must have
// ruled out sin(kd) = 0.
double mode_pattern(double k, double d_m, double theta_rad) {
    const double st = std::sin(theta_rad);
    // On the axis numerator and sine both go to zero, so the quotient is replaced by its limit,
    // zero.
    if (std::fabs(st) < 0.01) return 0;
    const double kd = k * d_m;
    return (std::cos(kd) - std::cos(kd * std::cos(theta_rad))) / (st * std::sin(kd));
}

// The general number form of numeric/format.h, written straight into a line
// buffer: the same bytes as general_number(v), without its snprintf and string
// temporaries (the plain path spent most of a many-mode solution formatting the dump).
char* put_general_number(char* out, float v) {
    // NaN, infinity and zero leave early because the code below expects a leading digit, six
    // decimals and an exponent. Negative zero is written as plain 0.
    if (std::isnan(v)) return std::copy_n("NaN", 3, out);
    if (std::isinf(v)) return v < 0 ? std::copy_n("-Inf", 4, out) : std::copy_n("Inf", 3, out);
    if (v == 0) {
        *out = '0';
        return out + 1;
    }
    // Seven significant digits: "d.dddddde+XX".
    char sci[32];
    const char* end = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 6).ptr;
    char digits[7];
    digits[0] = sci[0];
    std::copy_n(sci + 2, 6, digits + 1);
    // Trailing zeros are dropped but one digit stays: 100 has the digits 1000000, so k = 1 and,
    // further down, point = 3.
    int k = 7;
    while (k > 1 && digits[k - 1] == '0')
        --k;
    int exp10 = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(sci + 9 + (sci[9] == '+' ? 1 : 0), end, exp10);
    const int point = exp10 + 1;  // v = 0.d1d2... x 10^point
    if (v < 0) *out++ = '-';
    // Fixed form is kept while seven places suffice. 0.00125 has k = 3 and point = -2, needs five
    // places and becomes .00125; 0.001234567 has k = 7, would need nine and becomes 1.234567E-03.
    // From 1E7 upwards point exceeds 7 and the exponent form is used.
    const bool fixed = point >= 0 ? point <= 7 : (k - point <= 7 && point >= -5);
    // A whole number: 1500 has the digits 15 and point = 4, so two zeros are filled in.
    if (fixed && point >= k) {
        out = std::copy_n(digits, k, out);
        return std::fill_n(out, point - k, '0');
    }
    // The decimal point falls inside the digits: 12.5 has k = 3 and point = 2.
    if (fixed && point > 0) {
        out = std::copy_n(digits, point, out);
        *out++ = '.';
        return std::copy_n(digits + point, k - point, out);
    }
    // Below 1 no zero is written before the decimal point: 0.5 becomes .5, and 0.0125 with point =
    // -1 becomes .0125.
    if (fixed) {
        *out++ = '.';
        out = std::fill_n(out, -point, '0');
        return std::copy_n(digits, k, out);
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        out = std::copy_n(digits + 1, k - 1, out);
    }
    const int e = point - 1;
    *out++ = 'E';
    *out++ = e < 0 ? '-' : '+';
    // Two digits are enough, as a float's decimal exponent lies between -45 and 38.
    const int a = e < 0 ? -e : e;
    *out++ = static_cast<char>('0' + a / 10);
    *out++ = static_cast<char>('0' + a % 10);
    return out;
}

mutual_impedance unsolvable_impedance() { return {unsolvable("the mutual impedance is beyond the number range"), {}}; }

}  // namespace

// At 0.3 GHz the wavelength is 1 m and k is two pi.
double wave_number_rad_per_m(double freq_ghz) { return freq_ghz * konst::two_pi_k / 0.3; }

// The rounded factor makes a ratio of 10 come out as 10.0001 dB, so an exact log10 would shift the
// results slightly. Zero gives minus infinity and a negative ratio NaN; callers have to exclude
// both.
double kernel_db(double power_ratio) { return 10 * (std::log(power_ratio) * 0.4343); }

si_ci_result sine_cosine_integrals(double x) {
    si_ci_result out;
    if (!positive_finite(x)) return ended(out, refuse("x", "must be positive and finite"));
    si_ci(x, out.si, out.ci);
    // An x of 1E80, for instance, passes the domain check but overflows x^4, and the rational
    // forms then give infinity over infinity.
    if (!all_finite({out.si, out.ci})) return {unsolvable("Si or Ci is beyond the number range"), 0, 0};
    return out;
}

pattern_factor pws_mode_pattern(double k, double d_m, double theta_rad) {
    if (!positive_finite(k)) return {refuse("k", "must be positive and finite"), 0};
    if (!positive_finite(d_m)) return {refuse("d_m", "must be positive and finite"), 0};
    if (!std::isfinite(theta_rad)) return {refuse("theta_rad", "must be finite"), 0};
    // This sine is the divisor in mode_pattern, which does not test it.
    if (std::sin(k * d_m) == 0) return {unsolvable("the segment is a whole number of half wavelengths"), 0};
    const double f = mode_pattern(k, d_m, theta_rad);
    if (!std::isfinite(f)) return {unsolvable("the mode pattern is beyond the number range"), 0};
    return {computed(), f};
}

// The caller passes the cosine and sine so that a whole matrix can share them; they must belong to
// this same k and d_m, which is not checked.
mutual_impedance closed_form_mutual_impedance(double d_m, double s_m, double a_m, double k, double cos_kd,
                                              double sin_kd) {
    if (!positive_finite(d_m)) return {refuse("d_m", "must be positive and finite"), {}};
    if (!std::isfinite(s_m)) return {refuse("s_m", "must be finite"), {}};
    if (!positive_finite(a_m)) return {refuse("a_m", "must be positive and finite"), {}};
    if (!positive_finite(k)) return {refuse("k", "must be positive and finite"), {}};
    if (!all_finite({cos_kd, sin_kd})) return {refuse("cos_kd", "cos_kd and sin_kd must be finite"), {}};
    if (sin_kd == 0) return {unsolvable("the segment is a whole number of half wavelengths"), {}};
    // Each mode contributes the second difference 1, -2 cos kd, 1 over its two ends and terminal.
    // Applied twice, for source and test, it gives these five weights, one for each offset of -2
    // to 2 segments.
    const double weight[5] = {1, -4 * cos_kd, 4 * cos_kd * cos_kd + 2, -4 * cos_kd, 1};
    complex_d z;
    for (int l = -2; l <= 2; ++l) {
        const double w = weight[l + 2];
        for (int m = -1; m <= 1; m += 2) {
            const double zl = l * d_m + s_m;
            const double r = std::sqrt(a_m * a_m + zl * zl);
            // Mathematically u is positive for both signs of m; it is small when m has the sign of
            // zl.
            double u = r - m * zl;
            // R - z loses every digit when the terminals are far apart next to a thin wire.
            if (a_m / 5 > u) {
                const double az = std::fabs(zl);
                // First two terms of the expansion of R - |z| for small a / |z|. The branch is
                // entered only once |zl| exceeds 2.4 a, so the divisor is not zero. With a = 0.001
                // and zl = 1 it gives 5E-7 less 1.25E-13, where subtracting two numbers near 1
                // would keep only about half the digits.
                u = a_m * a_m / (2 * az) - a_m * a_m * a_m * a_m / (8 * az * az * az);
            }
            // Ci has a logarithm: an argument that underflowed has no value.
            if (!positive_finite(k * u)) return unsolvable_impedance();
            double si = 0, ci = 0;
            si_ci(k * u, si, ci);
            const double phi = m * k * zl;
            const double cp = std::cos(phi);
            const double sp = std::sin(phi);
            // Real and imaginary parts of e^(-j phi) (Ci - j Si), weighted.
            z.re += w * (cp * ci - sp * si);
            z.im += w * (-cp * si - sp * ci);
        }
    }
    complex_scale(15 / (sin_kd * sin_kd), z);
    if (!complex_is_finite(z)) return unsolvable_impedance();
    return {computed(), z};
}

// Sums the source's field, three spherical waves from its two ends and its terminal, along the
// test mode, weighted with the test current. Unlike the closed form it allows different segments
// for the two modes.
mutual_impedance integrated_mutual_impedance(double k, double zs_m, double ds_m, double zt_m, double dt_m, double y_m,
                                             double cos_kds, double sin_kds, double /*cos_kdt*/, double sin_kdt) {
    if (!positive_finite(k)) return {refuse("k", "must be positive and finite"), {}};
    if (!std::isfinite(zs_m)) return {refuse("zs_m", "must be finite"), {}};
    if (!positive_finite(ds_m)) return {refuse("ds_m", "must be positive and finite"), {}};
    if (!std::isfinite(zt_m)) return {refuse("zt_m", "must be finite"), {}};
    if (!positive_finite(dt_m)) return {refuse("dt_m", "must be positive and finite"), {}};
    // At y_m = 0 a test point could meet an end or the terminal of the source, where 1 / R has no
    // value.
    if (!positive_finite(y_m)) return {refuse("y_m", "must be positive and finite"), {}};
    if (!all_finite({cos_kds, sin_kds, sin_kdt}))
        return {refuse("sin_kds", "the cosines and sines must be finite"), {}};
    if (sin_kds == 0 || sin_kdt == 0) return {unsolvable("a segment is a whole number of half wavelengths"), {}};
    constexpr int points = 9;
    // The rule spans the test mode's two segments, so h = dt / 4 and point 5 is its terminal. The
    // test current has its kink there, on a boundary between Simpson panels; another count of
    // points should keep points - 1 a multiple of 4.
    const double h = 2 * dt_m / (points - 1);
    const double y2 = y_m * y_m;
    complex_d z;
    // The end points carry no test current and are skipped.
    for (int i = 2; i <= points - 1; ++i) {
        const double zi = zt_m - dt_m + (i - 1) * h;
        const double w = (i % 2 == 0) ? 4.0 : 2.0;
        const double r1 = std::sqrt((zi - zs_m + ds_m) * (zi - zs_m + ds_m) + y2);
        const double r0 = std::sqrt((zi - zs_m) * (zi - zs_m) + y2);
        const double r2 = std::sqrt((zi - zs_m - ds_m) * (zi - zs_m - ds_m) + y2);
        complex_d g = complex_add(spherical_wave(k, r1), spherical_wave(k, r2));
        complex_d g0 = spherical_wave(k, r0);
        complex_scale(-2 * cos_kds, g0);
        g = complex_add(g, g0);
        // The test current: zero at the mode's ends, sin(k dt) at its terminal.
        const double c = std::sin(k * (dt_m - std::fabs(zt_m - zi)));
        complex_scale(w * c, g);
        z = complex_add(z, g);
    }
    // h / 3 is Simpson's factor, and the sines scale both mode currents to 1 at their terminals.
    complex_scale(30 * h / (3 * sin_kds * sin_kdt), z);
    complex_times_j(z);
    if (!complex_is_finite(z)) return unsolvable_impedance();
    return {computed(), z};
}

// i * i - i is always even, so the position is exact in integers.
int packed_index(int i, int j, int n) { return (i - 1) * n - (i * i - i) / 2 + j; }

// For n = 3 this is 7: the unused element 0 and six elements, with (1,1) at 1, (2,2) at 4 and
// (3,3) at 6.
int packed_size(int n) { return n * (n + 1) / 2 + 1; }

// Works row by row without exchanging rows. For Z = (4, 2; 2, 5) and v = (1, 0), U is (2, 1; 0,
// 2), the forward pass leaves (0.5, -0.25) and the backward pass (0.3125, -0.125).
engine_status solve_complex_symmetric(std::vector<complex_d>& z, std::vector<complex_d>& v, int n) {
    if (n < 1) return refuse("n", "must be at least 1");
    if (z.size() < static_cast<size_t>(packed_size(n))) return refuse("z", "must hold the packed matrix of order n");
    if (v.size() < static_cast<size_t>(n + 1)) return refuse("v", "must hold n entries");
    for (int i = 1; i < packed_size(n); ++i)
        if (!complex_is_finite(z[static_cast<size_t>(i)])) return refuse("z", "must be finite");
    for (int i = 1; i <= n; ++i)
        if (!complex_is_finite(v[static_cast<size_t>(i)])) return refuse("v", "must be finite");

    auto at = [&](int i, int j) -> complex_d& { return z[static_cast<size_t>(packed_index(i, j, n))]; };
    auto vi = [&](int i) -> complex_d& { return v[static_cast<size_t>(i)]; };
    auto zero = [](complex_d a) { return a.re == 0 && a.im == 0; };
    const engine_status singular = unsolvable("the impedance matrix is singular");

    at(1, 1) = pivot_root(at(1, 1));
    if (zero(at(1, 1))) return singular;
    for (int j = 2; j <= n; ++j)
        at(1, j) = complex_div(at(1, j), at(1, 1));
    for (int i = 2; i <= n; ++i) {
        complex_d& diag = at(i, i);
        for (int k = 1; k <= i - 1; ++k) {
            // A plain square, not a squared magnitude: the matrix is symmetric, not Hermitian, so
            // nothing is conjugated.
            const complex_d sq = complex_square(at(k, i));
            diag.re -= sq.re;
            diag.im -= sq.im;
        }
        diag = pivot_root(diag);
        if (zero(diag)) return singular;
        for (int j = i + 1; j <= n; ++j) {
            complex_d& e = at(i, j);
            for (int k = 1; k <= i - 1; ++k) {
                // Rows above i are already factors and row i still holds matrix elements, so the
                // rows must be taken in rising order.
                const complex_d p = complex_mul(at(k, j), at(k, i));
                e.re -= p.re;
                e.im -= p.im;
            }
            e = complex_div(e, diag);
        }
    }
    // Forward substitution with the transpose of U, read down the columns of the stored triangle.
    vi(1) = complex_div(vi(1), at(1, 1));
    for (int i = 2; i <= n; ++i) {
        for (int k = 1; k <= i - 1; ++k) {
            const complex_d p = complex_mul(at(k, i), vi(k));
            vi(i).re -= p.re;
            vi(i).im -= p.im;
        }
        vi(i) = complex_div(vi(i), at(i, i));
    }
    // Backward substitution with U itself, from the last unknown up.
    vi(n) = complex_div(vi(n), at(n, n));
    for (int i = n - 1; i >= 1; --i) {
        for (int j = i + 1; j <= n; ++j) {
            const complex_d p = complex_mul(at(i, j), vi(j));
            vi(i).re -= p.re;
            vi(i).im -= p.im;
        }
        vi(i) = complex_div(vi(i), at(i, i));
    }
    // A pivot that is tiny but not zero passes the tests above and can show up only here, as an
    // overflowed solution.
    for (int i = 1; i <= n; ++i)
        if (!complex_is_finite(vi(i))) return singular;
    return computed();
}

std::vector<std::string> impedance_matrix_lines(const std::vector<complex_d>& z, int n) {
    std::vector<std::string> lines;
    if (n < 1 || z.size() < static_cast<size_t>(packed_size(n))) return lines;
    lines.reserve(static_cast<size_t>(packed_size(n)));
    // A line takes at most 45 characters: 8 for each index, 13 for a number such as -1.234567E-38,
    // and three commas.
    char line[64];
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            const complex_d e = z[static_cast<size_t>(packed_index(i, j, n))];
            char* p = std::to_chars(line, line + 8, i).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 8, j).ptr;
            *p++ = ',';
            // The narrowing needs values within the float range, hence matrix_in_float_range
            // before the dump in solve_straight_dipole.
            p = put_general_number(p, static_cast<float>(e.re));
            *p++ = ',';
            p = put_general_number(p, static_cast<float>(e.im));
            lines.emplace_back(line, p);
        }
    return lines;
}

bool matrix_in_float_range(const std::vector<complex_d>& z, int n) {
    for (int i = 1; i < packed_size(n); ++i) {
        const complex_d e = z[static_cast<size_t>(i)];
        if (!in_float_range(e.re) || !in_float_range(e.im)) return false;
    }
    return true;
}

engine_status straight_wire_matrix(double d_m, double radius_m, int n, double k,
                                   const std::vector<complex_d>& loads_ohm, std::vector<complex_d>& z) {
    if (!positive_finite(d_m)) return refuse("d_m", "must be positive and finite");
    if (!positive_finite(radius_m)) return refuse("radius_m", "must be positive and finite");
    if (n < 1 || n > max_straight_wire_modes) return refuse("n", "must be from 1 to 31");
    if (!positive_finite(k)) return refuse("k", "must be positive and finite");
    if (loads_ohm.size() != static_cast<size_t>(n + 1)) return refuse("loads_ohm", "one per mode");
    for (int i = 1; i <= n; ++i)
        if (!complex_is_finite(loads_ohm[static_cast<size_t>(i)])) return refuse("loads_ohm", "must be finite");
    const double cos_kd = std::cos(k * d_m);
    const double sin_kd = std::sin(k * d_m);
    z.assign(static_cast<size_t>(packed_size(n)), {});
    for (int j = 1; j <= n; ++j) {
        // Element (1, j) joins modes whose terminals are j - 1 segments apart; j = 1 is the self
        // term, with the wire radius as distance.
        const mutual_impedance e = closed_form_mutual_impedance(d_m, (j - 1) * d_m, radius_m, k, cos_kd, sin_kd);
        if (!e.status.ok()) return e.status;
        z[static_cast<size_t>(packed_index(1, j, n))] = e.z;
    }
    // Equal segments on one straight wire: the matrix is Toeplitz.
    for (int i = 2; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            z[static_cast<size_t>(packed_index(i, j, n))] = z[static_cast<size_t>(packed_index(i - 1, j - 1, n))];
    // The loads go on after the copying; added earlier, the load of mode 1 would spread down the
    // whole diagonal.
    for (int i = 1; i <= n; ++i) {
        complex_d& diag = z[static_cast<size_t>(packed_index(i, i, n))];
        diag = complex_add(diag, loads_ohm[static_cast<size_t>(i)]);
    }
    if (!matrix_in_float_range(z, n)) return unsolvable("the loaded matrix is beyond the number range");
    return computed();
}

straight_dipole_result solve_straight_dipole(double length_m, double radius_m, int n, int gen, double k,
                                             const std::vector<complex_d>& loads_ohm, bool keep_matrix_lines,
                                             const std::vector<complex_d>& added) {
    straight_dipole_result out;
    if (!positive_finite(length_m)) return ended(out, refuse("length_m", "must be positive and finite"));
    if (n < 1 || n > max_straight_wire_modes) return ended(out, refuse("n", "must be from 1 to 31"));
    if (gen < 1 || gen > n) return ended(out, refuse("gen", "must be a mode from 1 to n"));
    // n modes need n + 1 segments, as each spans two and overlaps its neighbour: 1 m with n = 4
    // gives 0.2 m.
    const double d = length_m / (n + 1);
    std::vector<complex_d> z;
    out.status = straight_wire_matrix(d, radius_m, n, k, loads_ohm, z);
    if (!out.status.ok()) return out;
    if (!added.empty()) {
        if (added.size() != z.size()) return ended(out, refuse("added", "must be a packed matrix of order n"));
        for (size_t i = 1; i < z.size(); ++i)
            z[i] = complex_add(z[i], added[i]);
        // Checked again because the added terms can carry a matrix that was in range out of it.
        if (!matrix_in_float_range(z, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    }
    // Has to come before the solution, which replaces z by its factor.
    if (keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(z, n);

    std::vector<complex_d> v(static_cast<size_t>(n + 1));
    // One volt at gen and none elsewhere, so the solved current there is the input admittance and
    // its real part the power delivered.
    v[static_cast<size_t>(gen)] = {1, 0};
    out.status = solve_complex_symmetric(z, v, n);
    if (!out.status.ok()) return out;
    const complex_d ig = v[static_cast<size_t>(gen)];
    // No power delivered: neither gain nor efficiency exists.
    if (ig.re == 0) return ended(out, unsolvable("the generator delivers no power"));

    const complex_d zin = complex_div({1, 0}, ig);
    complex_d sum;
    double loss = 0;
    for (int i = 1; i <= n; ++i) {
        const complex_d c = v[static_cast<size_t>(i)];
        // Broadside to the wire all modes are equally far from the observer, so their currents add
        // without phase factors.
        sum = complex_add(sum, c);
        const double a = complex_abs(c);
        // A load of 10 ohms carrying 0.01 A takes 0.001 W; with 0.01 W delivered the efficiency is
        // 90 percent.
        loss += a * a * loads_ohm[static_cast<size_t>(i)].re;
    }
    // Called without checks, since filling the matrix has already refused a bad k or d and a zero
    // sin(kd).
    const double f = mode_pattern(k, d, konst::half_pi_5);
    const double field = 60 * f * complex_abs(sum);
    double g = field * field * konst::four_pi_kernel / (ig.re * konst::eta0_377_f);
    // The floor keeps the logarithm defined when g is zero or negative; it corresponds to about
    // -60 dB.
    if (g < 0.000001) g = 0.000001;
    const double gain_db = kernel_db(g);
    const double efficiency = (1 - loss / ig.re) * 100;
    // Tested before anything is stored, so a failed result carries no figures, only the matrix
    // lines if they were asked for.
    if (!all_in_float_range({zin.re, zin.im, gain_db, efficiency}))
        return ended(out, unsolvable("the results are beyond the number range"));
    out.input_impedance_ohm = zin;
    out.gain_db = gain_db;
    out.efficiency_percent = efficiency;
    out.currents = v;
    return out;
}

}  // namespace miran::wire
