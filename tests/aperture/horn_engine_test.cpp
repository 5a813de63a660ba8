#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "aperture/aperture_steps.h"
#include "aperture/conical_horn.h"
#include "aperture/horn_pattern.h"
#include "aperture/rectangular_horn.h"

using namespace miran::numeric;
using namespace miran::aperture;

namespace {

rectangular_horn_inputs x_band_horn(float increment_deg = 2) {
    // 10 GHz: lambda = 3 cm. A moderate horn with noticeable phase errors.
    rectangular_horn_inputs in;
    in.freq_ghz = 10;
    in.b_e_plane_m = 0.10f;
    in.a_h_plane_m = 0.14f;
    in.length_m = 0.30f;
    in.increment_deg = increment_deg;
    return in;
}

conical_horn_inputs conical(float radius_m, float length_m, float increment_deg = 2) {
    conical_horn_inputs in;
    in.freq_ghz = 10;
    in.radius_m = radius_m;
    in.length_m = length_m;
    in.increment_deg = increment_deg;
    return in;
}

float at_angle(const horn_pattern_store& st, const std::vector<float>& levels, float angle_deg) {
    for (int i = 1; i <= st.count; ++i)
        if (std::fabs(st.angles_deg[static_cast<size_t>(i)] - angle_deg) < 1e-3f) return levels[static_cast<size_t>(i)];
    ADD_FAILURE() << "no point at " << angle_deg;
    return 0;
}

}  // namespace

TEST(PatternStore, IncrementSetsPointsAndSpan) {
    const struct {
        float d;
        int count;
        float last;
    } cases[] = {
        {2, 91, 90},        // the start value
        {7, 27, 91},        // 90 / 7 = 12.86 rounds to 13 points a side
        {4, 45, 88},        // 22.5 rounds to 22 (half to even)
        {90, 3, 90},        // the widest accepted
        {2.4f, 77, 91.2f},  // 90 / 2.4 is 37.5 in single precision: 38, half to even
        {7.2f, 25, 86.4f},  // 12.5 in single precision: 12
        {0.0501f, 3593, 89.9796f},
    };
    for (const auto& c : cases) {
        horn_pattern_store st;
        ASSERT_TRUE(reset_pattern_store(st, c.d).ok()) << c.d;
        EXPECT_EQ(st.count, c.count) << c.d;
        EXPECT_NEAR(st.angles_deg[1], -c.last, 1e-4f) << c.d;
        EXPECT_FLOAT_EQ(st.angles_deg[static_cast<size_t>(st.n + 1)], 0.0f) << c.d;
        EXPECT_NEAR(st.angles_deg[static_cast<size_t>(st.count)], c.last, 1e-4f) << c.d;
        EXPECT_FLOAT_EQ(st.e_plane_db[static_cast<size_t>(st.count)], -60.0f);
    }
}

TEST(PatternStore, IncrementLimits) {
    // At least 3 points and never more than a plot holds (3,600).
    const struct {
        float d;
        bool ok;
    } cases[] = {
        {0, false},      {-2, false},  {0.02f, false},         {0.05f, false},    {0.0501f, true}, {90, true},
        {90.01f, false}, {180, false}, {std::nanf(""), false}, {INFINITY, false}, {-0.0f, false},  {1e-45f, false},
    };
    for (const auto& c : cases) {
        const engine_status status = pattern_increment_check(c.d);
        EXPECT_EQ(status.ok(), c.ok) << c.d;
        horn_pattern_store st;
        EXPECT_EQ(reset_pattern_store(st, c.d).ok(), c.ok) << c.d;
        if (c.ok) {
            EXPECT_LE(st.count, 3600) << c.d;
        } else {
            EXPECT_EQ(status.input, "increment_deg") << c.d;
            EXPECT_EQ(st.count, 0) << c.d;
        }
    }
}

TEST(PatternStore, LevelFloors) {
    EXPECT_FLOAT_EQ(field_level_db(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(field_level_db(0.001f), -60.0f);
    EXPECT_NEAR(field_level_db(0.0011f), -59.17f, 0.01f);
    EXPECT_FLOAT_EQ(field_level_db(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(field_level_db(std::nanf("")), -60.0f);
    EXPECT_FLOAT_EQ(field_level_db(INFINITY), -60.0f);
    EXPECT_FLOAT_EQ(power_level_db(INFINITY), -60.0f);
    EXPECT_FLOAT_EQ(power_level_db(1e-6f), -60.0f);
    EXPECT_NEAR(power_level_db(0.5f), -3.0103f, 1e-3f);
}

TEST(RectangularHorn, PyramidalDirectivityIsTheProductOfTheSectoralOnes) {
    // D_pyramidal = pi lambda^2 / (32 a b) * D_E * D_H for the same a, b, L.
    const rectangular_horn_inputs in = x_band_horn();
    const float lambda = 0.03f;
    const float de = rectangular_horn_characteristics(e_plane_sectoral, in).directivity;
    const float dh = rectangular_horn_characteristics(h_plane_sectoral, in).directivity;
    const float dp = rectangular_horn_characteristics(pyramidal, in).directivity;
    EXPECT_NEAR(dp, 3.14159265f * lambda * lambda / (32 * in.a_h_plane_m * in.b_e_plane_m) * de * dh, dp * 1e-5f);
}

TEST(RectangularHorn, LongHornTendsToTheOpenWaveguideAperture) {
    // With no phase error the E-plane sectoral directivity is that of a uniform by
    // cosine aperture: 32 a b / (pi lambda^2).
    rectangular_horn_inputs in = x_band_horn();
    in.length_m = 1000;
    const rectangular_horn_results r = rectangular_horn_characteristics(e_plane_sectoral, in);
    EXPECT_NEAR(r.directivity, 32 * 0.14f * 0.10f / (3.14159265f * 0.03f * 0.03f), 0.05f);
    EXPECT_NEAR(r.phase_error_e_deg, 360 * 0.01f / (8 * 0.03f * 1000), 1e-6f);
}

TEST(RectangularHorn, PhaseErrorsAndOptimumDimensions) {
    const rectangular_horn_results r = rectangular_horn_characteristics(pyramidal, x_band_horn());
    EXPECT_NEAR(r.phase_error_e_deg, 360 * 0.01f / (8 * 0.03f * 0.3f), 1e-3f);    // 50 deg
    EXPECT_NEAR(r.phase_error_h_deg, 360 * 0.0196f / (8 * 0.03f * 0.3f), 1e-3f);  // 98 deg
    EXPECT_NEAR(r.optimum_e_cm, 100 * std::sqrt(2 * 0.03f * 0.3f), 1e-4f);
    EXPECT_NEAR(r.optimum_h_cm, 100 * std::sqrt(3 * 0.03f * 0.3f), 1e-4f);
    EXPECT_TRUE(r.status.ok());
    EXPECT_NEAR(r.directivity_db, 10 * std::log(r.directivity) * 0.4343f, 1e-4f);
}

TEST(RectangularHorn, EveryTypeReadsZeroDbAtBoresightInBothPlanes) {
    for (int kind = 1; kind <= 3; ++kind) {
        horn_pattern_store st;
        rectangular_horn_patterns(kind, x_band_horn(), st);
        ASSERT_EQ(st.count, 91);
        EXPECT_NEAR(at_angle(st, st.e_plane_db, 0), 0.0f, 1e-4f) << kind;
        EXPECT_NEAR(at_angle(st, st.h_plane_db, 0), 0.0f, 1e-4f) << kind;
        for (int i = 1; i <= st.count; ++i) {
            EXPECT_EQ(st.e_plane_db[static_cast<size_t>(i)], st.e_plane_db[static_cast<size_t>(st.count + 1 - i)]);
            EXPECT_GE(st.h_plane_db[static_cast<size_t>(i)], -60.0f);
        }
    }
}

TEST(RectangularHorn, FlaredRulesTendToTheUnflaredOnesWithoutPhaseError) {
    // A tiny phase-error parameter leaves a uniform (E) or cosine (H) aperture.
    const float b_w = 3.0f, a_w = 4.0f, small = 0.002f;
    for (float deg : {0.0f, 6.0f, 10.0f, 14.0f, 30.0f, 60.0f}) {
        const float r = deg * 0.0174533f;
        EXPECT_NEAR(flared_e_field(small, b_w, r), uniform_field(b_w, r), 2e-3f) << deg;
        const float h0 = flared_h_magnitude(small, a_w, 0);
        EXPECT_NEAR((std::cos(r) + 1) * 0.5f * flared_h_magnitude(small, a_w, r) / h0, cosine_field(a_w, r), 3e-3f)
            << deg;
    }
}

TEST(RectangularHorn, UnflaredRulesAtTheirSpecialPoints) {
    const float r30 = 30 * 0.0174533f;
    // 2 a_w sin(theta) = 1: the removable singularity takes pi / 4.
    EXPECT_NEAR(cosine_field(1.0f, r30), (std::cos(r30) + 1) * 0.5f * 0.785398f, 1e-5f);
    // First null of the cosine aperture: 2 a_w sin(theta) = 3.
    EXPECT_NEAR(cosine_field(3.0f, r30), 0.0f, 1e-5f);
    // Uniform aperture: a null at b_w sin(theta) = 1, and 1 at boresight.
    EXPECT_NEAR(uniform_field(2.0f, r30), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(uniform_field(2.0f, 0.0f), 1.0f);
    // The H-plane sectoral horn's E-plane null is floored.
    rectangular_horn_inputs in = x_band_horn();
    in.b_e_plane_m = 0.06f;  // 2 wavelengths
    horn_pattern_store st;
    rectangular_horn_patterns(h_plane_sectoral, in, st);
    EXPECT_FLOAT_EQ(at_angle(st, st.e_plane_db, 30), -60.0f);
    EXPECT_FLOAT_EQ(at_angle(st, st.e_plane_db, -30), -60.0f);
}

namespace {
rectangular_horn_inputs horn_with(std::initializer_list<std::pair<float rectangular_horn_inputs::*, float>> changes) {
    rectangular_horn_inputs in = x_band_horn();
    for (const auto& [field, value] : changes)
        in.*field = value;
    return in;
}
}  // namespace

TEST(RectangularHorn, RefusalsNameTheEntry) {
    // Each entry under the name the screen asks it in; a result that leaves single
    // precision names the dimension it grows or shrinks with.
    using in_t = rectangular_horn_inputs;
    const struct {
        const char* name;
        int kind;
        rectangular_horn_inputs in;
        const char* input;
    } cases[] = {
        {"zero frequency", pyramidal, horn_with({{&in_t::freq_ghz, 0}}), "freq_ghz"},
        {"NaN frequency", pyramidal, horn_with({{&in_t::freq_ghz, std::nanf("")}}), "freq_ghz"},
        {"negative b", pyramidal, horn_with({{&in_t::b_e_plane_m, -1}}), "e_plane_cm"},
        {"infinite a", pyramidal, horn_with({{&in_t::a_h_plane_m, INFINITY}}), "h_plane_cm"},
        {"zero length", pyramidal, horn_with({{&in_t::length_m, 0}}), "length_cm"},
        {"increment zero", pyramidal, horn_with({{&in_t::increment_deg, 0}}), "increment_deg"},
        {"increment 91", pyramidal, horn_with({{&in_t::increment_deg, 91}}), "increment_deg"},
        // b^2 overflows: an infinite phase error.
        {"huge b", e_plane_sectoral, horn_with({{&in_t::b_e_plane_m, 1e25f}}), "e_plane_cm"},
        // The H-plane Fresnel term cancels to 0 in single precision: no directivity in dB.
        {"vanishing a", h_plane_sectoral, horn_with({{&in_t::a_h_plane_m, 1e-9f}}), "h_plane_cm"},
        // lambda L overflows, and the optimum dimension with it.
        {"long horn at a low frequency", pyramidal, horn_with({{&in_t::freq_ghz, 1e-30f}, {&in_t::length_m, 1e30f}}),
         "length_cm"},
    };
    EXPECT_TRUE(rectangular_horn_check(pyramidal, x_band_horn()).ok());
    for (const auto& c : cases) {
        const rectangular_horn_results r = rectangular_horn_characteristics(c.kind, c.in);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.name;
        EXPECT_EQ(r.status.input, c.input) << c.name << ": " << r.status.reason;
        EXPECT_FALSE(r.status.reason.empty()) << c.name;
        horn_pattern_store st;
        EXPECT_FALSE(rectangular_horn_patterns(c.kind, c.in, st).ok()) << c.name;
        EXPECT_EQ(st.count, 0) << c.name << ": a refused pattern leaves the store as it was";
    }
    for (int kind : {0, 4, -1}) {
        EXPECT_EQ(rectangular_horn_check(kind, x_band_horn()).input, "horn_type") << kind;
    }
}

TEST(HornProgress, EachPassRunsFromMinusOneToEleven) {
    std::vector<int> steps;
    horn_pattern_store st;
    rectangular_horn_patterns(pyramidal, x_band_horn(7), st, [&](int s) { steps.push_back(s); });
    // Two passes of n = 13 points plus boresight, each framed by -1 and 11.
    ASSERT_EQ(steps.size(), 2u * (14 + 2));
    for (size_t pass = 0; pass < 2; ++pass) {
        const size_t base = pass * 16;
        EXPECT_EQ(steps[base], -1);
        EXPECT_EQ(steps[base + 1], 0);
        EXPECT_EQ(steps[base + 14], 10);
        EXPECT_EQ(steps[base + 15], 11);
        for (size_t i = base + 2; i <= base + 14; ++i)
            EXPECT_GE(steps[i], steps[i - 1]);
    }
    steps.clear();
    conical_horn_patterns(smooth_conical, conical(0.05f, 0.2f, 7), st, [&](int s) { steps.push_back(s); });
    EXPECT_EQ(steps.size(), 16u);  // one pass for both planes
}

TEST(ConicalHorn, DirectivityFits) {
    EXPECT_FLOAT_EQ(conical_loss_db(0), 0.8f);
    EXPECT_NEAR(conical_loss_db(0.375f), 2.91f, 0.005f);  // at the optimum radius
    EXPECT_NEAR(corrugated_efficiency(0), 0.9955f, 1e-4f);
    // s = 0.375: a = 3 cm at lambda = 3 cm needs L = a^2 / (2 lambda s) = 4 cm.
    const conical_horn_inputs in = conical(0.03f, 0.04f);
    EXPECT_NEAR(conical_phase_parameter(in), 0.375f, 1e-6f);
    const conical_horn_results r = conical_horn_characteristics(smooth_conical, in);
    EXPECT_NEAR(r.phase_error_deg, 135.0f, 1e-3f);
    EXPECT_NEAR(r.directivity_db, 20 * std::log(6.2831853f) * 0.4343f - 2.912f, 2e-3f);
    // The optimum radius: sqrt(3 lambda L) / 2, where s = 0.375.
    EXPECT_NEAR(r.optimum_radius_cm, 100 * std::sqrt(3 * 0.03f * 0.04f) / 2, 1e-4f);
    const conical_horn_results c = conical_horn_characteristics(corrugated_conical, in);
    const float x = 6.2831853f * 0.375f;
    EXPECT_NEAR(c.directivity_db,
                10 * 0.4343f * std::log(5.0265483f * 5.0265483f * 1.22f * (6.1f - std::cos(x)) / (x * x + 6.25f)),
                1e-4f);
}

TEST(ConicalHorn, RingCountStaysBetweenTwoAndEight) {
    const struct {
        float a_over_lambda;
        int rings;
    } cases[] = {
        {1e-6f, 2}, {0.33f, 2}, {0.34f, 3}, {1.0f, 4}, {3.0f, 6}, {3.99f, 8}, {4.0f, 8}, {40.0f, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ring_count(c.a_over_lambda * 0.03f, 0.03f), c.rings) << c.a_over_lambda;
    // 2 cm at 15 GHz: 1.5 a / lambda + 2 is 3.5 in single precision, half to even.
    EXPECT_EQ(ring_count(0.02f, 0.3f / 15.0f), 4);
}

TEST(ConicalHorn, RingIntegralsSumToTheWholeApertureIntegral) {
    // Sum over rings = integral from 0 to a of exp(-i k rho^2 / 2L) = sigma (C(a/sigma) - i S(a/sigma)).
    const conical_horn_inputs in = conical(0.06f, 0.2f);
    const ring_integrals rings = conical_ring_integrals(in);
    EXPECT_EQ(rings.count, 5);
    double re = 0, im = 0;
    for (int j = 1; j <= rings.count; ++j) {
        re += rings.re[static_cast<size_t>(j)];
        im += rings.im[static_cast<size_t>(j)];
    }
    // Independent midpoint integration of the same phase term.
    const double k = 2 * 3.14159265358979 / 0.03;
    double re_ref = 0, im_ref = 0;
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) {
        const double rho = (i + 0.5) * 0.06 / steps;
        re_ref += std::cos(k * rho * rho / 0.4) * 0.06 / steps;
        im_ref -= std::sin(k * rho * rho / 0.4) * 0.06 / steps;
    }
    EXPECT_NEAR(re, re_ref, 1e-5);
    EXPECT_NEAR(im, im_ref, 1e-5);
}

TEST(ConicalHorn, PatternsNormalisedAtBoresight) {
    for (int kind : {smooth_conical, corrugated_conical}) {
        horn_pattern_store st;
        conical_horn_patterns(kind, conical(0.06f, 0.2f), st);
        EXPECT_NEAR(at_angle(st, st.e_plane_db, 0), 0.0f, 1e-5f) << kind;
        EXPECT_NEAR(at_angle(st, st.h_plane_db, 0), 0.0f, 1e-5f) << kind;
        if (kind == corrugated_conical) {
            EXPECT_EQ(st.e_plane_db, st.h_plane_db);
        } else {
            // The smooth horn's H-plane tapers faster than its E-plane away from boresight.
            EXPECT_LT(at_angle(st, st.h_plane_db, 20), at_angle(st, st.e_plane_db, 20));
        }
        EXPECT_LT(at_angle(st, st.e_plane_db, 10), -0.5f);
    }
}

TEST(ConicalHorn, RefusalsNameTheEntry) {
    const struct {
        const char* name;
        conical_horn_inputs in;
        int kind;
        const char* input;
    } cases[] = {
        {"zero radius", conical(0, 0.2f), smooth_conical, "radius_cm"},
        {"negative length", conical(0.06f, -1), smooth_conical, "length_cm"},
        {"increment zero", conical(0.06f, 0.2f, 0), smooth_conical, "increment_deg"},
        {"increment 100", conical(0.06f, 0.2f, 100), corrugated_conical, "increment_deg"},
        {"zero frequency", {0, 0.06f, 0.2f, 2}, smooth_conical, "freq_ghz"},
        {"unknown kind", conical(0.06f, 0.2f), 3, "horn_type"},
        // a^2 overflows: the phase error and the cubic loss fit with it.
        {"huge radius", conical(1e25f, 0.2f), smooth_conical, "radius_cm"},
        {"huge radius, corrugated", conical(1e25f, 0.2f), corrugated_conical, "radius_cm"},
        // s = a^2 / (2 lambda L) = 1.5 at 10 GHz: the loss fit gives -2.7 dB.
        {"phase error beyond the loss fit", conical(0.094868f, 0.1f), smooth_conical, "radius_cm"},
    };
    // s = 1.2, where the fit still gives a loss (5.8 dB), and the corrugated horn's
    // own efficiency fit at s = 1.5, are computed as before.
    EXPECT_TRUE(conical_horn_characteristics(smooth_conical, conical(0.084853f, 0.1f)).status.ok());
    EXPECT_TRUE(conical_horn_characteristics(corrugated_conical, conical(0.094868f, 0.1f)).status.ok());
    EXPECT_TRUE(conical_horn_characteristics(smooth_conical, conical(0.06f, 0.2f)).status.ok());
    for (const auto& c : cases) {
        const conical_horn_results r = conical_horn_characteristics(c.kind, c.in);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.name;
        EXPECT_EQ(r.status.input, c.input) << c.name << ": " << r.status.reason;
        horn_pattern_store st;
        EXPECT_FALSE(conical_horn_patterns(c.kind, c.in, st).ok()) << c.name;
        EXPECT_EQ(st.count, 0) << c.name;
    }
}

TEST(Horns, EveryExtremeEntryIsRefusedOrFinite) {
    // The float values a typo or another front end can hand over, in every entry of every
    // horn: each answer is a refusal or finite results and a finite pattern.
    const float extremes[] = {0.0f, -0.0f, 1e-45f,  -1e-45f,  1.17549435e-38f, 1e-30f,    1e-6f,        1,
                              1e6f, 1e30f, 3.4e38f, -3.4e38f, INFINITY,        -INFINITY, std::nanf("")};
    auto finite = [](const horn_pattern_store& st) {
        for (int i = 1; i <= st.count; ++i)
            if (!std::isfinite(st.e_plane_db[static_cast<size_t>(i)]) ||
                !std::isfinite(st.h_plane_db[static_cast<size_t>(i)]))
                return false;
        return true;
    };
    for (int field = 0; field < 4; ++field) {
        for (float v : extremes) {
            rectangular_horn_inputs in = x_band_horn(10);
            float* slot[] = {&in.freq_ghz, &in.b_e_plane_m, &in.a_h_plane_m, &in.length_m};
            *slot[field] = v;
            for (int kind = 1; kind <= 3; ++kind) {
                const rectangular_horn_results r = rectangular_horn_characteristics(kind, in);
                if (r.status.ok()) {
                    EXPECT_TRUE(std::isfinite(r.phase_error_e_deg) && std::isfinite(r.phase_error_h_deg) &&
                                std::isfinite(r.optimum_e_cm) && std::isfinite(r.optimum_h_cm) &&
                                std::isfinite(r.directivity_db) && r.directivity > 0)
                        << "field " << field << " value " << v << " kind " << kind;
                }
                horn_pattern_store st;
                if (rectangular_horn_patterns(kind, in, st).ok()) {
                    EXPECT_TRUE(finite(st)) << "field " << field << " value " << v << " kind " << kind;
                }
            }
            if (field == 3) continue;
            conical_horn_inputs cin = conical(0.06f, 0.2f, 10);
            float* cslot[] = {&cin.freq_ghz, &cin.radius_m, &cin.length_m};
            *cslot[field] = v;
            for (int kind : {smooth_conical, corrugated_conical}) {
                const conical_horn_results r = conical_horn_characteristics(kind, cin);
                if (r.status.ok()) {
                    EXPECT_TRUE(std::isfinite(r.phase_error_deg) && std::isfinite(r.optimum_radius_cm) &&
                                std::isfinite(r.directivity_db))
                        << "field " << field << " value " << v << " kind " << kind;
                }
                horn_pattern_store st;
                if (conical_horn_patterns(kind, cin, st).ok()) {
                    EXPECT_TRUE(finite(st)) << "field " << field << " value " << v << " kind " << kind;
                }
            }
        }
    }
}
