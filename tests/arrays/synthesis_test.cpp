// Weights, conversions and the coefficient line, against the worked examples
// and against what the synthesised patterns must show.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "arrays/array_pattern.h"
#include "arrays/synthesis.h"
#include "numeric/math_functions.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {

struct weights_case {
    const char* what;
    std::vector<float> got;
    std::vector<float> want;  // from element 1
};

TEST(Synthesis, WeightsMatchWorkedExamples) {
    const std::vector<weights_case> cases = {
        {"Chebyshev N=5 20 dB", chebyshev_weights(5, 20).w, {0.5176f, 0.8326f, 1, 0.8326f, 0.5176f}},
        {"Chebyshev N=10 26 dB",
         chebyshev_weights(10, 26).w,
         {0.3611f, 0.4894f, 0.7106f, 0.8950f, 1, 1, 0.8950f, 0.7106f, 0.4894f, 0.3611f}},
        {"Chebyshev N=6 20 dB", chebyshev_weights(6, 20).w, {0.5406f, 0.7768f, 1, 1, 0.7768f, 0.5406f}},
        {"Chebyshev N=2", chebyshev_weights(2, 35).w, {1, 1}},
        {"Chebyshev N=1", chebyshev_weights(1, 20).w, {1}},
        {"Taylor N=5 25 dB n-bar 2", taylor_weights(5, 25, 2).w, {0.4381f, 0.7854f, 1, 0.7854f, 0.4381f}},
        {"Taylor N=9 30 dB n-bar 4",
         taylor_weights(9, 30, 4).w,
         {0.2625f, 0.4620f, 0.7228f, 0.9240f, 1, 0.9240f, 0.7228f, 0.4620f, 0.2625f}},
        {"Taylor n-bar 1 is uniform", taylor_weights(8, 30, 1).w, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"Taylor N=1", taylor_weights(1, 30, 3).w, {1}},
        {"Pedestal 0 dB is uniform", pedestal_weights(5, 0.15f, 0).w, {1, 1, 1, 1, 1}},
        {"Pedestal -20 dB N=2", pedestal_weights(2, 0.15f, -20).w, {0.7364f, 0.7364f}},
        {"Pedestal N=1", pedestal_weights(1, 0.15f, -20).w, {1}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.got.size(), c.want.size() + 1) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(c.got[i + 1], c.want[i], 5.1e-5) << c.what << " element " << i + 1;
    }
}

// Highest sidelobe of a broadside half-wave-spaced isotropic array with these
// weights, in dB below the main beam (sampled finely in u beyond the first null).
float highest_sidelobe_db(const std::vector<float>& w) {
    array_setup a;
    a.nx = int(w.size()) - 1;
    a.k_rad_per_m = 2 * 3.14159265f;
    a.dx_m = 0.5f;
    a.closed_form = false;
    a.amplitude = w;
    a.phase_deg.assign(w.size(), 0.0f);
    const float main = array_power(a, 0, 0);
    float prev = main;
    bool past_null = false;
    float side = 0;
    const int samples = 40 * (int(w.size()) - 1) + 4000;  // some 20 samples a sidelobe
    for (int s = 1; s <= samples; ++s) {
        const float u = float(s) / samples;
        const float p = array_power(a, u, 0);
        if (!past_null && p > prev) past_null = true;
        if (past_null) side = std::max(side, p);
        prev = p;
    }
    return 10 * std::log10(side / main);
}

// The syntheses must hold their sidelobe level up to the largest count accepted.
TEST(Synthesis, SidelobesStayAtTheDesignLevelUpToTheLimits) {
    struct c {
        const char* what;
        std::vector<float> w;
        float want_db;
        float tol_db;
    };
    const std::vector<c> cases = {
        {"Chebyshev 10, 26 dB", chebyshev_weights(10, 26).w, -26, 0.05f},
        {"Chebyshev 51, 30 dB", chebyshev_weights(51, 30).w, -30, 0.05f},
        {"Chebyshev 200, 25 dB", chebyshev_weights(200, 25).w, -25, 0.1f},
        {"Chebyshev 201, 40 dB", chebyshev_weights(201, 40).w, -40, 0.1f},
        {"Chebyshev at the limit, 30 dB", chebyshev_weights(chebyshev_max_elements, 30).w, -30, 0.05f},
        {"Chebyshev at the limit, 60 dB", chebyshev_weights(chebyshev_max_elements, 60).w, -60, 0.1f},
        // Taylor's near sidelobes sit close to the design level, slightly above it.
        {"Taylor 20, 30 dB, n-bar 4", taylor_weights(20, 30, 4).w, -30, 0.6f},
        {"Taylor 49, 35 dB, n-bar 6", taylor_weights(49, 35, 6).w, -35, 0.6f},
        {"Taylor 120, 40 dB, n-bar 8", taylor_weights(120, 40, 8).w, -40, 0.6f},
        {"Taylor 201, 40 dB, n-bar 8", taylor_weights(201, 40, 8).w, -40, 0.6f},
        {"Taylor at the limit, 40 dB, n-bar 8", taylor_weights(taylor_max_elements, 40, 8).w, -40, 0.6f},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(highest_sidelobe_db(k.w), k.want_db, k.tol_db) << k.what;
}

// Each synthesis refuses, by the name the user types it under, what it cannot
// compute; what it computes is finite and positive at the centre.
TEST(Synthesis, DomainIsCheckedAndNamed) {
    const struct {
        const char* what;
        weight_set w;
        int n;
        const char* refused;  // nullptr: computed
    } cases[] = {
        {"Chebyshev, no elements", chebyshev_weights(0, 20), 0, "elements"},
        {"Chebyshev beyond its verified count", chebyshev_weights(chebyshev_max_elements + 1, 20), 0, "elements"},
        {"Chebyshev at 0 dB", chebyshev_weights(10, 0), 0, "sidelobe_db"},
        {"Chebyshev at NaN dB", chebyshev_weights(10, NAN), 0, "sidelobe_db"},
        {"Chebyshev at 381 dB (10^19 squared overflows)", chebyshev_weights(10, 381), 0, "sidelobe_db"},
        {"Chebyshev at 380 dB", chebyshev_weights(10, 380), 10, nullptr},
        {"Chebyshev at 0.01 dB", chebyshev_weights(10, 0.01f), 10, nullptr},
        // Typed as 1E38, n-bar was converted to an int: undefined behaviour.
        {"Taylor, n-bar past a million", taylor_weights(9, 30, max_nbar + 1), 0, "nbar"},
        {"Taylor, n-bar 0", taylor_weights(9, 30, 0), 0, "nbar"},
        {"Taylor, n-bar a million", taylor_weights(9, 30, max_nbar), 9, nullptr},
        {"Taylor beyond its count", taylor_weights(taylor_max_elements + 1, 30, 4), 0, "elements"},
        {"Taylor at 200001 dB", taylor_weights(10, 200001, 5), 0, "sidelobe_db"},
        {"pedestal, spacing 0", pedestal_weights(4, 0, -20), 0, "spacing_cm"},
        {"pedestal, n d overflowing", pedestal_weights(4, 3e38f, -20), 0, "spacing_cm"},
        {"pedestal above 0 dB", pedestal_weights(4, 0.15f, 1), 0, "pedestal_db"},
        {"pedestal at -1E38 dB: the cosine alone", pedestal_weights(4, 0.15f, -1e38f), 4, nullptr},
    };
    for (const auto& c : cases) {
        if (c.refused) {
            EXPECT_EQ(c.w.status.kind, outcome::refused) << c.what;
            EXPECT_EQ(c.w.status.input, c.refused) << c.what;
            EXPECT_TRUE(c.w.w.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(c.w.status.ok()) << c.what << ": " << c.w.status.reason;
        ASSERT_EQ(c.w.w.size(), size_t(c.n) + 1) << c.what;
        for (int i = 1; i <= c.n; ++i)
            EXPECT_TRUE(std::isfinite(c.w.w[size_t(i)]) && c.w.w[size_t(i)] >= 0) << c.what << " " << i;
        EXPECT_GT(c.w.w[size_t((c.n + 1) / 2)], 0) << c.what;
    }
    // Conversions refuse what has no beam to steer, and leave their outputs alone.
    const float k = 1 * 6.2831853f / 0.3f;
    float out = 7, out2 = 7;
    EXPECT_EQ(linear_scan_from_phase(-90, k, 0, out).input, "spacing_cm");
    EXPECT_EQ(linear_phase_from_scan(30, k, 1e6f, out).input, "spacing_cm");  // 21 million radians
    EXPECT_EQ(linear_phase_from_scan(NAN, k, 0.15f, out).input, "scan_theta_deg");
    EXPECT_EQ(planar_scan_from_phase(10, 10, INFINITY, 0.15f, 0.15f, out, out2).input, "freq_ghz");
    EXPECT_EQ(out, 7);
    EXPECT_EQ(out2, 7);
    // Phase shifts so large that psi d overflows both ways: the quotient in double, 45 degrees.
    ASSERT_TRUE(planar_scan_from_phase(3e38f, 3e38f, 1e-30f, 1e36f, 1e36f, out, out2).ok());
    EXPECT_EQ(out, 90);
    EXPECT_EQ(out2, 45);
}

TEST(Synthesis, CoefficientFileParsingStopsAtCountOrEnd) {
    coefficient_values c = read_coefficient_text("1\r\n.5\r\n-2\r\n7\r\n", 3);
    EXPECT_EQ(c.got, 3);
    EXPECT_EQ(c.values, (std::vector<float>{0, 1, 0.5f, -2}));
    EXPECT_EQ(read_coefficient_text("1,2\r\n3", 5).got, 3);
    EXPECT_EQ(read_coefficient_text("", 2).got, 0);
    // Beyond single precision a number reads as the largest float, never as infinity.
    c = read_coefficient_text("1E+39\r\n-1E+99\r\n", 2);
    EXPECT_EQ(c.values, (std::vector<float>{0, FLT_MAX, -FLT_MAX}));
    EXPECT_EQ(read_coefficient_text("1", -1).status.input, "elements");
    EXPECT_EQ(read_coefficient_text("1", max_planar_elements + 1).status.input, "elements");
}

float phase_from_scan(float scan_deg, float k, float d) {
    float psi = NAN;
    EXPECT_TRUE(linear_phase_from_scan(scan_deg, k, d, psi).ok());
    return psi;
}

float scan_from_phase(float psi_deg, float k, float d) {
    float scan = NAN;
    EXPECT_TRUE(linear_scan_from_phase(psi_deg, k, d, scan).ok());
    return scan;
}

TEST(Synthesis, ScanAndPhaseConversions) {
    const float k = 1 * 6.2831853f / 0.3f;  // 1 GHz
    const float d = 0.15f;                  // half a wavelength
    // 30 degrees scan: psi = -k d sin 30 in degrees = -90, and back.
    EXPECT_FLOAT_EQ(phase_from_scan(30, k, d), -90);
    EXPECT_FLOAT_EQ(scan_from_phase(-90, k, d), 30);
    EXPECT_FLOAT_EQ(scan_from_phase(0, k, d), 0);
    // |psi| >= k d: the beam cannot be steered further than endfire.
    EXPECT_FLOAT_EQ(scan_from_phase(200, k, d), -90);
    EXPECT_FLOAT_EQ(scan_from_phase(-180, k, d), 90);

    float px = 0, py = 0;
    planar_phase_from_scan(30, 0, k, d, d, px, py);
    EXPECT_FLOAT_EQ(py, 0);
    EXPECT_FLOAT_EQ(px, -90);
    planar_phase_from_scan(30, 45, k, 0.15f, 0.1f, px, py);
    float ts = 0, ps = 0;
    planar_scan_from_phase(px, py, k, 0.15f, 0.1f, ts, ps);
    EXPECT_NEAR(ts, 30, 0.02);
    EXPECT_NEAR(ps, 45, 0.02);
    planar_scan_from_phase(0, 40, k, d, d, ts, ps);
    EXPECT_FLOAT_EQ(ps, 90);
    planar_scan_from_phase(0, 0, k, d, d, ts, ps);
    EXPECT_FLOAT_EQ(ts, 0);
    EXPECT_FLOAT_EQ(ps, 90);
}

TEST(Synthesis, ExcitationsOverTheRunningIndex) {
    // Linear: phases symmetric about the centre, so an even count has no element at 0.
    const std::vector<float> w = {0, 0.5f, 1, 0.5f};
    const std::vector<weights_case> cases = {
        {"linear amplitudes", array_amplitudes(false, 3, 1, w, {}), {0.5f, 1, 0.5f}},
        {"planar amplitudes, x fastest", array_amplitudes(true, 3, 2, w, {0, 1, 2}), {0.5f, 1, 0.5f, 1, 2, 1}},
        {"linear phases, odd", progressive_phases_deg(false, 3, 1, 10, 99), {-10, 0, 10}},
        {"linear phases, even", progressive_phases_deg(false, 4, 1, 10, 99), {-15, -5, 5, 15}},
        {"planar phases from the corner", progressive_phases_deg(true, 2, 2, 10, 100), {0, 10, 100, 110}},
    };
    for (const weights_case& c : cases) {
        ASSERT_EQ(c.got.size(), c.want.size() + 1) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_FLOAT_EQ(c.got[i + 1], c.want[i]) << c.what << " " << i + 1;
    }
}

TEST(Synthesis, CoefficientLines) {
    // A negative amplitude shows its magnitude with 180 degrees added; zero shows as 0.001 and -60 dB.
    EXPECT_EQ(coefficient_line(3, -0.5f, 270), "    3      0.500   -6.02     90.0");
    EXPECT_EQ(coefficient_line(12, 0, 45), "   12      0.001  -60.00     45.0");
    EXPECT_EQ(coefficient_line(1, 1, -90), "    1      1.000    0.00    270.0");
}

}  // namespace
