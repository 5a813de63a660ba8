/*
 * Checks the single-precision special functions against tabulated values, known symmetries and
 * limits. The points sit where an approximation is most likely to go wrong: at zero, at negative
 * arguments and on both sides of the switch between the small-argument and large-argument forms.
 * Tolerances are part of the contract, and a tolerance of 0 demands the exact float.
 */
#include "numeric/math_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

using namespace miran::numeric;

namespace {

struct case1 {
    float x;
    float expected;
    float tol;
    const char* source;
};

// Runs a one-argument function over its cases. A failure does not stop the loop, and the source
// text goes into the message to say where the expected value comes from.
void check_table(const char* name, float (*fn)(float), std::initializer_list<case1> cases) {
    for (const case1& c : cases) {
        EXPECT_NEAR(fn(c.x), c.expected, c.tol)
            << name << "(" << c.x << ") = " << std::setprecision(9) << fn(c.x) << " (" << c.source << ")";
    }
}

// The tolerance of 2e-6 at 10 is what pins the factor: an exact logarithm would give 1, about
// 1.2e-5 away, and fail.
TEST(special, log10_approx_carries_the_program_factor) {
    EXPECT_EQ(log10_approx(1.0f), 0.0f);
    // 2.302585 * 0.4343, not 1: decibel figures depend on this.
    EXPECT_NEAR(log10_approx(10.0f), 1.000012f, 2e-6f);
    EXPECT_NEAR(20.0f * log10_approx(0.001f), -60.0007f, 1e-3f);
}

// The clamp returns the rounded constant 1.5708, not the nearest float to pi/2 (1.570796), hence
// the zero tolerance.
TEST(special, arcsin_clamped) {
    check_table("arcsin_clamped", arcsin_clamped,
                {{0.5f, 0.523599f, 1e-6f, "pi/6"},
                 {-0.5f, -0.523599f, 1e-6f, "odd"},
                 {0.0f, 0.0f, 0.0f, "zero"},
                 {1.0f, 1.5708f, 0.0f, "clamp"},
                 {1.2f, 1.5708f, 0.0f, "clamp above 1"},
                 {-1.0f, -1.5708f, 0.0f, "odd extension"},
                 {-3.0f, -1.5708f, 0.0f, "odd extension"}});
}

// From 3 to 3.0001 the true function falls by J1(3) * 1e-4, about 3.4e-5, which is the whole
// difference between the two expected values; the switch of form may add no visible step.
TEST(special, bessel_j0_both_forms) {
    check_table("bessel_j0", bessel_j0,
                {{0.0f, 1.0f, 0.0f, "J0(0)"},
                 {1.0f, 0.765198f, 1e-6f, "tables of J0"},
                 {-1.0f, 0.765198f, 1e-6f, "even"},
                 {3.0f, -0.260052f, 1e-6f, "small-argument polynomial at its edge"},
                 {3.0001f, -0.260086f, 3e-6f, "asymptotic form just above 3"},
                 {10.0f, -0.245936f, 2e-6f, "tables of J0"},
                 {2.404826f, 0.0f, 2e-6f, "first zero"}});
}

// The case at 1e-3 guards against cancellation: 2 J1(x)/x - J0(x) subtracts two numbers near 1,
// where floats are about 6e-8 apart, nearly half of the expected 1.25e-7.
TEST(special, bessel_j2) {
    EXPECT_EQ(bessel_j2(0.0f), 0.0f);
    check_table("bessel_j2", bessel_j2,
                {{1.0f, 0.114903f, 1e-6f, "tables of J2"},
                 {3.0f, 0.486091f, 1e-6f, "tables of J2"},
                 {2.0f, 0.352834f, 1e-6f, "tables of J2"},
                 {-2.0f, 0.352834f, 1e-6f, "even"},
                 {5.0f, 0.046565f, 2e-6f, "tables of J2, large form"},
                 {1e-3f, 1.25e-7f, 1e-9f, "x^2/8 for small x"}});
}

TEST(special, bessel_pair_gives_j1_over_x_without_dividing) {
    // J1(x)/x = (J0 + J2) / 2 tends to 1/2 as x -> 0.
    const float x = 1e-4f;
    EXPECT_NEAR((bessel_j0(x) + bessel_j2(x)) / 2.0f, 0.5f, 1e-6f);
    // J1(1) = 0.440051.
    EXPECT_NEAR((bessel_j0(1.0f) + bessel_j2(1.0f)) / 2.0f, 0.440051f, 2e-6f);
}

TEST(special, fresnel_values) {
    struct fr_case {
        float t, c, s, tol;
        const char* source;
    };
    const fr_case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, "origin"},
        {1.0f, 0.779894f, 0.438261f, 2e-6f, "tables of C and S"},
        {-1.0f, -0.779894f, -0.438261f, 2e-6f, "odd in t"},
        {5.0f, 0.563631f, 0.499191f, 2e-6f, "large form"},
        // x = 450 pi held in single precision: the phase is good to about 1E-4.
        {30.0f, 0.5f, 0.489390f, 1e-5f, "tends to 1/2 - cos(x) / (pi t)"},
    };
    for (const fr_case& k : cases) {
        // Starting from -1 keeps an output that was never written from passing as the 0 expected
        // at the origin.
        float c = -1, s = -1;
        fresnel_cs(k.t, c, s);
        EXPECT_NEAR(c, k.c, k.tol) << "C(" << k.t << ") " << k.source;
        EXPECT_NEAR(s, k.s, k.tol) << "S(" << k.t << ") " << k.source;
    }
}

TEST(special, fresnel_switch_at_x_equal_4) {
    // x = pi t^2 / 2 = 4 at t = 1.595769; the two forms meet within about 1E-5.
    float c_below, s_below, c_above, s_above;
    fresnel_cs(1.595768f, c_below, s_below);
    fresnel_cs(1.595770f, c_above, s_above);
    EXPECT_NEAR(c_below, 0.36818f, 1e-5f);
    EXPECT_NEAR(c_above, 0.36819f, 1e-5f);
    // C really falls here, with slope cos(4) = -0.65, so a rise over this tiny interval comes from
    // the step between the two forms and shows that the switch lies between the two arguments.
    EXPECT_GT(c_above, c_below);
    EXPECT_NEAR(s_below, s_above, 3e-5f);
}

}  // namespace
