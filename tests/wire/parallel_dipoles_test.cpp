// The parallel-dipole assembly the Yagi and the analysed LPDA share: which kernel form
// each pair takes under each self-term rule, and the far field along the array axis.
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/constants.h"
#include "wire/parallel_dipoles.h"
#include "wire/pws_kernel.h"
#include "wire/wire_solutions.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

const double k = wave_number_rad_per_m(1);

// Two one-mode dipoles, 15 and 14 cm, `dx_m` apart, of radius `a_m`.
parallel_dipoles pair(double dx_m, double a_m) {
    return parallel_dipole_geometry({0, 0, dx_m}, {0, 0.15, 0.14}, {0, a_m, a_m}, 1);
}

}  // namespace

TEST(ParallelDipoles, SelfTermRuleDecidesTheKernelForm) {
    // 1 um apart against a 7 cm segment: under a thousandth of it.
    const double dx = 1e-6, a = 1e-7;
    const parallel_dipoles p = pair(dx, a);
    const double ds = p.d_m[2], dt = p.d_m[1];
    const complex_d closed = closed_form_mutual_impedance(ds, 0, a, k, std::cos(k * ds), std::sin(k * ds)).z;
    const complex_d integrated = integrated_mutual_impedance(k, 0, ds, 0, dt, dx, std::cos(k * ds), std::sin(k * ds),
                                                             std::cos(k * dt), std::sin(k * dt))
                                     .z;
    ASSERT_GT(std::fabs(closed.im - integrated.im), 1) << "the two forms must differ for the test to tell them apart";
    struct row {
        self_term_rule rule;
        double spacing_m;
        complex_d z12;
    };
    const double far = 0.06;
    const complex_d far_z = integrated_mutual_impedance(k, 0, ds, 0, dt, far, std::cos(k * ds), std::sin(k * ds),
                                                        std::cos(k * dt), std::sin(k * dt))
                                .z;
    const row rows[] = {
        {self_term_rule::within_thousandth_segment, dx, closed},
        {self_term_rule::same_element, dx, integrated},
        {self_term_rule::within_thousandth_segment, far, far_z},
        {self_term_rule::same_element, far, far_z},
    };
    for (const row& r : rows) {
        const packed_terms z = parallel_dipole_matrix(pair(r.spacing_m, a), k, r.rule, nullptr, 10);
        ASSERT_TRUE(z.status.ok());
        EXPECT_DOUBLE_EQ(z.z[static_cast<size_t>(packed_index(1, 2, 2))].re, r.z12.re) << r.spacing_m;
        EXPECT_DOUBLE_EQ(z.z[static_cast<size_t>(packed_index(1, 2, 2))].im, r.z12.im) << r.spacing_m;
    }
    // Equal elements that close share every mode: singular, said so before solving.
    const parallel_dipoles same = parallel_dipole_geometry({0, 0, dx}, {0, 0.15, 0.15}, {0, a, a}, 1);
    EXPECT_EQ(parallel_dipole_matrix(same, k, self_term_rule::within_thousandth_segment, nullptr, 10).status.kind,
              outcome::unsolvable);
}

TEST(ParallelDipoles, TheYagiTakesCloseElementsAsOneWire) {
    // A fed element a micron from the reflector: the Yagi's fill gives the pair the closed
    // form with the wire radius, whatever the micron, so its input impedance does not see it.
    yagi_input y;
    y.freq_ghz = 1;
    y.radius_cm = 1e-5f;
    y.directors = 0;
    y.modes = 1;
    y.lengths_cm = {0, 15.5f, 14.5f};
    y.spacings_cm = {0, 1e-4f};
    const yagi_result near = solve_yagi_array(y, nullptr);
    y.spacings_cm[1] = 3e-4f;
    const yagi_result nearer = solve_yagi_array(y, nullptr);
    ASSERT_TRUE(near.status.ok()) << near.status.reason;
    ASSERT_TRUE(nearer.status.ok());
    EXPECT_EQ(near.input_ohm.re, nearer.input_ohm.re);
    EXPECT_EQ(near.input_ohm.im, nearer.input_ohm.im);
}

TEST(ParallelDipoles, ForwardIsTowardsIncreasingX) {
    // Two elements a quarter wavelength apart: the far fields forwards and backwards are
    // I1 + I2 e^(j k x2) and I1 + I2 e^(-j k x2), times one element's pattern.
    const double quarter = konst::two_pi_exact / 4 / k;
    const parallel_dipoles p = parallel_dipole_geometry({0, 0, quarter}, {0, 0.15, 0.15}, {0, 1e-3, 1e-3}, 1);
    const double half_pi = konst::two_pi_exact / 4;
    const double f = pws_mode_pattern(k, p.d_m[1], half_pi).value;
    struct row {
        complex_d i2;
        double forward, backward;  // |sum|
    };
    const row rows[] = {{{0, -0.5}, 1.5, 0.5}, {{0, 0.5}, 0.5, 1.5}, {{1, 0}, std::sqrt(2), std::sqrt(2)}};
    for (const row& r : rows) {
        const broadside_gains g = parallel_dipole_gains(p, {{}, {1, 0}, r.i2}, k, 1, half_pi, 0);
        ASSERT_TRUE(g.status.ok());
        const double gain = std::pow(60 * f * r.forward, 2) * 4 * konst::pi_exact / 377;
        // Within the kernel's own logarithm's error.
        EXPECT_NEAR(g.forward_gain_db, 10 * std::log10(gain), 1e-3) << r.i2.im;
        EXPECT_NEAR(g.front_to_back_db, 20 * std::log10(r.forward / r.backward), 1e-3) << r.i2.im;
    }
}
