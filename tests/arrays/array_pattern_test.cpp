// Element fields, array factor, pattern cuts and directivity: limits, invariants
// and an independent full-sphere integration.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arrays/array_pattern.h"
#include "arrays/directivity.h"
#include "arrays/element_fields.h"
#include "arrays/synthesis.h"
#include "numeric/math_functions.h"

using namespace miran::numeric;
using namespace miran::arrays;

namespace {
constexpr float deg = 0.0174533f;
constexpr float k_1ghz = 6.2831853f / 0.3f;

array_setup linear(int n, float d_m, bool closed = true) {
    array_setup a;
    a.nx = n;
    a.k_rad_per_m = k_1ghz;
    a.dx_m = d_m;
    a.closed_form = closed;
    a.amplitude.assign(size_t(n) + 1, 1.0f);
    a.phase_deg.assign(size_t(n) + 1, 0.0f);
    return a;
}

array_setup planar(int nx, int ny, float d_m, float psi_x_deg = 0, float psi_y_deg = 0, bool closed = true) {
    array_setup a;
    a.planar = true;
    a.nx = nx;
    a.ny = ny;
    a.k_rad_per_m = k_1ghz;
    a.dx_m = d_m;
    a.dy_m = d_m;
    a.closed_form = closed;
    a.psi_x_rad = psi_x_deg * deg;
    a.psi_y_rad = psi_y_deg * deg;
    a.amplitude.assign(size_t(nx * ny) + 1, 1.0f);
    a.phase_deg.assign(size_t(nx * ny) + 1, 0.0f);
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            a.phase_deg[size_t((j - 1) * nx + i)] = (i - 1) * psi_x_deg + (j - 1) * psi_y_deg;
    return a;
}

TEST(ElementFields, GroundImagesByPolarization) {
    // Image theory over a perfect ground at height h: a vertical dipole's image is in
    // phase (factor cos(k h cos theta)), a horizontal one's in antiphase (sin); the
    // factor multiplies the free-space field.
    const float k = k_1ghz;
    const struct {
        char polarization;
        float height_m;
        float theta_deg;
    } cases[] = {{'Z', 0.075f, 60}, {'Z', 0.15f, 60}, {'Z', 0.1f, 35},
                 {'X', 0.075f, 60}, {'X', 0.15f, 60}, {'Y', 0.1f, 35}};
    for (const auto& c : cases) {
        const float th = c.theta_deg * 3.14159265f / 180, st = std::sin(th), ct = std::cos(th);
        const float sp = 0.6f, cp = 0.8f;
        float et0 = 0, ep0 = 0, et = 0, ep = 0;
        ASSERT_TRUE(dipfld(c.polarization, st, ct, sp, cp, 0.15f, k, 0, et0, ep0).ok());
        ASSERT_TRUE(dipfld(c.polarization, st, ct, sp, cp, 0.15f, k, c.height_m, et, ep).ok());
        const float g = k * c.height_m * ct;
        const float image = c.polarization == 'Z' ? std::cos(g) : std::sin(g);
        EXPECT_NEAR(et, et0 * image, 1e-5f) << c.polarization << " at " << c.height_m << " m, theta " << c.theta_deg;
        EXPECT_NEAR(ep, ep0 * image, 1e-5f) << c.polarization << " at " << c.height_m << " m, theta " << c.theta_deg;
    }
}

TEST(ElementFields, SingularDirectionsAndUnknownLetters) {
    const float k = k_1ghz;
    float et = 7, ep = 7;
    // Z dipole towards its own axis radiates nothing.
    EXPECT_TRUE(dipfld('Z', 0, 1, 0, 1, 0.15f, k, 0, et, ep).ok());
    EXPECT_EQ(et, 0);
    EXPECT_EQ(ep, 0);
    // X dipole along x (theta 90, phi 0).
    EXPECT_TRUE(dipfld('X', 1, 0, 0, 1, 0.15f, k, 0, et, ep).ok());
    EXPECT_EQ(et, 0);
    EXPECT_EQ(ep, 0);
    // Half-wave X dipole broadside: F = cos 0 - cos(pi/2) = 1.
    dipfld('X', 0, 1, 0, 1, 0.15f, k, 0, et, ep);
    EXPECT_NEAR(et, 1, 1e-5);
    // Above ground at a quarter wavelength the broadside field doubles the sine of 90 degrees.
    dipfld('X', 0, 1, 0, 1, 0.15f, k, 0.075f, et, ep);
    EXPECT_NEAR(et, 1, 1e-5);
    // A letter a routine does not handle is refused and leaves both fields as they were.
    et = ep = 7;
    EXPECT_EQ(dipfld('Q', 0.5f, 0.8f, 0, 1, 0.15f, k, 0, et, ep).input, "polarization");
    EXPECT_EQ(slot_field('Z', 0.5f, 0.8f, 0, 1, 0.15f, k, et, ep).input, "polarization");
    EXPECT_EQ(rect_patch_field('Z', 0.5f, 0.8f, 0, 1, 0.1f, 0.1f, k, et, ep).input, "polarization");
    EXPECT_EQ(circ_patch_field('Z', 0.5f, 0.8f, 0, 1, 0.05f, k, et, ep).input, "polarization");
    EXPECT_EQ(et, 7);
    EXPECT_EQ(ep, 7);
    // element_field presets 1, 1, so an element refused is isotropic for whoever ignores it.
    element_desc slot{element_slot, 'Z', 0.15f, 0, 0, 0};
    EXPECT_FALSE(element_field(slot, 0.5f, 0.8f, 0, 1, k, et, ep).ok());
    EXPECT_EQ(et, 1);
    EXPECT_EQ(ep, 1);
    EXPECT_EQ(element_check(slot, k).input, "polarization");
    EXPECT_TRUE(element_check({element_dipole, 'Z', 0.15f, 0, 0, 0}, k).ok());
    // Circular patch at broadside: E-theta = (J2 - J0) cos phi = -1 for phi = 0.
    circ_patch_field('X', 0, 1, 0, 1, 0.05f, k, et, ep);
    EXPECT_FLOAT_EQ(et, -1);
    EXPECT_FLOAT_EQ(ep, 0);
}

// Each element's domain: inside it the fields are finite, outside it refused by name.
TEST(ElementFields, DomainIsCheckedAndNamed) {
    const float k = k_1ghz;  // 20.94 rad/m: a million radians is 47.7 km
    const struct {
        const char* what;
        element_desc e;
        float k;
        const char* refused;  // nullptr: computed
    } cases[] = {
        {"half-wave dipole", {element_dipole, 'X', 0.15f, 0, 0, 0}, k, nullptr},
        {"dipole of 1E39 cm (the largest float)", {element_dipole, 'X', 3.4e36f, 0, 0, 0}, k, "length_cm"},
        {"dipole 50 km long", {element_dipole, 'X', 5e4f, 0, 0, 0}, k, "length_cm"},
        {"dipole of no length", {element_dipole, 'Y', 0, 0, 0, 0}, k, "length_cm"},
        {"dipole 1E-4 wavelengths above ground", {element_dipole, 'X', 0.15f, 0, 3e-5f, 0}, k, nullptr},
        {"dipole all but on the ground", {element_dipole, 'X', 0.15f, 0, 1e-30f, 0}, k, "height_cm"},
        {"dipole far above ground", {element_dipole, 'Z', 0.15f, 0, 1e30f, 0}, k, "height_cm"},
        {"slot of no length (short-slot limit)", {element_slot, 'Y', 0, 0, 0, 0}, k, nullptr},
        {"slot 1E30 m", {element_slot, 'Y', 1e30f, 0, 0, 0}, k, "length_cm"},
        {"patch of no length", {element_rect_patch, 'X', 0, 0.1f, 0, 0}, k, "length_cm"},
        {"patch of no width", {element_rect_patch, 'X', 0.1f, 0, 0, 0}, k, "width_cm"},
        {"patch 1E30 wide", {element_rect_patch, 'Y', 0.1f, 1e30f, 0, 0}, k, "width_cm"},
        {"circular patch of radius 1E37 m", {element_circ_patch, 'X', 0, 0, 0, 1e37f}, k, "radius_cm"},
        {"circular patch at 0 Hz", {element_circ_patch, 'X', 0, 0, 0, 0.05f}, 0, nullptr},
        {"infinite k", {element_isotropic, 'X', 0, 0, 0, 0}, INFINITY, "freq_ghz"},
        {"NaN k", {element_slot, 'X', 0.1f, 0, 0, 0}, NAN, "freq_ghz"},
        {"kind 6", {6, 'X', 0.1f, 0, 0, 0}, k, "element_kind"},
    };
    for (const auto& c : cases) {
        const engine_status st = element_check(c.e, c.k);
        if (!c.refused) {
            EXPECT_TRUE(st.ok()) << c.what << ": " << st.input << " " << st.reason;
            // Finite over a sweep of directions, and not identically zero.
            double total = 0;
            for (int t = 0; t <= 90; t += 5)
                for (int p = 0; p < 360; p += 15) {
                    float et = 0, ep = 0;
                    ASSERT_TRUE(element_field(c.e, std::sin(t * deg), std::cos(t * deg), std::sin(p * deg),
                                              std::cos(p * deg), c.k, et, ep)
                                    .ok())
                        << c.what;
                    ASSERT_TRUE(std::isfinite(et) && std::isfinite(ep)) << c.what << " at " << t << ", " << p;
                    total += double(et) * et + double(ep) * ep;
                }
            EXPECT_GT(total, 0) << c.what;
        } else {
            EXPECT_EQ(st.kind, outcome::refused) << c.what;
            EXPECT_EQ(st.input, c.refused) << c.what;
        }
    }
    // A direction that is not one: refused before anything is computed.
    float et = 5, ep = 5;
    EXPECT_EQ(dipfld('X', NAN, 1, 0, 1, 0.15f, k, 0, et, ep).input, "direction");
    EXPECT_EQ(circ_patch_field('X', 0, 2, 0, 1, 0.05f, k, et, ep).input, "direction");
    EXPECT_EQ(et, 5);
}

TEST(ElementFields, RectangularPatchIsContinuousAcrossItsLimit) {
    // Resonant length 0.2121 m at 1 GHz: g = (pi / kL)^2 = 0.5, so t = g - u^2 vanishes
    // at phi 30 where sin(theta) = sqrt(0.5) / cos 30, theta = 54.7356 degrees.
    const float k = k_1ghz;
    const float l = 0.2121320f, w = 0.1f;
    const float c30 = std::cos(30 * deg), s30 = std::sin(30 * deg);
    auto e_theta_at = [&](float theta_deg) {
        float et = 0, ep = 0;
        rect_patch_field('X', std::sin(theta_deg * deg), std::cos(theta_deg * deg), s30, c30, l, w, k, et, ep);
        return et;
    };
    const float inside = e_theta_at(54.7356f);  // |t| < 0.001: the limit value
    // The quotient on either side of it, 0.25 degrees away, where the field is close to linear.
    const float outside = (e_theta_at(54.7356f - 0.25f) + e_theta_at(54.7356f + 0.25f)) / 2;
    EXPECT_NEAR(inside / outside, 1, 0.002);
    // Slot at |o| <= 0.001 is 0: a half-wave slot along x seen at theta 90, phi 90 ("X": u = q sin(phi)).
    float et = 3, ep = 3;
    slot_field('X', 1, 0, 1, 0, 0.15f, k, et, ep);
    EXPECT_EQ(et, 0);
    EXPECT_EQ(ep, 0);
}

TEST(ArrayFactor, ClosedFormAgreesWithTheSum) {
    // Uniform amplitudes with progressive phases: the sum equals the closed form.
    for (float psi : {0.0f, -60.0f, 120.0f}) {
        array_setup c = linear(8, 0.12f);
        c.psi_x_rad = psi * deg;
        array_setup s = linear(8, 0.12f, false);
        for (int n = 1; n <= 8; ++n)
            s.phase_deg[size_t(n)] = (n - 8 / 2.0f - 0.5f) * psi;
        for (float u = -1; u <= 1; u += 0.01f)
            EXPECT_NEAR(array_power(c, u, 0) * 64, array_power(s, u, 0), 2e-3) << "psi " << psi << " u " << u;
    }
    array_setup pc = planar(4, 3, 0.2f, 30, -45);
    array_setup ps = planar(4, 3, 0.2f, 30, -45, false);
    for (float u = -0.7f; u <= 0.7f; u += 0.1f)
        for (float v = -0.7f; v <= 0.7f; v += 0.1f)
            EXPECT_NEAR(array_power(pc, u, v) * 144, array_power(ps, u, v), 2e-3);
}

TEST(ArrayFactor, GratingLobeAndSingleElement) {
    // One wavelength spacing: u = 1 is a full grating lobe.
    array_setup a = linear(10, 0.3f);
    EXPECT_NEAR(array_power(a, 1, 0), 1, 1e-4);
    EXPECT_NEAR(array_power(a, 0, 0), 1, 1e-6);
    array_setup p = planar(6, 6, 0.3f);
    EXPECT_NEAR(array_power(p, 1, 0), 1, 1e-4);
    EXPECT_NEAR(array_power(p, 0, -1), 1, 1e-4);
    // A single element: |AF|^2 = 1 in every direction, both forms.
    for (bool closed : {true, false}) {
        EXPECT_FLOAT_EQ(array_power(linear(1, 0.15f, closed), 0.3f, 0.1f), 1);
        EXPECT_FLOAT_EQ(array_power(planar(1, 1, 0.15f, 0, 0, closed), 0.3f, 0.1f), 1);
    }
}

TEST(PatternCut, PointsAnglesAndNormalisation) {
    pattern_cut c = compute_pattern_cut(linear(10, 0.15f), 0, 7);
    ASSERT_EQ(c.points, 27);
    EXPECT_FLOAT_EQ(c.angle_deg[1], -90);
    EXPECT_FLOAT_EQ(c.angle_deg[27], 92);
    c = compute_pattern_cut(linear(10, 0.15f), 0, 1);
    ASSERT_EQ(c.points, 181);
    EXPECT_FLOAT_EQ(c.level_db[91], 0);
    EXPECT_FLOAT_EQ(c.peak, 2);  // isotropic: 1 + 1 times |AF|^2 = 1
    bool floored = false;
    for (int j = 1; j <= c.points; ++j) {
        EXPECT_GE(c.level_db[size_t(j)], -60);
        if (c.level_db[size_t(j)] == -60) floored = true;
    }
    EXPECT_TRUE(floored);  // the nulls of a uniform array lie far below 60 dB
    // Cut at phi 90 along a linear array: the array factor is constant, only the element shows.
    c = compute_pattern_cut(linear(10, 0.15f), 90, 5);
    for (int j = 1; j <= c.points; ++j)
        EXPECT_FLOAT_EQ(c.level_db[size_t(j)], 0);
    // Isotropic planar: E-theta and E-phi are the same cut.
    array_setup p = planar(5, 4, 0.12f, 20, 10);
    c = compute_pattern_cut(p, 30, 2);
    for (int j = 1; j <= c.points; ++j)
        EXPECT_FLOAT_EQ(c.level_db[size_t(j)], c.level_phi_db[size_t(j)]);
}

TEST(PatternCut, ZeroExcitationIsFlatAtTheFloor) {
    array_setup a = linear(6, 0.15f, false);
    a.amplitude.assign(7, 0.0f);
    pattern_cut c = compute_pattern_cut(a, 0, 1);
    EXPECT_EQ(c.peak, 0);
    for (int j = 1; j <= c.points; ++j)
        EXPECT_EQ(c.level_db[size_t(j)], -60);
    directivity_result d = compute_directivity(a, c.peak);
    EXPECT_TRUE(d.zero_excitation);
    EXPECT_TRUE(compute_directivity_reference(a, c.peak).zero_excitation);
}

TEST(PatternCut, ProgressRunsFromOpenToErase) {
    std::vector<int> steps;
    compute_pattern_cut(linear(4, 0.15f), 0, 10, [&](int s) { steps.push_back(s); });
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), -1);
    EXPECT_EQ(steps[steps.size() - 2], 10);
    EXPECT_EQ(steps.back(), 11);
}

// Independent reference: Simpson over the whole sphere, theta 0..pi and phi 0..2 pi, in double.
double full_sphere_directivity_db(const array_setup& a, int n_theta) {
    const double pi = 3.14159265358979;
    const int n_phi = 2 * n_theta;
    double sum = 0, peak = 0;
    for (int i = 0; i <= n_theta; ++i) {
        const double t = pi * i / n_theta;
        const int wi = (i == 0 || i == n_theta) ? 1 : (i % 2 ? 4 : 2);
        for (int j = 0; j <= n_phi; ++j) {
            const double p = 2 * pi * j / n_phi;
            const int wj = (j == 0 || j == n_phi) ? 1 : (j % 2 ? 4 : 2);
            float pt = 0, pp = 0;
            array_direction_power(a, float(std::sin(t)), float(std::cos(t)), float(std::sin(p)), float(std::cos(p)), pt,
                                  pp);
            peak = std::max(peak, double(pt + pp));
            sum += wi * wj * double(pt + pp) * std::sin(t);
        }
    }
    sum *= (pi / n_theta) * (2 * pi / n_phi) / 9;
    return 10 * std::log10(peak * 4 * pi / sum);
}

struct directivity_case {
    const char* what;
    array_setup setup;
    bool symmetric;
};

std::vector<directivity_case> directivity_cases() {
    std::vector<directivity_case> v;
    v.push_back({"linear 10 half-wave broadside", linear(10, 0.15f), true});
    array_setup scanned = linear(16, 0.12f);
    scanned.psi_x_rad = -50 * deg;
    v.push_back({"linear 16 scanned", scanned, true});
    // 4 x 4 half-wave array scanned to theta 30, phi 45: psi = -k d sin30 cos45 (and sin45).
    const float psi = -180 * 0.5f * 0.7071068f;
    v.push_back({"planar 4x4 scanned theta 30 phi 45", planar(4, 4, 0.15f, psi, psi), false});
    v.push_back({"planar 4x4 same, general sum", planar(4, 4, 0.15f, psi, psi, false), false});
    v.push_back({"planar 5x3 scanned along x", planar(5, 3, 0.15f, -70, 0), true});
    // File-like excitation: rows differ in amplitude, phases along x only.
    array_setup rows = planar(3, 3, 0.15f, -40, 0, false);
    for (int i = 1; i <= 3; ++i)
        rows.amplitude[size_t(i)] = 0.3f;  // first row weak: not even in y
    v.push_back({"planar 3x3 uneven rows", rows, false});
    return v;
}

TEST(Directivity, BothRulesMatchTheFullSphere) {
    for (const auto& c : directivity_cases()) {
        EXPECT_EQ(symmetric_about_xz(c.setup), c.symmetric) << c.what;
        const float peak = compute_pattern_cut(c.setup, 0, 1).peak;
        const double want = full_sphere_directivity_db(c.setup, 720);
        const directivity_result ref = compute_directivity_reference(c.setup, peak);
        const directivity_result fast = compute_directivity(c.setup, peak);
        // Simpson and the peak sampled on different grids: a few thousandths of a dB apart.
        EXPECT_NEAR(ref.directivity_db, want, 0.02) << c.what;
        EXPECT_NEAR(fast.directivity_db, ref.directivity_db, 0.005) << c.what;
    }
}

TEST(Directivity, ClassicFigures) {
    // A broadside half-wave-spaced isotropic array has directivity N.
    EXPECT_NEAR(compute_directivity(linear(10, 0.15f), 2).directivity_db, 10 * log10_approx(10), 0.01);
    // One half-wave dipole, vertical or horizontal: 1.64, i.e. 2.15 dB.
    for (char pol : {'Z', 'X', 'Y'}) {
        array_setup dipole = linear(1, 0.15f);
        dipole.element = {element_dipole, pol, 0.15f, 0, 0, 0};
        const float peak = compute_pattern_cut(dipole, 90, 1).peak;
        EXPECT_NEAR(compute_directivity(dipole, peak).directivity_db, 2.15, 0.01) << pol;
        EXPECT_NEAR(compute_directivity_reference(dipole, peak).directivity_db, 2.15, 0.01) << pol;
    }
    // Scanned off the cut and between grid directions: with the steered beam known, the
    // peak is not underestimated (the sphere gives 12.79 dB).
    const float psi = -180 * 0.5f * 0.7071068f;
    array_setup scanned = planar(4, 4, 0.15f, psi, psi);
    const float cut_peak = compute_pattern_cut(scanned, 0, 1).peak;
    EXPECT_LT(compute_directivity(scanned, cut_peak).directivity_db, 12.785);
    scanned.beam_known = true;
    scanned.beam_theta_deg = 30;
    scanned.beam_phi_deg = 45;
    EXPECT_NEAR(compute_directivity(scanned, cut_peak).directivity_db, 12.79, 0.005);
    EXPECT_NEAR(compute_directivity_reference(scanned, cut_peak).directivity_db, 12.79, 0.005);
}

TEST(Directivity, FastPathMatchesReferenceForEveryElementAndExcitation) {
    std::vector<directivity_case> v;
    array_setup dip = linear(7, 0.15f, false);
    dip.element = {element_dipole, 'Y', 0.14f, 0, 0.075f, 0};
    for (int n = 1; n <= 7; ++n)
        dip.amplitude[size_t(n)] = 0.5f + 0.1f * float(n % 3);
    v.push_back({"linear dipoles over ground", dip, true});
    array_setup slot = planar(3, 4, 0.16f, 25, 0);
    slot.element = {element_slot, 'X', 0.15f, 0, 0, 0};
    v.push_back({"planar slots", slot, true});
    array_setup rect = planar(4, 2, 0.14f, 0, 0, false);
    rect.element = {element_rect_patch, 'Y', 0.1f, 0.12f, 0, 0};
    for (size_t m = 1; m < rect.phase_deg.size(); ++m)
        rect.phase_deg[m] = float((m * 37) % 90);
    v.push_back({"planar patches, scattered phases", rect, false});
    array_setup circ = linear(5, 0.2f);
    circ.element = {element_circ_patch, 'X', 0, 0, 0, 0.05f};
    v.push_back({"linear circular patches", circ, true});
    array_setup zdip = linear(4, 0.15f);
    zdip.element = {element_dipole, 'Z', 0.15f, 0, 0, 0};
    v.push_back({"linear Z dipoles", zdip, true});
    for (const auto& c : v) {
        const float peak = compute_pattern_cut(c.setup, 0, 1).peak;
        const directivity_result ref = compute_directivity_reference(c.setup, peak);
        EXPECT_NEAR(compute_directivity(c.setup, peak).directivity_db, ref.directivity_db, 0.005) << c.what;
        EXPECT_GE(ref.peak, peak) << c.what;
    }
}

TEST(Directivity, ResultDoesNotDependOnThreadCount) {
    array_setup a = planar(4, 4, 0.15f, -60, 30, false);
    a.amplitude[3] = 0.2f;
    const directivity_result one = compute_directivity(a, 0, {}, 1);
    for (int t : {2, 3, 8}) {
        const directivity_result many = compute_directivity(a, 0, {}, t);
        EXPECT_EQ(many.directivity_db, one.directivity_db) << t;
        EXPECT_EQ(many.peak, one.peak) << t;
    }
}

}  // namespace
