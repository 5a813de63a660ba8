#include <gtest/gtest.h>

#include <cmath>

#include "aperture/aperture_steps.h"
#include "aperture/reflector.h"

using namespace miran::numeric;
using namespace miran::aperture;

namespace {

reflector_inputs dish(float f_over_d, int n, float roughness_m = 0) {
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
    for (int n : {2, 4, 6, 8}) {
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
            const reflector_results r = reflector_characteristics(dish(f_over_d, n));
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
    for (const auto& c : cases) {
        const feed_exponent f = feed_exponent_from_beamwidth(c.beamwidth_deg, c.ten_db);
        EXPECT_TRUE(f.status.ok()) << c.beamwidth_deg;
        EXPECT_EQ(f.n, c.n) << c.beamwidth_deg << " " << c.ten_db;
    }
    for (float b : {0.0f, -10.0f, 180.0f, 200.0f, std::nanf(""), INFINITY}) {
        const feed_exponent f = feed_exponent_from_beamwidth(b, false);
        EXPECT_EQ(f.status.input, "feed_beamwidth_deg") << b;
    }
    EXPECT_TRUE(feed_exponent_from_beamwidth(179.9f, true).status.ok());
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

TEST(Reflector, RefusalsNameTheEntry) {
    const auto with = []<class T>(T reflector_inputs::*field, std::type_identity_t<T> v) {
        reflector_inputs in = dish(0.4f, 4);
        in.*field = v;
        return in;
    };
    const struct {
        const char* name;
        reflector_inputs in;
        const char* input;
    } cases[] = {
        {"zero frequency", with(&reflector_inputs::freq_ghz, 0), "freq_ghz"},
        {"zero f/D", with(&reflector_inputs::f_over_d, 0), "f_over_d"},
        {"NaN diameter", with(&reflector_inputs::diameter_m, std::nanf("")), "diameter_cm"},
        {"negative roughness", with(&reflector_inputs::roughness_m, -0.001f), "roughness_cm"},
        {"N of 5", with(&reflector_inputs::exponent_n, 5), "exponent_n"},
        // A rim seen at no angle from the focus: no efficiencies to speak of.
        {"f/D of 1E30", with(&reflector_inputs::f_over_d, 1e30f), "f_over_d"},
        // (pi D / lambda)^2 overflows.
        {"dish of 1E30 m", with(&reflector_inputs::diameter_m, 1e30f), "diameter_cm"},
        // Smaller than a wavelength: a directivity near 0 dB, no pencil beam to estimate.
        {"dish of 1 cm", with(&reflector_inputs::diameter_m, 0.01f), "diameter_cm"},
        // A wavelength of rms roughness leaves nothing (exp(-158), below single precision).
        {"roughness of a wavelength", with(&reflector_inputs::roughness_m, 0.03f), "roughness_cm"},
    };
    EXPECT_TRUE(reflector_characteristics(dish(0.4f, 4, 0.001f)).status.ok());
    for (const auto& c : cases) {
        const reflector_results r = reflector_characteristics(c.in);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.name;
        EXPECT_EQ(r.status.input, c.input) << c.name << ": " << r.status.reason;
        EXPECT_EQ(r.beamwidth_deg, 0.0f) << c.name << ": a refusal carries no results";
    }
    // The dish entries are checked before the feed is asked.
    EXPECT_TRUE(reflector_dish_check(with(&reflector_inputs::exponent_n, 5)).ok());
    EXPECT_EQ(reflector_dish_check(with(&reflector_inputs::roughness_m, INFINITY)).input, "roughness_cm");
}

TEST(Reflector, RoughSurfacesAt24GHzKeepABeamOrAreRefused) {
    // 24 GHz, a 10 cm dish with f/D 0.4 and a cos^4 feed: 1 cm rms roughness leaves exp(-101)
    // of the directivity (33700 / D overflowed to an infinite beamwidth), 0.3 cm leaves
    // exp(-9.1), a "beamwidth" of about 790 degrees. Both are refused naming the roughness;
    // 0.05 cm, still a pencil beam, is computed.
    reflector_inputs in = dish(0.4f, 4);
    in.freq_ghz = 24;
    in.diameter_m = 0.1f;
    for (float rough_cm : {1.0f, 0.3f}) {
        in.roughness_m = rough_cm / 100;
        const reflector_results r = reflector_characteristics(in);
        EXPECT_EQ(r.status.input, "roughness_cm") << rough_cm;
    }
    in.roughness_m = 0.0005f;
    const reflector_results r = reflector_characteristics(in);
    ASSERT_TRUE(r.status.ok());
    // Ruze: exp(-(4 pi 0.05 / 1.25)^2) = 0.7767.
    EXPECT_NEAR(r.roughness, 0.7767f, 1e-4f);
    EXPECT_LT(r.beamwidth_deg, 180.0f);
}

TEST(Reflector, EveryExtremeEntryIsRefusedOrFinite) {
    const float extremes[] = {0.0f,  -0.0f,   1e-45f, 1.17549435e-38f, 1e-20f,   0.25f,     1,
                              1e20f, 3.4e38f, -1,     -3.4e38f,        INFINITY, -INFINITY, std::nanf("")};
    for (int field = 0; field < 4; ++field)
        for (float v : extremes)
            for (int n : {2, 4, 6, 8}) {
                reflector_inputs in = dish(0.4f, n, 0.0001f);
                float* slot[] = {&in.freq_ghz, &in.f_over_d, &in.diameter_m, &in.roughness_m};
                *slot[field] = v;
                const reflector_results r = reflector_characteristics(in);
                if (!r.status.ok()) continue;
                for (float x : {r.half_angle_rad, r.spillover, r.taper, r.roughness, r.aperture, r.directivity,
                                r.directivity_db, r.beamwidth_deg})
                    EXPECT_TRUE(std::isfinite(x)) << "field " << field << " value " << v << " N " << n;
            }
}
