#include "wire/lpda_moment.h"

#include <cmath>
#include <complex>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "numeric/reflection.h"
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

// Along the array axis, in the plane normal to the dipoles.
constexpr double broadside_rad = 1.5707963267948966;

size_t at(int i) { return static_cast<size_t>(i); }

cplx to_std(complex_d z) { return {z.re, z.im}; }

engine_status as_unsolvable(const engine_status& s) {
    if (s.kind == outcome::refused)
        return unsolvable("a derived quantity is out of range: " + s.input + " " + s.reason);
    return s;
}

// Gaussian elimination with partial pivoting on a dense row-major matrix of order n
// (indexed from 0); b becomes the solution. The system of modes and feeder nodes is
// symmetric but indefinite, so the kernel's unpivoted square-root factorisation
// (which needs pivots in the right half-plane) does not apply.
bool solve_dense(std::vector<cplx>& a, std::vector<cplx>& b, size_t n) {
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c])) pivot = r;
        if (!(std::abs(a[pivot * n + c]) > 0)) return false;
        if (pivot != c) {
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
    for (size_t c = n; c-- > 0;) {
        cplx s = b[c];
        for (size_t k = c + 1; k < n; ++k)
            s -= a[c * n + k] * b[k];
        b[c] = s / a[c * n + c];
    }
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
    if (!whole_in(in.modes, 1, max_straight_wire_modes) || static_cast<int>(in.modes) % 2 == 0)
        return refuse("modes", "must be an odd whole number from 1 to 31 (the feeder joins each dipole's centre mode)");
    if (in.dipoles.size() < 2)
        return refuse("upper_freq_ghz", "the design has one dipole: there is no feeder to analyse");
    if (in.modes * static_cast<double>(in.dipoles.size()) > max_lpda_modes)
        return refuse("modes", "at most " + std::to_string(max_lpda_modes) + " over all " +
                                   std::to_string(in.dipoles.size()) + " dipoles");
    for (size_t i = 0; i < in.dipoles.size(); ++i) {
        const lpda_dipole& d = in.dipoles[i];
        if (!positive_finite(d.length_cm) || !positive_finite(d.radius_cm) || (i > 0 && !positive_finite(d.spacing_cm)))
            return refuse("radius_cm", "the design's dipole " + std::to_string(i + 1) + " has no usable size");
        if (i > 0 && d.radius_cm + in.dipoles[i - 1].radius_cm >= d.spacing_cm)
            return refuse("radius_cm", "too large: dipoles " + std::to_string(i) + " and " + std::to_string(i + 1) +
                                           " touch (their radii reach across the spacing)");
    }
    return wire_environment_status(in.env, in.dipoles[0].radius_cm);
}

lpda_analysis_result solve_lpda(const lpda_analysis_input& in, const progress_fn& progress) {
    lpda_analysis_result out;
    if (out.status = lpda_analysis_status(in); !out.status.ok()) return out;
    ground_warning(out.warnings, in.env, in.dipoles[0].radius_cm, "radius_cm");
    const int elements = static_cast<int>(in.dipoles.size());
    const int p = static_cast<int>(in.modes);
    const int n = elements * p;
    const double k = wave_number_rad_per_m(in.freq_ghz);

    // Element e (1..elements): position, segment, radius; mode g on element (g - 1) / p + 1.
    std::vector<double> x_m(at(elements + 1)), d_m(at(elements + 1)), a_m(at(elements + 1));
    for (int e = 1; e <= elements; ++e) {
        const lpda_dipole& d = in.dipoles[at(e - 1)];
        x_m[at(e)] = e == 1 ? 0.0 : x_m[at(e - 1)] + d.spacing_cm / 100.0;
        d_m[at(e)] = d.length_cm / 100.0 / (p + 1);
        a_m[at(e)] = d.radius_cm / 100.0;
    }
    std::vector<int> element_of(at(n + 1));
    std::vector<double> z_m(at(n + 1));
    for (int e = 1; e <= elements; ++e)
        for (int t = 1; t <= p; ++t) {
            const int g = (e - 1) * p + t;
            element_of[at(g)] = e;
            z_m[at(g)] = in.dipoles[at(e - 1)].length_cm / 200.0 - t * d_m[at(e)];
        }

    // The system of order n + elements: [Z  E; E^T  -Y] [I; -V] = [0; J], Z the modes'
    // impedance matrix, E joining each feeder node to its dipole's centre mode, Y the
    // feeder's nodal admittance matrix, V the node voltages and J the source current.
    const size_t order = at(n + elements);
    std::vector<cplx> a(order * order);
    auto m = [&](int i, int j) -> cplx& { return a[at(i - 1) * order + at(j - 1)]; };
    std::vector<complex_d> packed(at(packed_size(n)));
    for (int g = 1; g <= n; ++g) {
        const int eg = element_of[at(g)];
        const double dt = d_m[at(eg)];
        for (int h = g; h <= n; ++h) {
            const int eh = element_of[at(h)];
            const double ds = d_m[at(eh)];
            mutual_impedance z;
            if (eg != eh)
                z = integrated_mutual_impedance(k, z_m[at(h)], ds, z_m[at(g)], dt, std::fabs(x_m[at(eg)] - x_m[at(eh)]),
                                                std::cos(k * ds), std::sin(k * ds), std::cos(k * dt), std::sin(k * dt));
            else
                z = closed_form_mutual_impedance(ds, std::fabs(z_m[at(g)] - z_m[at(h)]), a_m[at(eg)], k,
                                                 std::cos(k * ds), std::sin(k * ds));
            if (!z.status.ok()) return ended(out, as_unsolvable(z.status));
            packed[at(packed_index(g, h, n))] = z.z;
            m(g, h) = m(h, g) = to_std(z.z);
        }
        if (progress) progress(round_half_even(static_cast<double>(g) * 9 / n));
    }
    std::vector<wire_mode> modes;
    std::vector<complex_d> metal;
    if (in.env.ground || in.env.lossy()) {
        modes.assign(at(n + 1), {});
        for (int g = 1; g <= n; ++g) {
            const int e = element_of[at(g)];
            modes[at(g)] = {z_m[at(g)], x_m[at(e)], d_m[at(e)], e};
        }
        std::vector<complex_d> all(packed.size());
        if (in.env.ground) {
            const packed_terms g = ground_image_terms(modes, in.env.height_cm / 100.0, k);
            if (!g.status.ok()) return ended(out, as_unsolvable(g.status));
            add_terms(all, g.z);
        }
        if (in.env.lossy()) {
            std::vector<complex_d> per_m(a_m.size());
            for (size_t e = 1; e < a_m.size(); ++e)
                per_m[e] = round_wire_impedance_ohm_per_m(a_m[e], in.freq_ghz, in.env.conductivity_s_per_m);
            const packed_terms c = conductor_terms(modes, per_m, k);
            if (!c.status.ok()) return ended(out, as_unsolvable(c.status));
            metal = c.z;
            add_terms(all, c.z);
        }
        add_terms(packed, all);
        for (int g = 1; g <= n; ++g)
            for (int h = g; h <= n; ++h)
                m(g, h) = m(h, g) = to_std(packed[at(packed_index(g, h, n))]);
    }
    if (!matrix_in_float_range(packed, n)) return ended(out, unsolvable("the matrix is beyond the number range"));
    if (in.keep_matrix_lines) out.matrix_lines = impedance_matrix_lines(packed, n);

    const int centre = (p + 1) / 2;
    for (int e = 1; e <= elements; ++e) {
        const int node = n + e;
        const int mode = (e - 1) * p + centre;
        m(mode, node) = m(node, mode) = 1.0;
    }
    // Section e joins nodes e and e + 1 over the spacing between them, crossed:
    // Y11 = Y22 = -j cot(k l) / Z0, Y12 = Y21 = -j / (Z0 sin(k l)) (the uncrossed line's sign reversed).
    const double z0 = in.feeder_ohm;
    for (int e = 1; e < elements; ++e) {
        const double kl = k * in.dipoles[at(e)].spacing_cm / 100.0;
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
    const cplx zin = -b[order - 1];
    if (!(zin.real() > 0)) return ended(out, unsolvable("the source delivers no power"));
    std::vector<complex_d> currents(at(n + 1));
    for (int g = 1; g <= n; ++g)
        currents[at(g)] = {b[at(g - 1)].real(), b[at(g - 1)].imag()};
    if (in.env.lossy()) out.efficiency_percent = (1 - dissipated(metal, currents) / zin.real()) * 100;
    if (in.env.ground) {
        out.elevation = elevation_cut(modes, currents, k, in.env.height_cm / 100.0, zin.real(), broadside_rad);
        if (!out.elevation.status.ok()) return ended(out, out.elevation.status);
        const double back = gain_toward(modes, currents, k, in.env.height_cm / 100.0, zin.real(), -broadside_rad,
                                        out.elevation.takeoff_deg * broadside_rad / 90);
        if (!(back > 0))
            return ended(out, unsolvable("an exact null behind the array: the front-to-back ratio has no value"));
        const double fb_db = out.elevation.peak_gain_dbi - kernel_db(back);
        const double ratio = vswr(reflection_coefficient(zin, z0));
        if (!all_in_float_range({zin.real(), zin.imag(), fb_db, ratio, out.efficiency_percent}))
            return ended(out, unsolvable("the results are beyond the number range"));
        out.input_ohm = {zin.real(), zin.imag()};
        out.vswr = ratio;
        out.forward_gain_db = out.elevation.peak_gain_dbi;
        out.front_to_back_db = fb_db;
        if (progress) progress(10);
        return out;
    }

    complex_d forward, backward;
    for (int g = 1; g <= n; ++g) {
        const int e = element_of[at(g)];
        const pattern_factor f = pws_mode_pattern(k, d_m[at(e)], broadside_rad);
        if (!f.status.ok()) return ended(out, as_unsolvable(f.status));
        const double phi = k * x_m[at(e)];
        complex_d c = {b[at(g - 1)].real(), b[at(g - 1)].imag()};
        complex_scale(f.value, c);
        forward = complex_add(forward, complex_mul(c, {std::cos(phi), std::sin(phi)}));
        backward = complex_add(backward, complex_mul(c, {std::cos(phi), -std::sin(phi)}));
    }
    const double pf = std::pow(60 * complex_abs(forward), 2);
    const double pb = std::pow(60 * complex_abs(backward), 2);
    // 1 A in: the power delivered is Re(Zin) / 2, so G = 4 pi |r E|^2 / (377 Re(Zin)).
    const double gain = pf * konst::four_pi_kernel / (zin.real() * konst::eta0_377_f);
    if (!(pf > 0) || !(gain > 0)) return ended(out, unsolvable("nothing is radiated forwards"));
    if (!(pb > 0))
        return ended(out, unsolvable("an exact null behind the array: the front-to-back ratio has no value"));
    const double gain_db = kernel_db(gain);
    const double fb_db = kernel_db(pf / pb);
    const double ratio = vswr(reflection_coefficient(zin, z0));
    if (!all_in_float_range({zin.real(), zin.imag(), gain_db, fb_db, ratio}))
        return ended(out, unsolvable("the results are beyond the number range"));
    out.input_ohm = {zin.real(), zin.imag()};
    out.vswr = ratio;
    out.forward_gain_db = gain_db;
    out.front_to_back_db = fb_db;
    if (progress) progress(10);
    return out;
}

}  // namespace miran::wire
