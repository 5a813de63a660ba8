#include <gtest/gtest.h>

#include <cmath>

#include "lines/full_wave.h"
#include "lines/line_calculators.h"

namespace {

TEST(FullWave, LowFrequencyMeetsTheQuasiStaticLine) {
    // At 1 GHz a 1.6 mm substrate is electrically thin: both numbers stay within 2 %.
    struct c {
        float eps_r, w_m;
    };
    for (c k : {c{4.4f, 0.00306f}, c{2.2f, 0.005f}, c{10, 0.0015f}}) {
        float eps_r = k.eps_r;
        const full_wave_result r = microstrip_full_wave(0.0016f, k.w_m, eps_r, 1);
        const microstrip_line q = microstrip_analysis(k.eps_r, 0.0016f, k.w_m);
        EXPECT_NEAR(r.eps_eff, q.eps_eff, 0.02 * q.eps_eff) << k.eps_r;
        EXPECT_NEAR(r.z0_ohm, q.z0_ohm, 0.02 * q.z0_ohm) << k.eps_r;
        EXPECT_EQ(eps_r, k.eps_r);
    }
}

TEST(FullWave, EffectivePermittivityRisesWithFrequencyTowardsTheSubstrate) {
    float prev = 1;
    for (float f : {1.0f, 5.0f, 10.0f, 20.0f, 30.0f}) {
        float eps_r = 4.4f;
        const full_wave_result r = microstrip_full_wave(0.0016f, 0.00306f, eps_r, f);
        EXPECT_GT(r.eps_eff, prev) << f;
        EXPECT_LT(r.eps_eff, 4.4f) << f;
        EXPECT_FALSE(r.iterations_exceeded) << f;
        prev = r.eps_eff;
    }
}

TEST(FullWave, RootIsAZeroOfTheDispersionFunction) {
    float eps_r = 4.4f;
    const full_wave_result r = microstrip_full_wave(0.0016f, 0.00306f, eps_r, 10);
    const float k0 = 6.2831853f * 10 / 0.3f;
    const full_wave_problem p{0.0016f, 0.00306f, 4.4f, k0};
    int counter = 0, evals = 0;
    const float at_root = eef_function(p, r.eps_eff, counter, evals, {}).value;
    const float nearby = eef_function(p, r.eps_eff + 0.01f, counter, evals, {}).value;
    EXPECT_LT(std::fabs(at_root), 0.01f * std::fabs(nearby - at_root));
}

TEST(FullWave, NearlyAirSubstrateStaysFiniteAndAboveOne) {
    for (float given : {1.0f, 1.0005f, 1.001f, 1.003f, 1.008f}) {
        float eps_r = given;
        float lowest_trial = 10;
        int reports = 0, highest_step = 0;
        const full_wave_result r = microstrip_full_wave(0.0016f, 0.005f, eps_r, 10, [&](int step, float x, float f) {
            ++reports;
            highest_step = std::max(highest_step, step);
            lowest_trial = std::min(lowest_trial, x);
            EXPECT_TRUE(std::isfinite(f)) << given << " at " << x;
        });
        EXPECT_EQ(eps_r, std::max(given, 1.001f));
        EXPECT_GT(lowest_trial, 1.0f) << given;
        EXPECT_EQ(reports, r.evaluations);
        EXPECT_LE(highest_step, 9);
        EXPECT_GT(r.eps_eff, 1.0f) << given;
        EXPECT_LT(r.eps_eff, eps_r) << given;
        const microstrip_line q = microstrip_analysis(1, 0.0016f, 0.005f);
        EXPECT_NEAR(r.z0_ohm, q.z0_ohm, 0.01 * q.z0_ohm) << given;
    }
}

TEST(FullWave, ProgressStepStopsAtNine) {
    // A scan of 4 steps and a few secant passes need more than 9 evaluations here.
    float eps_r = 10;
    std::vector<int> steps;
    const full_wave_result r =
        microstrip_full_wave(0.00254f, 0.0005f, eps_r, 30, [&](int s, float, float) { steps.push_back(s); });
    ASSERT_EQ(int(steps.size()), r.evaluations);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], std::min(int(i) + 1, 9));
}

}  // namespace

namespace {
TEST(FullWave, WithoutABoundRootTrialsStillStayAboveOne) {
    // Electrically thick and wide lines: the secant steps head below 1 and are held above it.
    struct c {
        float h_m, w_m, eps_r, f_ghz;
    };
    for (c k : {c{0.02f, 0.2f, 1.0f, 30}, c{0.02f, 0.06f, 1.5f, 100}, c{0.005f, 0.05f, 2.2f, 100}}) {
        float eps_r = k.eps_r, lowest = 10;
        const full_wave_result r = microstrip_full_wave(k.h_m, k.w_m, eps_r, k.f_ghz,
                                                        [&](int, float x, float) { lowest = std::min(lowest, x); });
        EXPECT_GT(lowest, 1.0f) << k.h_m << " " << k.f_ghz;
        EXPECT_GT(r.eps_eff, 1.0f);
    }
}
}  // namespace
