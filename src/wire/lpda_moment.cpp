/*
 * Finds the input impedance, gain, front-to-back ratio and efficiency of a designed dipole array
 * together with its feeder. solve_lpda first has lpda_analysis_status check the input, then builds
 * the geometry and the modes' impedance matrix, adds ground and loss terms if asked, and borders
 * the matrix with one row and column per feeder node. solve_dense solves this single system for 1
 * A into the last node; its solution holds the mode currents first and the negated node voltages
 * after them. The gains, the efficiency and the radiator all rest on those currents and on the
 * input resistance, which must be positive.
 */
#include "wire/lpda_moment.h"

#include <cmath>
#include <complex>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/reflection.h"
#include "wire/parallel_dipoles.h"
#include "wire/pws_kernel.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::engine_status;
using numeric::outcome;
using numeric::progress_fn;
using numeric::reflection_coefficient;
using numeric::refuse;
using numeric::round_half_even;
using numeric::unsolvable;
using numeric::vswr;

namespace konst = numeric::konst;

namespace {

using cplx = std::complex<double>;

// The analysed LPDA's forward and backward fields at broadside to double precision;
// only modes of one dipole share the self term.
constexpr parallel_dipole_rules lpda_rules{konst::two_pi_exact / 4, self_term_rule::same_element};

// Indices here are int and mostly count from 1; this keeps the conversions to size_t short.
size_t at(int i) { return static_cast<size_t>(i); }

cplx to_std(complex_d z) { return {z.re, z.im}; }

// Gaussian elimination with partial pivoting on a dense row-major matrix of order n
// (indexed from 0); b becomes the solution. The system of modes and feeder nodes is
// symmetric but indefinite, so the kernel's unpivoted square-root factorisation
// (which needs pivots in the right half-plane) does not apply.
bool solve_dense(std::vector<cplx>& a, std::vector<cplx>& b, size_t n) {
    // Both a and b are overwritten. Entries below the diagonal are left stale after elimination,
    // which is harmless because back substitution reads only the upper triangle.
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c])) pivot = r;
        // The negated test stops on a zero column and also on a NaN pivot.
        if (!(std::abs(a[pivot * n + c]) > 0)) return false;
        if (pivot != c) {
            // Columns left of c are finished and not read again, so the swap starts at c.
            for (size_t k = c; k < n; ++k)
                std::swap(a[c * n + k], a[pivot * n + k]);
            std::swap(b[c], b[pivot]);
        }
        const cplx inv = 1.0 / a[c * n + c];
        for (size_t r = c + 1; r < n; ++r) {
            const cplx f = a[r * n + c] * inv;
            if (f == 0.0) continue;
            for (size_t k = c + 1; k < n; ++k)
                a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    // Testing before the decrement lets the unsigned index reach 0 and stop there.
    for (size_t c = n; c-- > 0;) {
        cplx s = b[c];
        for (size_t k = c + 1; k < n; ++k)
            s -= a[c * n + k] * b[k];
        b[c] = s / a[c * n + c];
    }
    // Overflow in the elimination shows up here as infinity or NaN and is reported as a failed
    // solve.
    for (const cplx& x : b)
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag())) return false;
    return true;
}

}  // namespace

engine_status lpda_analysis_status(const lpda_analysis_input& in) {
    if (auto s = positive_status("freq_ghz", in.freq_ghz, wave_number_rad_per_m(in.freq_ghz)); !s.ok()) return s;
    if (!(in.feeder_ohm > 0) || !std::isfinite(in.feeder_ohm))
        return refuse("feeder_ohm", "must be positive and finite: without the feeder only the shortest dipole is "
                                    "driven, which is no log-periodic array");
    if (!whole_in(in.modes, 1, max_straight_wire_modes) || in.modes % 2 == 0)
        return refuse("modes", "must be an odd whole number from 1 to 31 (the feeder joins each dipole's centre mode)");
    // Beyond needing a feeder, this guarantees that dipoles[0], read below and in solve_lpda,
    // exists.
    if (in.dipoles.size() < 2)
        return refuse("upper_freq_ghz", "the design has one dipole: there is no feeder to analyse");
    // The product is formed in double, so it cannot overflow an int. With 7 modes, 85 dipoles make
    // 595 and pass, while 86 make 602 and are refused.
    if (in.modes * static_cast<double>(in.dipoles.size()) > max_lpda_modes)
        return refuse("modes", "at most " + std::to_string(max_lpda_modes) + " over all " +
                                   std::to_string(in.dipoles.size()) + " dipoles");
    for (size_t i = 0; i < in.dipoles.size(); ++i) {
        const lpda_dipole& d = in.dipoles[i];
        // The first dipole's spacing is not checked, since nothing stands before it and solve_lpda
        // places it at x = 0.
        if (!positive_finite(d.length_cm) || !positive_finite(d.radius_cm) || (i > 0 && !positive_finite(d.spacing_cm)))
            return refuse("radius_cm", "the design's dipole " + std::to_string(i + 1) + " has no usable size");
        if (auto s = mode_sine_status(in.freq_ghz, d.length_cm, in.modes); !s.ok()) return s;
        // Radii of 0.5 and 0.47 cm need a spacing above 0.97 cm; equality already counts as
        // touching.
        if (i > 0 && d.radius_cm + in.dipoles[i - 1].radius_cm >= d.spacing_cm)
            return refuse("radius_cm", "too large: dipoles " + std::to_string(i) + " and " + std::to_string(i + 1) +
                                           " touch (their radii reach across the spacing)");
    }
    return wire_environment_status(in.env, in.dipoles[0].radius_cm);
}

lpda_analysis_result solve_lpda(const lpda_analysis_input& in, const progress_fn& progress) {
    lpda_analysis_result out;
    // The check must come first: the lines below rely on a non-empty list and on a system of
    // limited order.
    if (out.status = lpda_analysis_status(in); !out.status.ok()) return out;
    ground_warning(out.warnings, in.env, in.dipoles[0].radius_cm, "radius_cm");
    const int elements = static_cast<int>(in.dipoles.size());
    const int p = in.modes;
    const int n = elements * p;
    const double k = wave_number_rad_per_m(in.freq_ghz);

    // Element e (1..elements): position, length, radius.
    std::vector<double> x_m(at(elements + 1)), length_m(at(elements + 1)), radius_m(at(elements + 1));
    // Positions are running sums of the spacings, converted from cm to m; element 0 of each vector
    // stays unused.
    for (int e = 1; e <= elements; ++e) {
        const lpda_dipole& d = in.dipoles[at(e - 1)];
        x_m[at(e)] = e == 1 ? 0.0 : x_m[at(e - 1)] + d.spacing_cm / 100.0;
        length_m[at(e)] = d.length_cm / 100.0;
        radius_m[at(e)] = d.radius_cm / 100.0;
    }
    const parallel_dipoles array = parallel_dipole_geometry(x_m, length_m, radius_m, p);

    // The system of order n + elements: [Z  E; E^T  -Y] [I; -V] = [0; J], Z the modes'
    // impedance matrix, E joining each feeder node to its dipole's centre mode, Y the
    // feeder's nodal admittance matrix, V the node voltages and J the source current.
    packed_terms fill = parallel_dipole_matrix(array, k, lpda_rules.self_term, progress, 9);
    if (!fill.status.ok()) return ended(out, fill.status);
    std::vector<complex_d>& packed = fill.z;
    environment_terms terms;
    if (in.env.ground || in.env.lossy()) {
        terms = wire_environment_terms(in.env, array.modes, radius_m, in.freq_ghz, k);
        if (!terms.status.ok()) return ended(out, terms.status);
        add_terms(packed, terms.all);
    }
    // Tested after the environment terms are added, so that the range check covers the matrix that
    // is solved.
    if (!matrix_in_float_range(packed, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    if (in.keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(packed, n);
    const size_t order = at(n + elements);
    std::vector<cplx> a(order * order);
    // Maps indices counted from 1 onto the row-major array; modes take 1 to n and feeder nodes n +
    // 1 to n + elements.
    auto m = [&](int i, int j) -> cplx& { return a[at(i - 1) * order + at(j - 1)]; };
    // The packed form stores each symmetric pair once, but solve_dense needs both halves.
    for (int g = 1; g <= n; ++g)
        for (int h = g; h <= n; ++h)
            m(g, h) = m(h, g) = to_std(packed[at(packed_index(g, h, n))]);

    const int centre = centre_mode(p, centre_rounding::half_even);
    // The ones tie the centre mode's current to its node: its gap voltage is the node voltage, and
    // its current leaves that node. With 7 modes the centre is mode 4, so element 2 joins through
    // mode 11.
    for (int e = 1; e <= elements; ++e) {
        const int node = n + e;
        const int mode = (e - 1) * p + centre;
        m(mode, node) = m(node, mode) = 1.0;
    }
    // Section e joins nodes e and e + 1 over the spacing between them, crossed:
    // Y11 = Y22 = -j cot(k l) / Z0, Y12 = Y21 = -j / (Z0 sin(k l)) (the uncrossed line's sign reversed).
    const double z0 = in.feeder_ohm;
    // An inner node collects the self terms of two sections, an end node of one. The subtraction
    // is there because the block holds -Y. For a quarter-wave section of 100 ohm, self is 0 and
    // mutual is -j 0.01 S.
    for (int e = 1; e < elements; ++e) {
        const double kl = k * in.dipoles[at(e)].spacing_cm / 100.0;
        // At a multiple of half a wavelength the sine vanishes and both admittances would be
        // divided by zero.
        const double s = std::sin(kl);
        if (std::fabs(s) < 1e-12)
            return ended(out, unsolvable("a feeder section is a whole number of half wavelengths long"));
        const cplx self = cplx(0, -std::cos(kl) / (s * z0));
        const cplx mutual = cplx(0, -1 / (s * z0));
        m(n + e, n + e) -= self;
        m(n + e + 1, n + e + 1) -= self;
        m(n + e, n + e + 1) -= mutual;
        m(n + e + 1, n + e) -= mutual;
    }
    std::vector<cplx> b(order);
    b[order - 1] = 1.0;  // 1 A into the node of the shortest dipole
    if (!solve_dense(a, b, order))
        return ended(out, unsolvable("the system of the dipoles and the feeder is singular"));
    // The unknowns are negated voltages, so the sign is turned back; with 1 A fed in, the voltage
    // is the impedance.
    const cplx zin = -b[order - 1];
    // Also rejects NaN, and protects the divisions by this resistance that follow.
    if (!(zin.real() > 0)) return ended(out, unsolvable("the source delivers no power"));
    std::vector<complex_d> currents(at(n + 1));
    for (int g = 1; g <= n; ++g)
        currents[at(g)] = {b[at(g - 1)].real(), b[at(g - 1)].imag()};
    // Without losses the efficiency keeps its default of 100. With them, a dissipated share of 5
    // out of a resistance of 50 ohm gives 90 percent.
    if (in.env.lossy()) out.efficiency_percent = (1 - dissipated(terms.metal, currents) / zin.real()) * 100;
    const double height_m = in.env.ground ? in.env.height_cm / 100.0 : 0.0;
    broadside_gains gains = parallel_dipole_gains(array, currents, k, zin.real(), lpda_rules.broadside_rad, height_m);
    if (!gains.status.ok()) return ended(out, gains.status);
    const double ratio = vswr(reflection_coefficient(zin, z0));
    // The impedance, VSWR and gains are stored only after this check, so a refused result does not
    // carry them.
    if (!all_in_float_range(
            {zin.real(), zin.imag(), gains.forward_gain_db, gains.front_to_back_db, ratio, out.efficiency_percent}))
        return ended(out, unsolvable("the results are beyond the number range"));
    out.input_ohm = {zin.real(), zin.imag()};
    out.vswr = ratio;
    out.forward_gain_db = gains.forward_gain_db;
    out.front_to_back_db = gains.front_to_back_db;
    out.elevation = std::move(gains.elevation);
    out.radiator = {array.modes, currents, k, in.env.ground, height_m, zin.real()};
    if (progress) progress(10);
    return out;
}

}  // namespace miran::wire
