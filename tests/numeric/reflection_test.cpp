/*
 * Checks the reflection figures of load impedances against a real reference. Each load goes
 * through reflection_coefficient first, and its complex result then feeds vswr and return_loss_db,
 * so an error there shows in the later figures too. Matched, shorted and non-finite loads pin the
 * finite limits.
 */
#include "numeric/reflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace miran::numeric;

namespace {

TEST(Reflection, ClosedFormsOnAFiftyOhmReference) {
    // 25 - j25 on 50: S11 = (-25 - j25) / (75 - j25) = (-1250 - j2500) / 6250 = -0.2 - j0.4,
    // |S11| = sqrt(0.2), VSWR = (1 + |S11|) / (1 - |S11|) = 2.618, return loss 6.990 dB.
    const struct {
        std::complex<double> z;
        std::complex<double> s11;
        // 1e6 and 300 dB stand where the formulas run to infinity: |S11| = 1 divides by zero and
        // |S11| = 0 has no logarithm.
        double vswr, return_loss_db;
    } cases[] = {
        {{50, 0}, {0, 0}, 1.0, 300.0},
        {{100, 0}, {1.0 / 3, 0}, 2.0, 9.5424},
        {{25, -25}, {-0.2, -0.4}, 2.6180, 6.9897},
        {{0, 0}, {-1, 0}, 1e6, 0.0},
    };
    for (const auto& c : cases) {
        const std::complex<double> s = reflection_coefficient(c.z, 50);
        EXPECT_NEAR(s.real(), c.s11.real(), 1e-12) << c.z;
        EXPECT_NEAR(s.imag(), c.s11.imag(), 1e-12) << c.z;
        EXPECT_NEAR(vswr(s), c.vswr, 1e-4 * c.vswr) << c.z;
        EXPECT_NEAR(return_loss_db(s), c.return_loss_db, 1e-4) << c.z;
    }
}

TEST(Reflection, AnyPositiveReferenceAndNoInfiniteFigure) {
    // 75 ohm on a 75 ohm reference matches; a non-finite load or -Z0 stays finite.
    EXPECT_EQ(std::abs(reflection_coefficient({75, 0}, 75)), 0.0);
    // S11 = (300 - 75) / (300 + 75) = 0.6, so VSWR = 1.6 / 0.4 = 4.
    EXPECT_NEAR(vswr(reflection_coefficient({300, 0}, 75)), 4.0, 1e-12);
    // For -50 on 50 the denominator z + Z0 is zero.
    for (std::complex<double> z :
         {std::complex<double>(INFINITY, 0), std::complex<double>(NAN, 1), std::complex<double>(-50, 0)}) {
        const std::complex<double> s = reflection_coefficient(z, 50);
        EXPECT_TRUE(std::isfinite(s.real()) && std::isfinite(s.imag()));
        EXPECT_TRUE(std::isfinite(vswr(s)));
        EXPECT_TRUE(std::isfinite(return_loss_db(s)));
    }
}

}  // namespace
