// The field solver against lines whose quasi-static solution is known exactly (conformal
// mapping), against the published fits in their ranges, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lines/board_lines.h"
#include "lines/field_solver.h"

using namespace miran::numeric;
using namespace miran::lines;

namespace {

using namespace miran::lines;
using shape = field_conductor::shape;
constexpr double inf = std::numeric_limits<double>::infinity();
// The exact forms written with the free-space impedance the solver's constants give
// (60 ln(b/a) rounds eta0 / 2 pi = 59.958 up: 0.07 %, the size of the tolerance).
constexpr double eta0 = 376.730313668;
constexpr double pi = M_PI;

// K(k)/K(k') from the standard library's elliptic integral, independent of the engine's AGM.
double k_ratio(double k) { return std::comp_ellint_1(k) / std::comp_ellint_1(std::sqrt(1 - k * k)); }

struct exact_case {
    const char* name;
    cross_section section;
    double exact_z0_ohm;
    double exact_eps_eff;
    double tolerance;  // relative
};

cross_section cpw_on_half_space(double eps_r, double w, double s) {
    // Zero-thickness strips on the surface of a dielectric filling the whole half space below.
    cross_section c = coplanar_section(eps_r, 1, w, s, 0, false);
    c.layers = {{-inf, 1, eps_r, "eps_r"}};
    return c;
}

std::vector<exact_case> exact_cases() {
    std::vector<exact_case> v;
    for (auto [er, a, b] : {std::tuple{1.0, 1.0, 2.3}, std::tuple{2.1, 0.45, 1.5}, std::tuple{1.0, 1.0, 10.0}})
        v.push_back({"coaxial", coaxial_section(er, a * 1e-3, b * 1e-3),
                     eta0 / (2 * pi) / std::sqrt(er) * std::log(b / a), er, 0.001});
    for (auto [er, d, sep] : {std::tuple{1.0, 1.0, 3.0}, std::tuple{2.25, 1.0, 1.2}, std::tuple{1.0, 0.2, 5.0}})
        v.push_back({"two-wire", two_wire_section(er, d * 1e-3, sep * 1e-3),
                     eta0 / pi / std::sqrt(er) * std::acosh(sep / d), er, 0.002});
    for (auto [er, w, b] : {std::tuple{1.0, 1.0, 2.0}, std::tuple{2.2, 0.2, 2.0}, std::tuple{4.0, 5.0, 1.0}})
        v.push_back({"stripline", stripline_section(er, b * 1e-3, w * 1e-3, 0),
                     eta0 / 4 / std::sqrt(er) * k_ratio(1 / std::cosh(pi * w / (2 * b))), er, 0.003});
    for (auto [er, w, s] : {std::tuple{9.8, 0.5, 0.25}, std::tuple{4.0, 1.0, 0.1}, std::tuple{12.9, 0.1, 0.4}}) {
        const double k = w / (w + 2 * s), eps_eff = (er + 1) / 2;
        v.push_back({"coplanar", cpw_on_half_space(er, w * 1e-3, s * 1e-3), eta0 / 4 / std::sqrt(eps_eff) / k_ratio(k),
                     eps_eff, 0.005});
    }
    return v;
}

TEST(FieldSolver, MatchesTheExactLinesAndItsErrorEstimateBoundsTheError) {
    for (const exact_case& c : exact_cases()) {
        const field_result r = solve_cross_section(c.section);
        ASSERT_TRUE(r.status.ok()) << c.name << ": " << r.status.reason;
        const double z = r.coupled ? r.zdiff_ohm : r.line.z0_ohm;
        const double eps_eff = r.coupled ? r.odd.eps_eff : r.line.eps_eff;
        const double error = std::abs(z / c.exact_z0_ohm - 1);
        EXPECT_LT(error, c.tolerance) << c.name << " " << z << " against " << c.exact_z0_ohm;
        EXPECT_NEAR(eps_eff, c.exact_eps_eff, c.tolerance * c.exact_eps_eff) << c.name;
        EXPECT_GE(r.error_percent / 100, error) << c.name << " " << z << " against " << c.exact_z0_ohm;
        EXPECT_GE(r.mirror_planes, 1) << c.name;
    }
}

TEST(FieldSolver, CoupledStriplineModesMatchTheExactThinStripForms) {
    // Even and odd modes of two strips of no thickness: k_e = tanh(a) tanh(c), k_o = tanh(a) / tanh(c)
    // with a = pi w / 2b, c = pi (w + s) / 2b; Z = eta0 / 4 sqrt(eps_r) K(k')/K(k).
    for (auto [w, s] : {std::pair{1.0, 0.2}, std::pair{0.5, 1.0}}) {
        const double b = 2, er = 2.2, a = pi * w / (2 * b), c = pi * (w + s) / (2 * b);
        const double z_e = eta0 / 4 / std::sqrt(er) / k_ratio(std::tanh(a) * std::tanh(c));
        const double z_o = eta0 / 4 / std::sqrt(er) / k_ratio(std::tanh(a) / std::tanh(c));
        const field_result r = solve_cross_section(coupled_stripline_section(er, b * 1e-3, w * 1e-3, s * 1e-3, 0));
        ASSERT_TRUE(r.status.ok()) << r.status.reason;
        ASSERT_TRUE(r.has_even);
        EXPECT_NEAR(r.even.z0_ohm, z_e, 0.003 * z_e) << "w " << w << " s " << s;
        EXPECT_NEAR(r.odd.z0_ohm, z_o, 0.003 * z_o) << "w " << w << " s " << s;
        EXPECT_NEAR(r.zdiff_ohm, 2 * r.odd.z0_ohm, 1e-9);
        EXPECT_NEAR(r.zcommon_ohm, r.even.z0_ohm / 2, 1e-9);
        // The closed form in the engine is the same exact form.
        const coupled_line f = coupled_stripline(er, b * 1e-3, w * 1e-3, s * 1e-3, 0);
        EXPECT_NEAR(f.z_even_ohm, z_e, 1e-9 * z_e);
        EXPECT_NEAR(f.z_odd_ohm, z_o, 1e-9 * z_o);
    }
}

TEST(FieldSolver, MicrostripWithinHammerstadJensenAccuracy) {
    // The fit's stated accuracy: eps_eff 0.2 % (0.01 <= u <= 100, eps_r <= 128), the air
    // impedance 0.03 %; Z0 carries half of eps_eff's error. Plus the solver's own estimate.
    for (double er : {2.2, 4.4, 10.0})
        for (double u : {0.1, 0.5, 1.0, 3.0, 10.0}) {
            const field_result r = solve_cross_section(microstrip_section(er, 1e-3, u * 1e-3, 0));
            ASSERT_TRUE(r.status.ok()) << r.status.reason;
            const board_line hj = hammerstad_jensen_microstrip(er, 1e-3, u * 1e-3);
            const double field_error = r.error_percent / 100;
            EXPECT_NEAR(r.line.eps_eff, hj.eps_eff, (0.002 + field_error) * hj.eps_eff) << "eps_r " << er << " u " << u;
            EXPECT_NEAR(r.line.z0_ohm, hj.z0_ohm, (0.0013 + field_error) * hj.z0_ohm) << "eps_r " << er << " u " << u;
        }
}

TEST(FieldSolver, CoupledMicrostripWithinTheEvenOddFitsAccuracy) {
    // The even/odd capacitance fit: 3 % for 0.2 <= w/h <= 2, 0.05 <= s/h <= 2.
    for (auto [u, g] :
         {std::pair{0.2, 0.2}, std::pair{0.5, 0.5}, std::pair{1.0, 1.0}, std::pair{2.0, 0.2}, std::pair{2.0, 2.0}}) {
        const field_result r = solve_cross_section(coupled_microstrip_section(4.4, 1e-3, u * 1e-3, g * 1e-3, 0));
        ASSERT_TRUE(r.status.ok()) << r.status.reason;
        const coupled_line f = coupled_microstrip(4.4, 1e-3, u * 1e-3, g * 1e-3, 0);
        EXPECT_NEAR(r.even.z0_ohm, f.z_even_ohm, 0.03 * f.z_even_ohm) << "u " << u << " g " << g;
        EXPECT_NEAR(r.odd.z0_ohm, f.z_odd_ohm, 0.03 * f.z_odd_ohm) << "u " << u << " g " << g;
        EXPECT_GT(r.even.z0_ohm, r.odd.z0_ohm);
        EXPECT_GT(r.even.eps_eff, r.odd.eps_eff);  // the odd mode's field lies more in the air
    }
}

TEST(FieldSolver, AnOffCentreStripSolvesWithoutMirrorsToTheSameAnswer) {
    const field_result centred = solve_cross_section(microstrip_section(4.4, 1e-3, 2e-3, 0));
    cross_section shifted = microstrip_section(4.4, 1e-3, 2e-3, 0);
    shifted.conductors[0].x0 += 0.7e-3, shifted.conductors[0].x1 += 0.7e-3;
    // A ground strip far to one side breaks the mirror without pulling on the field.
    shifted.conductors.push_back({shape::rectangle, -60e-3, 0.5e-3, -59e-3, 0.6e-3, 0, 0, "ground"});
    const field_result r = solve_cross_section(shifted);
    ASSERT_TRUE(r.status.ok()) << r.status.reason;
    EXPECT_EQ(r.mirror_planes, 0);
    EXPECT_NEAR(r.line.z0_ohm, centred.line.z0_ohm, 0.003 * centred.line.z0_ohm);
    EXPECT_NEAR(r.line.eps_eff, centred.line.eps_eff, 0.003 * centred.line.eps_eff);
}

TEST(FieldSolver, ThicknessAddsCapacitance) {
    const field_result thin = solve_cross_section(microstrip_section(4.4, 1e-3, 1e-3, 0));
    const field_result thick = solve_cross_section(microstrip_section(4.4, 1e-3, 1e-3, 0.1e-3));
    ASSERT_TRUE(thick.status.ok()) << thick.status.reason;
    EXPECT_LT(thick.line.z0_ohm, thin.line.z0_ohm * 0.97);
    EXPECT_LT(thick.line.eps_eff, thin.line.eps_eff);  // more of the field above the strip
}

TEST(FieldSolver, RefusesImpossibleSectionsNamingTheInput) {
    struct refusal {
        const char* what;
        cross_section section;
        const char* input;
    };
    cross_section overlap = coupled_microstrip_section(4.4, 1e-3, 1e-3, 1e-3, 0);
    overlap.conductors[1].x1 = overlap.conductors[0].x0 + 1e-4;  // the second strip runs into the first
    cross_section outside = stripline_section(2.2, 2e-3, 1e-3, 0.1e-3);
    outside.ground_below.reset(), outside.ground_above.reset();
    outside.boxed = true, outside.box_x0 = -0.4e-3, outside.box_x1 = 5e-3, outside.box_y0 = 0, outside.box_y1 = 2e-3;
    cross_section unmirrored = coupled_stripline_section(2.2, 2e-3, 1e-3, 0.5e-3, 0);
    unmirrored.conductors[1].x0 -= 0.3e-3;
    cross_section lonely;
    lonely.conductors.push_back({shape::rectangle, 0, 0, 1e-3, 0, 0, 1, "width_cm"});
    cross_section layers = microstrip_section(4.4, 1e-3, 1e-3, 0);
    layers.layers.push_back({0.5e-3, 2e-3, 2.2, "cover"});
    cross_section low_eps = microstrip_section(0.5, 1e-3, 1e-3, 0);
    cross_section buried = microstrip_section(4.4, 1e-3, 1e-3, 0);
    buried.conductors[0].y0 = -0.1e-3;
    const refusal cases[] = {
        {"overlapping conductors", overlap, "gap_cm"},
        {"a zero gap", coplanar_section(4.4, 1e-3, 1e-3, 0, 0, true), "gap_cm"},
        {"a conductor outside the box", outside, "thickness_cm"},
        {"mirror pair broken", unmirrored, "gap_cm"},
        {"nothing to return the current", lonely, "width_cm"},
        {"overlapping layers", layers, "cover"},
        {"eps_r below 1", low_eps, "eps_r"},
        {"a conductor below the ground plane", buried, "width_cm"},
        {"a wire pair that touches", two_wire_section(1, 2e-3, 2e-3), "separation_cm"},
        {"an inner conductor wider than the outer", coaxial_section(1, 2e-3, 1e-3), "outer_radius_cm"},
    };
    for (const refusal& c : cases) {
        const field_result r = solve_cross_section(c.section);
        EXPECT_EQ(r.status.kind, outcome::refused) << c.what;
        EXPECT_EQ(r.status.input, c.input) << c.what << ": " << r.status.reason;
    }
}

}  // namespace
