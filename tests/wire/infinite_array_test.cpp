// Infinite printed dipole array: transforms, the slab Green's function and
// the worked scan example.
#include <gtest/gtest.h>

#include <cmath>

#include "wire/infinite_array.h"

using namespace miran::numeric;
using namespace miran::wire;

namespace {

infinite_array_inputs example() {
    infinite_array_inputs in;
    in.e_spacing_cm = 15;
    in.h_spacing_cm = 15;
    in.length_cm = 12;
    in.width_cm = 0.1f;
    in.thickness_cm = 2;
    in.er = 2.55f;
    in.freq_ghz = 1;
    in.phi_deg = 0;
    in.step_deg = 30;
    return in;
}

TEST(InfiniteArray, WorkedScanExample) {
    struct row {
        float theta_deg, re, im;
    };
    const row cases[] = {{0, 20.8f, 101.9f}, {30, 17.3f, 101.1f}, {60, 12.8f, 110.6f}};
    for (const row& c : cases) {
        const scan_impedance z = infinite_array_at(example(), c.theta_deg);
        ASSERT_TRUE(z.status.ok());
        EXPECT_FALSE(z.blind);
        EXPECT_NEAR(z.z.re, c.re, 0.05f) << "theta " << c.theta_deg;
        EXPECT_NEAR(z.z.im, c.im, 0.05f) << "theta " << c.theta_deg;
    }
}

TEST(InfiniteArray, BroadsideDoesNotDependOnAzimuth) {
    infinite_array_inputs in = example();
    const scan_impedance z0 = infinite_array_at(in, 0);
    in.phi_deg = 45;
    const scan_impedance z45 = infinite_array_at(in, 0);
    EXPECT_EQ(z0.z.re, z45.z.re);
    EXPECT_EQ(z0.z.im, z45.z.im);
}

TEST(InfiniteArray, TransformLimits) {
    const float h = 0.06f, ke = 30.0f;
    // Near kx = ke the quotient tends to h; the branch switch must not jump.
    EXPECT_EQ(pws_transform(h, ke, ke), h);
    const float just_outside = std::sqrt(ke * ke + 0.0002f / (h * h));
    EXPECT_NEAR(pws_transform(h, just_outside, ke) / h, 1.0f, 0.15f);
    // At kx = 0: 2 (1 - cos t) / (ke sin t) = 2 tan(t / 2) / ke.
    EXPECT_NEAR(pws_transform(h, 0, ke), 2 * std::tan(ke * h / 2) / ke, 1e-5f);
    EXPECT_EQ(strip_transform(0.001f, 1.0f), 1.0f);
    EXPECT_NEAR(strip_transform(0.02f, 100.0f), std::sin(1.0f), 1e-6f);
}

TEST(InfiniteArray, SlabGreenBranches) {
    const float k0 = free_space_k(1), k0_sq = k0 * k0, er = 2.55f, d = 0.02f;
    // Far outside the substrate circle every branch is real.
    const slab_green evanescent = grounded_slab_green(k0, k0_sq, er, d, 3 * k0, 0);
    EXPECT_EQ(evanescent.g.im, 0.0f);
    // A thick slab goes to the asymptote, which a slab just thinner than the switch must approach.
    const float kx = 10 * k0;
    const float g2 = std::sqrt(kx * kx - er * k0_sq), g1 = std::sqrt(kx * kx - k0_sq);
    const slab_green thick = grounded_slab_green(k0, k0_sq, er, 9.5f / g2, kx, 0);
    EXPECT_FLOAT_EQ(thick.g.re, k0_sq / (g1 + g2) - kx * kx / (er * g1 + g2));
    const slab_green thinner = grounded_slab_green(k0, k0_sq, er, 8.9f / g2, kx, 0);
    EXPECT_NEAR(thinner.g.re / thick.g.re, 1.0f, 1e-3f);
    // Inside the light cone the air-side wave number is real and the result complex.
    const slab_green visible = grounded_slab_green(k0, k0_sq, er, d, 0.5f * k0, 0);
    EXPECT_FALSE(visible.pole);
    EXPECT_NE(visible.g.re, 0.0f);
}

TEST(InfiniteArray, PoleMarksTheAngleBlind) {
    // er = 1 and kx = k0 exactly: k1 = k2 = 0, so Te = 0.
    const float k0 = free_space_k(1);
    EXPECT_TRUE(grounded_slab_green(k0, k0 * k0, 1.0f, 0.02f, k0, 0).pole);
    // The same harmonic in the full sum: broadside scan of a spacing of one wavelength in air.
    infinite_array_inputs in = example();
    in.er = 1;
    in.e_spacing_cm = 30;
    const scan_impedance z = infinite_array_at(in, 0);
    EXPECT_TRUE(z.blind);
    EXPECT_EQ(z.status.kind, outcome::unsolvable);
    EXPECT_EQ(z.z.re, 0.0f);
}

TEST(InfiniteArray, InputChecksAndScanCount) {
    struct row {
        float step_deg;
        int rows;
    };
    for (const row c : {row{10, 10}, row{7, 13}, row{30, 4}, row{90, 2}, row{91, 1}, row{500, 1}})
        EXPECT_EQ(scan_angle_count(c.step_deg), c.rows) << "step " << c.step_deg;
    EXPECT_TRUE(infinite_array_status(example()).ok());
    infinite_array_inputs any_azimuth = example();
    any_azimuth.phi_deg = -30;
    EXPECT_TRUE(infinite_array_status(any_azimuth).ok());
}

TEST(InfiniteArray, RefusesWhatTheHarmonicSumCannotHold) {
    const float inf = HUGE_VALF, nan = NAN;
    struct row {
        float infinite_array_inputs::*field;
        float value;
        const char* input;
    };
    using in_t = infinite_array_inputs;
    const row cases[] = {
        {&in_t::e_spacing_cm, 0, "e_spacing_cm"},
        {&in_t::h_spacing_cm, -1, "h_spacing_cm"},
        {&in_t::length_cm, nan, "length_cm"},
        {&in_t::width_cm, 0, "width_cm"},
        {&in_t::thickness_cm, inf, "thickness_cm"},
        {&in_t::er, 0.99f, "eps_r"},
        {&in_t::er, inf, "eps_r"},
        {&in_t::freq_ghz, 0, "freq_ghz"},
        {&in_t::phi_deg, nan, "phi_deg"},
        {&in_t::step_deg, 0, "step_deg"},
        {&in_t::step_deg, 0.01f, "step_deg"},  // nine thousand angles
        {&in_t::step_deg, 1e-30f, "step_deg"},
        // In metres the value underflows, or a harmonic or the scale leaves the float range.
        {&in_t::e_spacing_cm, 1e-20f, "e_spacing_cm"},
        {&in_t::h_spacing_cm, 1e-20f, "h_spacing_cm"},
        {&in_t::width_cm, 1e-44f, "width_cm"},
        {&in_t::thickness_cm, 1e-44f, "thickness_cm"},
        {&in_t::freq_ghz, 1e30f, "freq_ghz"},
        {&in_t::freq_ghz, 1e-40f, "freq_ghz"},
    };
    for (const row& c : cases) {
        infinite_array_inputs in = example();
        in.*c.field = c.value;
        const engine_status s = infinite_array_status(in);
        EXPECT_EQ(s.kind, outcome::refused) << c.input << " = " << c.value;
        EXPECT_EQ(s.input, c.input) << c.input << " = " << c.value;
        EXPECT_EQ(infinite_array_at(in, 0).status.input, c.input);
    }
    EXPECT_EQ(infinite_array_at(example(), nan).status.input, "theta_deg");
    // Within the domain, but the slab denominators overflow single precision: no number comes back.
    infinite_array_inputs dense = example();
    dense.er = 1e30f;
    const scan_impedance z = infinite_array_at(dense, 30);
    EXPECT_EQ(z.status.kind, outcome::unsolvable);
    EXPECT_FALSE(z.blind);
}

TEST(InfiniteArray, ProgressRunsFromStartToErase) {
    std::vector<int> steps;
    infinite_array_at(example(), 0, [&](int s) { steps.push_back(s); });
    ASSERT_EQ(steps.size(), 123u);
    EXPECT_EQ(steps.front(), -1);
    EXPECT_EQ(steps[121], 10);
    EXPECT_EQ(steps.back(), 11);
    for (size_t i = 2; i < 122; ++i)
        EXPECT_GE(steps[i], steps[i - 1]);
}

}  // namespace

namespace {

// Every harmonic pair summed in order, from the building blocks: the plain
// path the engine's even-in-n shortcut at phi = 0 must agree with.
complex_f full_harmonic_sum(const infinite_array_inputs& in, float theta_deg) {
    const float k0 = free_space_k(in.freq_ghz), k0_sq = k0 * k0;
    const float h = in.length_cm / 100.0f / 2.0f, w = in.width_cm / 100.0f, d = in.thickness_cm / 100.0f;
    const float a = in.e_spacing_cm / 100.0f, b = in.h_spacing_cm / 100.0f;
    const float ke = k0 * std::sqrt((in.er + 1.0f) / 2.0f);
    const float kx0 = std::sin(theta_deg * 0.0174533f) * k0;
    complex_f z;
    for (int m = -60; m <= 60; ++m)
        for (int n = -60; n <= 60; ++n) {
            const float kx = static_cast<float>(m * 6.2831853 / a + kx0);
            const float ky = static_cast<float>(n * 6.2831853 / b);
            const float f = pws_transform(h, kx, ke), fy = strip_transform(w, ky);
            complex_f t = grounded_slab_green(k0, k0_sq, in.er, d, kx, ky).g;
            complex_scale(f * f * fy * fy, t);
            z = complex_add(z, t);
        }
    complex_times_j(z);
    complex_scale(static_cast<float>(377.0 / (a * b * k0)), z);
    return z;
}

}  // namespace

TEST(InfiniteArray, EvenSumAtZeroAzimuthAgreesWithTheFullSum) {
    // Pairs of harmonics +-n are evaluated once; only the float summation order
    // differs from the full sum (14641 terms: a few parts in a million).
    infinite_array_inputs in = example();
    in.h_spacing_cm = 9;  // unequal spacings, so that the n and m sums differ
    for (float theta : {0.0f, 20.0f, 50.0f, 85.0f}) {
        const scan_impedance z = infinite_array_at(in, theta);
        ASSERT_TRUE(z.status.ok()) << theta;
        const complex_f full = full_harmonic_sum(in, theta);
        const float scale = complex_abs(full);
        EXPECT_NEAR(z.z.re, full.re, 1e-5f * scale) << theta;
        EXPECT_NEAR(z.z.im, full.im, 1e-5f * scale) << theta;
    }
}
