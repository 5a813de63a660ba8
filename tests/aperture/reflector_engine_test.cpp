#include <gtest/gtest.h>

#include <cmath>

#include "aperture/reflector.h"

namespace {

reflector_inputs dish(float f_over_d, float n, float roughness_m = 0) {
    reflector_inputs in;
    in.freq_ghz = 10;
    in.f_over_d = f_over_d;
    in.diameter_m = 1.0f;
    in.roughness_m = roughness_m;
    in.exponent_n = n;
    return in;
}

// Independent aperture efficiency: cot^2(t0/2) * 2(N+1) * (integral of cos^(N/2) tan(t/2))^2,
// the feed radiating nothing beyond 90 degrees; Simpson's rule in double precision.
double integrated_efficiency(int n, double t0) {
    const double upper = std::fmin(t0, 3.14159265358979 / 2);
    const int steps = 2000;
    const double h = upper / steps;
    double sum = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = i * h;
        const double f = std::pow(std::cos(t), n / 2.0) * std::tan(t / 2);
        sum += f * (i == 0 || i == steps ? 1 : (i % 2 ? 4 : 2));
    }
    const double integral = sum * h / 3;
    const double cot = 1 / std::tan(t0 / 2);
    return cot * cot * 2 * (n + 1) * integral * integral;
}

}  // namespace

TEST(Reflector, FocusInTheAperturePlaneSpillsNothing) {
    for (float n : {2.0f, 4.0f, 6.0f, 8.0f}) {
        const reflector_results r = reflector_characteristics(dish(0.25f, n));
        EXPECT_FLOAT_EQ(r.half_angle_rad, 1.570796f);
        EXPECT_NEAR(r.spillover, 1.0f, 1e-6f) << n;
        EXPECT_NEAR(r.taper, r.aperture, 1e-6f) << n;
    }
}

TEST(Reflector, ClosedFormsMatchTheFeedIntegral) {
    // Each N at a shallow, a typical and a deep dish, including beyond 90 degrees.
    for (float f_over_d : {1.0f, 0.4f, 0.3f, 0.25f, 0.2f}) {
        for (int n : {2, 4, 6, 8}) {
            const reflector_results r = reflector_characteristics(dish(f_over_d, static_cast<float>(n)));
            EXPECT_NEAR(r.aperture, integrated_efficiency(n, r.half_angle_rad), 2e-4)
                << "f/D " << f_over_d << " N " << n;
            EXPECT_NEAR(r.taper * r.spillover, r.aperture, 1e-6f);
            EXPECT_GT(r.spillover, 0.0f);
            EXPECT_LE(r.spillover, 1.0f);
        }
    }
}

TEST(Reflector, HalfAngleOfTheRim) {
    // tan(t0 / 2) = 1 / (4 f/D) on either side of the aperture plane.
    for (float f_over_d : {0.1f, 0.2f, 0.25f, 0.3f, 0.5f, 2.0f})
        EXPECT_NEAR(subtended_half_angle(f_over_d, 0.7f), 2 * std::atan(1 / (4 * f_over_d)), 2e-6f) << f_over_d;
    EXPECT_GT(subtended_half_angle(0.2f, 1.0f), 1.570796f);
}

TEST(Reflector, FeedExponentFromBeamwidth) {
    const struct {
        float beamwidth_deg;
        bool ten_db;
        int n;
    } cases[] = {
        {54.46f, false, 4},  // N = 5.9 is reduced, not rounded up to 6
        {64.0f, false, 4},   // N = 4.2
        {90.0f, false, 2},   // N = 2.0
        {150.0f, false, 2},  // N below 2 is raised to 2
        {20.0f, false, 8},   // N = 45 is cut to 8
        {1e-4f, false, 8},   // too narrow for single precision: still 8
        {90.0f, true, 6},    // 10 dB: N = 6.6
        {179.0f, true, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feed_exponent_from_beamwidth(c.beamwidth_deg, c.ten_db), c.n) << c.beamwidth_deg << " " << c.ten_db;
    for (float b : {0.0f, -10.0f, 180.0f, 200.0f})
        EXPECT_FALSE(feed_beamwidth_valid(b)) << b;
    EXPECT_TRUE(feed_beamwidth_valid(179.9f));
}

TEST(Reflector, RoughnessDirectivityAndBeamwidth) {
    const reflector_results smooth = reflector_characteristics(dish(0.4f, 4));
    EXPECT_FLOAT_EQ(smooth.roughness, 1.0f);
    // lambda / 50 rms: exp(-(4 pi / 50)^2).
    const reflector_results rough = reflector_characteristics(dish(0.4f, 4, 0.03f / 50));
    EXPECT_NEAR(rough.roughness, std::exp(-std::pow(4 * 3.14159265 / 50, 2)), 1e-5);
    EXPECT_NEAR(rough.aperture, smooth.aperture * rough.roughness, 1e-6f);
    // D = (pi D / lambda)^2 e; pi / 0.03 m.
    EXPECT_NEAR(smooth.directivity, std::pow(3.141592665 / 0.03, 2) * smooth.aperture, smooth.directivity * 1e-5);
    EXPECT_NEAR(smooth.directivity_db, 10 * 0.4343f * std::log(smooth.directivity), 1e-4f);
    EXPECT_NEAR(smooth.beamwidth_deg, std::sqrt(33700 / smooth.directivity), 1e-5f);
    // 40 dB gives 1.84 degrees.
    reflector_inputs in = dish(0.4f, 4);
    in.diameter_m = static_cast<float>(0.03 * 100 / (3.141592665 * std::sqrt(smooth.aperture)));
    const reflector_results forty = reflector_characteristics(in);
    EXPECT_NEAR(forty.directivity, 10000.0f, 1.0f);
    EXPECT_NEAR(forty.beamwidth_deg, 1.84f, 0.005f);
}

TEST(Reflector, RefusesWhatCannotBeComputed) {
    EXPECT_TRUE(reflector_geometry_valid(dish(0.4f, 4)));
    EXPECT_FALSE(reflector_geometry_valid(dish(0, 4)));
    reflector_inputs in = dish(0.4f, 4);
    in.freq_ghz = -1;
    EXPECT_FALSE(reflector_geometry_valid(in));
    in = dish(0.4f, 4);
    in.diameter_m = 0;
    EXPECT_FALSE(reflector_geometry_valid(in));
    for (float n : {0.0f, 1.0f, 3.0f, 5.0f, 10.0f, 4.5f})
        EXPECT_FALSE(feed_exponent_valid(n)) << n;
    // A surface rough enough to leave no directivity is flagged rather than printed as -inf.
    EXPECT_FALSE(reflector_characteristics(dish(0.4f, 4, 0.03f)).valid);
    EXPECT_TRUE(reflector_characteristics(dish(0.4f, 4, 0.001f)).valid);
}
