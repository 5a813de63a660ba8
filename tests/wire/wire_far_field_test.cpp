// The far field of solved wire modes: one PWS mode a quarter wavelength long carries the
// half-wave dipole's cosine current exactly, so its field is the closed form
// 60 cos(pi/2 cos psi) / sin psi, in free space and over a ground with its image.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "wire/wire_far_field.h"

using namespace miran::wire;
using cd = std::complex<double>;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180;

// One mode at the origin (free space: along z; over ground: along y at height_m).
wire_radiator half_wave(bool ground, double height_m) {
    wire_radiator r;
    r.k = 2 * pi;  // a wavelength of 1 m
    r.modes = {{}, {0, 0, 0.25, 1}};
    r.currents = {{}, {0.3, -0.2}};
    r.ground = ground;
    r.height_m = height_m;
    r.norm = 1;
    return r;
}

// r E of the cosine current I along the unit axis a, towards (theta, phi).
void closed_form(cd current, const double a[3], double theta, double phi, cd& e_theta, cd& e_phi) {
    const double r[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    const double t[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    const double p[3] = {-std::sin(phi), std::cos(phi), 0};
    const double c = a[0] * r[0] + a[1] * r[1] + a[2] * r[2];
    const double s = std::sqrt(1 - c * c);
    // E = j 60 I cos(pi/2 c) / s along the wire's own theta-hat, (c r - a) / s: a z current
    // gives E_theta = j 60 I cos(pi/2 cos theta) / sin theta, as a current element's j eta k I l / 4 pi.
    const cd e = cd(0, 60) * current * std::cos(pi / 2 * c) / (s * s);
    e_theta = -e * (a[0] * t[0] + a[1] * t[1] + a[2] * t[2]);
    e_phi = -e * (a[0] * p[0] + a[1] * p[1] + a[2] * p[2]);
}

TEST(WireFarField, HalfWaveModeIsTheClosedForm) {
    const double z_axis[3] = {0, 0, 1}, y_axis[3] = {0, 1, 0};
    const double height = 0.37;
    struct direction {
        double theta_deg, phi_deg;
    };
    const direction dirs[] = {{10, 0}, {30, 45}, {60, 200}, {90, 0}, {90, 90.5}, {45, 135}, {120, 300}, {170, 10}};
    for (const bool ground : {false, true}) {
        const wire_radiator r = half_wave(ground, height);
        for (const auto& d : dirs) {
            const double th = d.theta_deg * deg, ph = d.phi_deg * deg;
            const auto f = wire_far_field(r, th, ph);
            cd et, ep;
            closed_form({0.3, -0.2}, ground ? y_axis : z_axis, th, ph, et, ep);
            if (ground) {
                const cd image = std::cos(th) < 0 ? 0.0 : cd(0, 2 * std::sin(2 * pi * height * std::cos(th)));
                et *= image;
                ep *= image;
            }
            EXPECT_NEAR(std::abs(f.e_theta - et), 0, 1e-12) << ground << " " << d.theta_deg << " " << d.phi_deg;
            EXPECT_NEAR(std::abs(f.e_phi - ep), 0, 1e-12) << ground << " " << d.theta_deg << " " << d.phi_deg;
        }
    }
}

TEST(WireFarField, OnTheWireAxisTheFieldVanishesAndStaysFinite) {
    const auto along_z = wire_far_field(half_wave(false, 0), 0, 0.3);
    EXPECT_NEAR(std::abs(along_z.e_theta) + std::abs(along_z.e_phi), 0, 1e-15);
    const auto along_y = wire_far_field(half_wave(true, 0.25), pi / 2, pi / 2);
    EXPECT_NEAR(std::abs(along_y.e_theta) + std::abs(along_y.e_phi), 0, 1e-15);
    // A hair off the axis the mode's pattern keeps its digits (the kernel's cut-off at
    // sin psi < 0.01 would give 0): |E| = 60 |I| cos(pi/2 cos psi) / sin psi ~ 60 |I| pi/2 psi / 2.
    const double psi = 1e-6;
    const auto near = wire_far_field(half_wave(false, 0), psi, 0);
    EXPECT_NEAR(std::abs(near.e_theta), 60 * std::abs(cd(0.3, -0.2)) * pi / 4 * psi, 1e-15);
}

TEST(WireFarField, PatternRefusesAnUnsolvedRadiator) {
    wire_radiator r = half_wave(false, 0);
    r.norm = 0;
    EXPECT_EQ(wire_far_field_pattern(r).status.input, "norm");
    r = half_wave(false, 0);
    r.currents.pop_back();
    EXPECT_EQ(wire_far_field_pattern(r).status.input, "solution");
    const auto p = wire_far_field_pattern(half_wave(true, 0.25));
    ASSERT_TRUE(p.status.ok());
    EXPECT_TRUE(p.upper_half);
}

}  // namespace
