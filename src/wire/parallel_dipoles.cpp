/*
 * Turns a row of parallel dipoles into modes, fills their packed impedance matrix and, from the
 * solved currents, finds the gain and front-to-back ratio. The geometry comes first, since matrix
 * and gains both read its list of modes and number matrix rows and currents by it. Solving for the
 * currents is the caller's step between the two. Matrix and gains both stop at the first status
 * that is not ok.
 */
#include "wire/parallel_dipoles.h"

#include <cmath>

#include "numeric/constants.h"
#include "numeric/format.h"
#include "wire/pws_kernel.h"
#include "wire/wire_status.h"

namespace miran::wire {

using numeric::progress_fn;
using numeric::report;
using numeric::round_half_even;
using numeric::unsolvable;

namespace konst = numeric::konst;

namespace {

size_t at(int i) { return static_cast<size_t>(i); }

}  // namespace

parallel_dipoles parallel_dipole_geometry(const std::vector<double>& x_m, const std::vector<double>& length_m,
                                          const std::vector<double>& radius_m, int modes_per_element) {
    parallel_dipoles a;
    // Entry 0 is unused: vectors of four entries describe three elements.
    a.elements = static_cast<int>(x_m.size()) - 1;
    a.modes_per_element = modes_per_element;
    a.x_m = x_m;
    a.radius_m = radius_m;
    a.d_m.assign(x_m.size(), 0);
    a.modes.assign(at(a.size() + 1), {});
    const int p = modes_per_element;
    for (int e = 1; e <= a.elements; ++e) {
        // An element 0.5 m long with p = 3 has segments of 0.125 m and terminals at 0.125, 0 and
        // -0.125 m.
        a.d_m[at(e)] = length_m[at(e)] / (p + 1);
        for (int t = 1; t <= p; ++t)
            a.modes[at((e - 1) * p + t)] = {length_m[at(e)] / 2 - t * a.d_m[at(e)], x_m[at(e)], a.d_m[at(e)], e};
    }
    return a;
}

packed_terms parallel_dipole_matrix(const parallel_dipoles& a, double k, self_term_rule rule,
                                    const progress_fn& progress, int top) {
    packed_terms out;
    const int n = a.size();
    out.z.assign(at(packed_size(n)), {});
    for (int g = 1; g <= n; ++g) {
        const wire_mode& test = a.modes[at(g)];
        const double dt = test.d_m;
        // The matrix is symmetric, so only pairs with h >= g are computed and stored.
        for (int h = g; h <= n; ++h) {
            const wire_mode& source = a.modes[at(h)];
            const double ds = source.d_m;
            const double dx = std::fabs(test.across_m - source.across_m);
            const double dz = std::fabs(test.along_m - source.along_m);
            // Written as a negation so that 0 / 0 from a zero segment also goes to the closed
            // form, which refuses it.
            const bool closed = rule == self_term_rule::same_element ? test.wire == source.wire : !(dx / ds >= 0.001);
            mutual_impedance e;
            if (!closed) {
                e = integrated_mutual_impedance(k, source.along_m, ds, test.along_m, dt, dx, std::cos(k * ds),
                                                std::sin(k * ds), std::cos(k * dt), std::sin(k * dt));
            } else {
                // A mode paired with itself is the ordinary self term; two different modes here
                // would give equal rows.
                if (h != g && std::fabs(ds - dt) <= 1e-6 * ds && dz < 0.001 * ds)
                    return ended(out, unsolvable("two modes lie on top of each other"));
                e = closed_form_mutual_impedance(ds, dz, a.radius_m[at(test.wire)], k, std::cos(k * ds),
                                                 std::sin(k * ds));
            }
            if (!e.status.ok()) return ended(out, as_unsolvable(e.status));
            out.z[at(packed_index(g, h, n))] = e.z;
        }
        // Progress counts rows, not pairs: with n = 4 the first row has four pairs and the last
        // one, yet each adds top / 4.
        report(progress, round_half_even(static_cast<double>(g) * top / n));
    }
    return out;
}

broadside_gains parallel_dipole_gains(const parallel_dipoles& a, const std::vector<complex_d>& currents, double k,
                                      double norm, double broadside_rad, double height_m) {
    broadside_gains out;
    if (height_m > 0) {
        out.elevation = elevation_cut(a.modes, currents, k, height_m, norm, broadside_rad);
        if (!out.elevation.status.ok()) return ended(out, out.elevation.status);
        // Needs the forward cut first: the backward gain is taken at its take-off angle, turned
        // from degrees to radians.
        const double back = gain_toward(a.modes, currents, k, height_m, norm, -broadside_rad,
                                        out.elevation.takeoff_deg * konst::two_pi_exact / 360);
        if (!(back > 0))
            return ended(out, unsolvable("an exact null behind the array: the front-to-back ratio has no value"));
        out.forward_gain_db = out.elevation.peak_gain_dbi;
        out.front_to_back_db = out.elevation.peak_gain_dbi - kernel_db(back);
        return out;
    }
    complex_d forward, backward;
    for (int g = 1; g <= a.size(); ++g) {
        const wire_mode& m = a.modes[at(g)];
        const pattern_factor f = pws_mode_pattern(k, m.d_m, broadside_rad);
        if (!f.status.ok()) return ended(out, as_unsolvable(f.status));
        // An element's place along x enters only as a phase, opposite for the two directions: a
        // quarter wavelength along, it turns the current by +90 degrees forwards and -90 degrees
        // backwards.
        const double phi = k * m.across_m;
        complex_d c = currents[at(g)];
        complex_scale(f.value, c);
        forward = complex_add(forward, complex_mul(c, {std::cos(phi), std::sin(phi)}));
        backward = complex_add(backward, complex_mul(c, {std::cos(phi), -std::sin(phi)}));
    }
    const double ff = 60 * complex_abs(forward);
    const double fb = 60 * complex_abs(backward);
    const double pf = ff * ff;
    const double pb = fb * fb;
    // 1 A (or 1 V) at the feed: G = 4 pi |r E|^2 / (377 norm).
    const double gain = pf * konst::four_pi_kernel / (norm * konst::eta0_377_f);
    // The negated tests also catch NaN, and a negative norm fails through the gain.
    if (!(pf > 0) || !(gain > 0)) return ended(out, unsolvable("nothing is radiated forwards"));
    if (!(pb > 0))
        return ended(out, unsolvable("an exact null behind the array: the front-to-back ratio has no value"));
    out.forward_gain_db = kernel_db(gain);
    // The norm and the constants cancel in this ratio.
    out.front_to_back_db = kernel_db(pf / pb);
    return out;
}

}  // namespace miran::wire
