#include <gtest/gtest.h>

#include <cmath>

#include "lines/exponential_integrals.h"
#include "lines/full_wave.h"
#include "lines/line_calculators.h"

using namespace miran::lines;

namespace {

// Kirschning and Jansen's dispersion of eps_eff (1982) and of Z0 (power-current, 1983), over
// Hammerstad and Jensen's static line, in double; f h in GHz mm.
struct kj_line {
    double eps_eff_static, eps_eff, z0_ohm;
};
kj_line kirschning_jansen(double er, double h_mm, double w_mm, double f_ghz) {
    const double u = w_mm / h_mm, fn = f_ghz * h_mm;
    const double fu = 6 + (2 * M_PI - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
    const double z_air = 376.730313668 / (2 * M_PI) * std::log(fu / u + std::sqrt(1 + 4 / (u * u)));
    const double a = 1 + std::log((std::pow(u, 4) + std::pow(u / 52, 2)) / (std::pow(u, 4) + 0.432)) / 49 +
                     std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double b = 0.564 * std::pow((er - 0.9) / (er + 3), 0.053);
    const double e0 = (er + 1) / 2 + (er - 1) / 2 * std::pow(1 + 10 / u, -a * b);
    const double z0 = z_air / std::sqrt(e0);
    const double p1 = 0.27488 + (0.6315 + 0.525 / std::pow(1 + 0.0157 * fn, 20)) * u - 0.065683 * std::exp(-8.7513 * u);
    const double p2 = 0.33622 * (1 - std::exp(-0.03442 * er));
    const double p3 = 0.0363 * std::exp(-4.6 * u) * (1 - std::exp(-std::pow(fn / 38.7, 4.97)));
    const double p4 = 1 + 2.751 * (1 - std::exp(-std::pow(er / 15.916, 8)));
    const double ef = er - (er - e0) / (1 + p1 * p2 * std::pow((0.1844 + p3 * p4) * fn, 1.5763));
    const double r1 = 0.03891 * std::pow(er, 1.4), r2 = 0.267 * std::pow(u, 7);
    const double r3 = 4.766 * std::exp(-3.228 * std::pow(u, 0.641)), r4 = 0.016 + std::pow(0.0514 * er, 4.524);
    const double r5 = std::pow(fn / 28.843, 12), r6 = 22.2 * std::pow(u, 1.92);
    const double r7 = 1.206 - 0.3144 * std::exp(-r1) * (1 - std::exp(-r2));
    const double r8 = 1 + 1.275 * (1 - std::exp(-0.004625 * r3 * std::pow(er, 1.674) * std::pow(fn / 18.365, 2.745)));
    const double r9 = 5.086 * r4 * r5 / (0.3838 + 0.386 * r4) * std::exp(-r6) / (1 + 1.2992 * r5) *
                      std::pow(er - 1, 6) / (1 + 10 * std::pow(er - 1, 6));
    const double r10 = 0.00044 * std::pow(er, 2.136) + 0.0184;
    const double r11 = std::pow(fn / 19.47, 6) / (1 + 0.0962 * std::pow(fn / 19.47, 6));
    const double r12 = 1 / (1 + 0.00245 * u * u);
    const double r13 = 0.9408 * std::pow(ef, r8) - 0.9603, r14 = (0.9408 - r9) * std::pow(e0, r8) - 0.9603;
    const double r15 = 0.707 * r10 * std::pow(fn / 12.3, 1.097);
    const double r16 = 1 + 0.0503 * er * er * r11 * (1 - std::exp(-std::pow(u / 15, 6)));
    const double r17 = r7 * (1 - 1.1241 * r12 / r16 * std::exp(-0.026 * std::pow(fn, 1.15656) - r15));
    return {e0, ef, z0 * std::pow(r13 / r14, r17)};
}

TEST(FullWave, MatchesAnIndependentDoublePrecisionSolution) {
    // The same one-term spectral-domain method in double with adaptive quadrature out to where
    // the integrands vanish (tests/lines/full_wave_reference.py, scipy). Before the exact tail,
    // the wider limits and the Green's function's sign these read 1.874 / 79.5 ohm, 5.776 /
    // 126.1 ohm and 8.372 / 32.7 ohm. Kirschning-Jansen give 2.062 / 46.5 ohm and 6.041 / 90.0 ohm
    // for the first two.
    const struct {
        float eps_r, h_cm, w_cm, f_ghz;
        double eps_eff, z0_ohm;
    } cases[] = {
        {2.2f, 0.1575f, 0.63f, 20, 2.03499, 48.5163},       // w k0 = 2.6: the tail series was 31 % high
        {9.8f, 0.0254f, 0.00508f, 0.5f, 6.04052, 90.0909},  // k0 h = 0.0027: the limits stopped short
        {9.8f, 0.0635f, 0.254f, 40, 8.96445, 25.7111},      // f h = 25 GHz mm: the sign of G
    };
    for (const auto& c : cases) {
        float eps_r = c.eps_r;
        const full_wave_result r = microstrip_full_wave(c.h_cm / 100, c.w_cm / 100, eps_r, c.f_ghz);
        ASSERT_TRUE(r.status.ok()) << c.eps_r << " " << r.status.reason;
        // Single precision against double: agreement measured to 0.01 %.
        EXPECT_NEAR(r.eps_eff, c.eps_eff, 1e-3 * c.eps_eff) << c.eps_r << " " << c.h_cm << " " << c.f_ghz;
        EXPECT_NEAR(r.z0_ohm, c.z0_ohm, 1e-3 * c.z0_ohm) << c.eps_r << " " << c.h_cm << " " << c.f_ghz;
    }
}

TEST(FullWave, SweepRisesFromTheStaticLineAndStaysNearKirschningJansen) {
    // f h from 0.1 to 20 GHz mm on two 50-ohm boards. eps_eff starts within 0.5 % of the static
    // value and rises monotonically (below 1 GHz mm it used to fall); it stays within 1 % of
    // Kirschning-Jansen, Z0 within 10 % (different definitions of Z0 part as the line disperses:
    // 6 % at 20 GHz mm).
    const struct { float eps_r, h_mm, w_mm; } boards[] = {{2.2f, 0.787f, 2.4f}, {9.8f, 0.635f, 0.6f}};
    for (const auto& b : boards) {
        float previous = 0;
        for (double fh : {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 20.0}) {
            const double f_ghz = fh / b.h_mm;
            float eps_r = b.eps_r;
            const full_wave_result r = microstrip_full_wave(b.h_mm / 1000, b.w_mm / 1000, eps_r, float(f_ghz));
            ASSERT_TRUE(r.status.ok()) << b.eps_r << " at " << fh;
            const kj_line kj = kirschning_jansen(b.eps_r, b.h_mm, b.w_mm, f_ghz);
            if (previous == 0) {
                EXPECT_NEAR(r.eps_eff, kj.eps_eff_static, 5e-3 * kj.eps_eff_static) << b.eps_r;
            }
            EXPECT_GT(r.eps_eff, previous) << b.eps_r << " at " << fh;
            EXPECT_NEAR(r.eps_eff, kj.eps_eff, 0.01 * kj.eps_eff) << b.eps_r << " at " << fh;
            EXPECT_NEAR(r.z0_ohm, kj.z0_ohm, 0.1 * kj.z0_ohm) << b.eps_r << " at " << fh;
            previous = r.eps_eff;
        }
    }
}

TEST(FullWave, GreenEefIsContinuousWhereItsLargeArgumentFormTakesOver) {
    // The form switches where -v h passes 9 (v = -sqrt(kx^2 + beta^2 - eps_r k0^2)); at eps_r 9.8,
    // h 0.0635 cm, 40 GHz and a trial eps_eff of 8 it jumped from -11.62 to +11.60.
    const float k0 = 6.2831853f * 40 / 0.3f;
    const full_wave_problem p{0.000635f, 0.00254f, 9.8f, k0};
    const float beta_sq = 8 * k0 * k0;
    const double v = 9 / 0.000635;
    const float kx = float(std::sqrt(v * v + 9.8 * double(k0) * k0 - beta_sq));
    const full_wave_value below = green_eef(p, 0, beta_sq, std::nextafter(kx, 0.0f) * (1 - 1e-6f));
    const full_wave_value above = green_eef(p, 0, beta_sq, std::nextafter(kx, 1e30f) * (1 + 1e-6f));
    ASSERT_TRUE(below.status.ok() && above.status.ok());
    // -11.60773 in double (tests/lines/full_wave_reference.py's green_eef).
    EXPECT_NEAR(below.value, -11.60773, 1e-4 * 11.6);
    // The neglected terms are e^-18 of the value; the step between the two samples is 2e-6.
    EXPECT_NEAR(above.value, below.value, 1e-4 * std::fabs(below.value));
}

TEST(ExponentialIntegrals, MatchScipyFromOneHundredthToFifty) {
    // e^x E1(x) and e^-x Ei(x) from scipy.special.exp1 and expi (double).
    const struct {
        double x, e1, ei;
    } table[] = {
        {0.01, 4.0785114434564251, -3.9779503992615579},  {0.1, 2.0146425447084519, -1.46838175654763},
        {0.5, 0.92291063248373051, 0.27549829855127017},  {1, 0.59634736232319496, 0.69717488323506616},
        {1.5, 0.44825666929158292, 0.73661635096001277},  {2, 0.36132861688822265, 0.67048270979007341},
        {2.13, 0.34419394915664114, 0.64776073939607604}, {3, 0.2620837402553185, 0.49457640134864123},
        {5, 0.17042217628473219, 0.27076625549105715},    {10, 0.091563333939788091, 0.11314702047341076},
        {20, 0.047718545495960843, 0.052797795279648146}, {40, 0.024404115079628579, 0.02565886278597513},
        {50, 0.019615109930114869, 0.020417045555943987},
    };
    for (const auto& t : table) {
        EXPECT_NEAR(scaled_e1(t.x), t.e1, 1e-13 * std::fabs(t.e1)) << t.x;
        EXPECT_NEAR(scaled_ei(t.x), t.ei, 1e-13 * std::fabs(t.ei)) << t.x;
        EXPECT_NEAR(sine_tail_sum(t.x), t.e1 + t.ei, 1e-12 * (t.e1 + t.ei)) << t.x;
    }
    // Where the two logarithms cancel: 2 x (1 - gamma - ln x) + O(x^3 ln x).
    for (double x : {1e-8, 1e-20, 1e-38}) {
        const double limit = 2 * x * (1 - 0.57721566490153286 - std::log(x));
        EXPECT_NEAR(sine_tail_sum(x), limit, 1e-9 * limit) << x;
    }
    // Far out both tend to 1/x.
    EXPECT_NEAR(scaled_e1(1e6) * 1e6, 1 - 1e-6 + 2e-12, 1e-15);
    EXPECT_NEAR(scaled_ei(1e6) * 1e6, 1 + 1e-6 + 2e-12, 1e-15);
}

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
