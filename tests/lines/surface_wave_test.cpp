#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lines/surface_wave.h"

using namespace miran::lines;

namespace {

struct reference_mode {
    bool te;
    double beta_over_k0;
};

// Independent roots, in double, of the pole-free forms of the slab's resonance conditions:
// TM  eps_r alpha cos(kd d) - kd sin(kd d) = 0,  TE  kd cos(kd d) + alpha sin(kd d) = 0,
// found by a fine scan in beta and bisection; returned from smallest to largest beta.
std::vector<reference_mode> reference_modes(double eps_r, double d, double k0) {
    std::vector<reference_mode> out;
    const int samples = 200000;
    const double lo = k0, hi = std::sqrt(eps_r) * k0;
    for (bool te : {true, false}) {
        auto f = [&](double beta) {
            const double kd = std::sqrt(eps_r * k0 * k0 - beta * beta);
            const double alpha = std::sqrt(beta * beta - k0 * k0);
            return te ? kd * std::cos(kd * d) + alpha * std::sin(kd * d)
                      : eps_r * alpha * std::cos(kd * d) - kd * std::sin(kd * d);
        };
        double prev_b = lo, prev_f = f(lo);
        for (int i = 1; i < samples; ++i) {
            const double b = lo + (hi - lo) * i / samples;
            const double fb = f(b);
            if (prev_f * fb < 0 || fb == 0) {
                double a = prev_b, c = b;
                for (int k = 0; k < 100; ++k) {
                    const double m = 0.5 * (a + c);
                    if ((f(a) < 0) == (f(m) < 0))
                        a = m;
                    else
                        c = m;
                }
                out.push_back({te, 0.5 * (a + c) / k0});
            }
            prev_b = b;
            prev_f = fb;
        }
    }
    std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.beta_over_k0 < y.beta_over_k0; });
    return out;
}

float k0_of(float freq_ghz) { return freq_ghz * 6.28318533f / 0.3f; }

TEST(Newrhap, ModesMatchAnIndependentRootOfTheDispersionEquations) {
    struct slab {
        float eps_r, d_m, f_ghz;
    };
    // Agreement to 1e-6, one unit of the sixth decimal the listing prints.
    // The first case has its TM0 root in the first scan interval, just past a pole of tan.
    for (slab s : {slab{10, 0.011f, 10}, slab{2.2f, 0.0016f, 10}, slab{4.4f, 0.01f, 20}, slab{12.9f, 0.005f, 30},
                   slab{2.55f, 0.03f, 12}, slab{6, 0.02f, 3}, slab{10, 0.02f, 30}, slab{12.9f, 0.011f, 30}}) {
        const surface_wave_modes m = newrhap(s.eps_r, s.d_m, k0_of(s.f_ghz));
        const std::vector<reference_mode> ref = reference_modes(s.eps_r, s.d_m, k0_of(s.f_ghz));
        ASSERT_EQ(m.count, int(ref.size())) << s.eps_r << " " << s.d_m << " " << s.f_ghz;
        ASSERT_EQ(m.beta_over_k0.size(), size_t(m.count) + 1);
        for (int i = 1; i <= m.count; ++i) {
            EXPECT_EQ(m.is_te[size_t(i)], ref[size_t(i - 1)].te) << "mode " << i;
            EXPECT_NEAR(m.beta_over_k0[size_t(i)], ref[size_t(i - 1)].beta_over_k0, 1e-6)
                << "eps_r " << s.eps_r << " d " << s.d_m << " f " << s.f_ghz << " mode " << i;
        }
    }
}

TEST(Newrhap, TmZeroOfThePoleCaseIsTheTrueRoot) {
    const surface_wave_modes m = newrhap(10, 0.011f, k0_of(10));
    ASSERT_EQ(m.count, 5);
    // Root of the dispersion equation 3.0900846; single precision holds it to about one unit in
    // the last place (2.4e-7 here).
    EXPECT_NEAR(m.beta_over_k0[5], 3.0900846, 4e-7);
}

TEST(Newrhap, ThinSlabHasOnlyTmZero) {
    for (float d : {0.0001f, 0.0016f, 0.004f}) {
        const surface_wave_modes m = newrhap(2.2f, d, k0_of(10));
        ASSERT_EQ(m.count, 1) << d;
        EXPECT_FALSE(m.is_te[1]);
        EXPECT_GT(m.beta_over_k0[1], 1.0f);
        EXPECT_LT(m.beta_over_k0[1], std::sqrt(2.2f));
    }
}

TEST(Newrhap, ModeCountStepsAtEachIntegerAndTheListAlternatesEndingInTm) {
    // 2 k0 d sqrt(eps_r - 1) / pi passes 1, 2, 3 ... as the slab thickens.
    const float eps_r = 4, k0 = k0_of(10);
    for (int n = 1; n <= 14; ++n) {
        const float d_just_below = 0.999f * float(n) * 3.141592665f / (2 * k0 * std::sqrt(eps_r - 1));
        const float d_just_above = 1.001f * float(n) * 3.141592665f / (2 * k0 * std::sqrt(eps_r - 1));
        EXPECT_EQ(newrhap(eps_r, d_just_below, k0).count, n);
        const surface_wave_modes m = newrhap(eps_r, d_just_above, k0);
        ASSERT_EQ(m.count, n + 1);
        for (int i = 1; i <= m.count; ++i) {
            EXPECT_EQ(m.is_te[size_t(i)], (m.count - i) % 2 == 1) << i;
            if (i > 1) {
                EXPECT_GT(m.beta_over_k0[size_t(i)], m.beta_over_k0[size_t(i - 1)]) << i;
            }
            EXPECT_TRUE(m.beta_over_k0[size_t(i)] >= 1 && m.beta_over_k0[size_t(i)] < 2) << i;
        }
    }
}

TEST(Newrhap, MoreThanTenModesAreAllReturned) {
    const surface_wave_modes m = newrhap(2.2f, 0.1f, k0_of(10));
    EXPECT_EQ(m.count, 15);
    EXPECT_EQ(m.beta_over_k0.size(), 16u);
    EXPECT_EQ(m.is_te.size(), 16u);
}

TEST(Newrhap, NoSlabGivesTheFreeSpaceWaveAndNoMessages) {
    std::vector<std::string> said;
    const surface_wave_modes m = newrhap(1, 0.01f, k0_of(10), [&](const std::string& s) { said.push_back(s); });
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.beta_over_k0[1], 1.0f);
    newrhap(10, 0.011f, k0_of(10), [&](const std::string& s) { said.push_back(s); });
    EXPECT_TRUE(said.empty());
}

}  // namespace
