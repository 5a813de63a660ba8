// Grating-lobe centres and the cross-hair rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "arrays/grating_lobe.h"
#include "platform/keyboard.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {

TEST(GratingLobe, HalfWaveSquareGridCirclesTouchTheUnitCircle) {
    const lobe_centres r = grating_lobe_centres({0.5f, 0.5f, 90});
    ASSERT_TRUE(r.status.ok());
    const auto& centres = r.centres;
    ASSERT_EQ(centres.size(), 24u);
    int touching = 0;
    for (const auto& c : centres) {
        const float dist = std::hypot(c.u, c.v);
        // Centre at distance 2, radius 1: the circle touches |(u, v)| = 1 from outside.
        if (std::fabs(dist - 2) < 1e-5f) ++touching;
        EXPECT_GE(dist, 2 - 1e-5f) << c.m << "," << c.n;
        EXPECT_NEAR(c.u, -c.m / 0.5f, 1e-6);
        EXPECT_NEAR(c.v, -c.n / 0.5f, 1e-5);  // the m / (sE T) term is about 1E-7
    }
    EXPECT_EQ(touching, 4);  // (+-1, 0) and (0, +-1)
}

TEST(GratingLobe, TriangularGridShiftsAlternateColumns) {
    // Grid angle 60: v(m, n) = -n/sH + m/(sE tan 60).
    for (const auto& c : grating_lobe_centres({0.6f, 0.7f, 60}).centres) {
        EXPECT_NEAR(c.u, -c.m / 0.6f, 1e-5);
        EXPECT_NEAR(c.v, -c.n / 0.7f + c.m / (0.6f * std::sqrt(3.0f)), 1e-4);
    }
}

TEST(GratingLobe, InputsOutsideTheDomainAreRefusedByName) {
    const struct {
        grating_lobe_inputs in;
        const char* refused;  // nullptr: computed, all centres finite
    } cases[] = {
        {{0.5f, 0.5f, 90}, nullptr},
        {{1e-6f, 1e-6f, 90}, nullptr},         // centres two million units out, still finite
        {{0.5f, 0.5f, 1e30f}, nullptr},        // any positive angle has a finite tangent here
        {{1e-39f, 0.5f, 90}, "e_spacing_wl"},  // 2 / sE overflows single precision
        {{0, 0.5f, 90}, "e_spacing_wl"},
        {{0.5f, -1, 90}, "h_spacing_wl"},
        {{0.5f, INFINITY, 90}, "h_spacing_wl"},
        {{0.5f, 0.5f, 0}, "grid_angle_deg"},
        {{0.5f, 0.5f, NAN}, "grid_angle_deg"},
    };
    for (const auto& c : cases) {
        const lobe_centres r = grating_lobe_centres(c.in);
        if (!c.refused) {
            EXPECT_TRUE(r.status.ok()) << r.status.input;
            ASSERT_EQ(r.centres.size(), 24u);
            for (const auto& l : r.centres)
                EXPECT_TRUE(std::isfinite(l.u) && std::isfinite(l.v));
        } else {
            EXPECT_EQ(r.status.input, c.refused);
            EXPECT_TRUE(r.centres.empty());
        }
    }
    EXPECT_TRUE(surface_wave_circle_check(1.2f).ok());
    EXPECT_TRUE(surface_wave_circle_check(5).ok());
    for (float beta : {0.0f, -1.0f, 5.01f, NAN})
        EXPECT_EQ(surface_wave_circle_check(beta).input, "beta_over_k0") << beta;
}

TEST(GratingLobe, SlabCircleIsTheFirstModeOrRefusedUnderTheSolversNames) {
    const struct {
        float eps_r, thickness_cm, freq_ghz;
        const char* refused;  // nullptr: computed
        int modes;
        float beta_k0;
    } cases[] = {
        // Surface Waveguide's worked example: five modes, the first TM at 1.021768.
        {10, 1.1f, 10, nullptr, 5, 1.021768f},
        // No slab: the free-space wave, beta / k0 = 1.
        {1, 1, 10, nullptr, 1, 1},
        // Once an abort (length_error) and a 20 s, 8.5 GB search; newrhap's own refusals now.
        {3E38f, 86940, 238, "eps_r", 0, 0},
        {6, 2, 1E10f, "thickness_cm", 0, 0},
        {2.2f, 0.16f, 9E10f, "thickness_cm", 0, 0},
        {2.2f, 0.16f, 3E38f, "freq_ghz", 0, 0},  // k0 overflows
        {0.5f, 1, 10, "eps_r", 0, 0},
        {2.2f, 0, 10, "thickness_cm", 0, 0},
        {2.2f, 0.16f, 0, "freq_ghz", 0, 0},
        {1000, 0.8f, 1, "eps_r", 0, 0},  // four modes, the first at beta / k0 above 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eps_r << " / " << c.thickness_cm << " cm / " << c.freq_ghz << " GHz");
        const slab_circle r = slab_surface_wave_circle(c.eps_r, c.thickness_cm, c.freq_ghz);
        if (c.refused) {
            EXPECT_EQ(r.status.kind, outcome::refused);
            EXPECT_EQ(r.status.input, c.refused) << r.status.reason;
            continue;
        }
        ASSERT_TRUE(r.status.ok()) << r.status.input << ": " << r.status.reason;
        EXPECT_EQ(r.modes, c.modes);
        EXPECT_NEAR(r.beta_k0, c.beta_k0, 5e-7);
    }
}

TEST(GratingLobe, CrosshairStopsAtThetaLimitsAndPhiRunsFree) {
    struct step {
        float theta, phi;
        std::string key;
        float want_theta, want_phi;
    };
    const step steps[] = {
        {0, 0, key_extended(key::left), 0, 0},
        {0, 0, key_extended(key::right), 1, 0},
        {90, 10, key_extended(key::right), 90, 10},
        {89, 0, key_extended(key::right), 90, 0},
        {0, 0, key_extended(key::down), 0, -2},
        {30, 362, key_extended(key::up), 30, 364},
        {30, 5, "x", 30, 5},
    };
    for (const auto& s : steps) {
        const crosshair_state r = crosshair_after_key({s.theta, s.phi}, s.key);
        EXPECT_EQ(r.theta_deg, s.want_theta) << s.theta << " " << s.phi;
        EXPECT_EQ(r.phi_deg, s.want_phi) << s.theta << " " << s.phi;
    }
    float u = 0, v = 0;
    crosshair_uv({90, 90}, u, v);
    EXPECT_NEAR(u, 0, 1e-6);
    EXPECT_NEAR(v, 1, 1e-6);
}

}  // namespace
