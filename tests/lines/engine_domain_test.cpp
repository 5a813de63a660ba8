// Every lines engine refuses what it cannot compute, naming the input as the screen asks it,
// and says when a valid configuration has no solution; it never answers with a non-finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lines/full_wave.h"
#include "lines/line_calculators.h"
#include "lines/surface_wave.h"

using namespace miran::numeric;
using namespace miran::lines;

namespace {

// Free-space wavenumber in rad/m: 2 pi f / c with f in GHz and c as 0.3 m GHz, so 10 GHz gives
// about 209.4. newrhap and full_wave_problem take k0 where microstrip_full_wave takes the
// frequency, yet a k0 newrhap cannot use is still refused as "freq_ghz".
float k0_of(float freq_ghz) { return freq_ghz * 6.28318533f / 0.3f; }

// One row of the table below. It holds a status already returned by an engine, not a call still to
// be made, so the checking loop only compares.
struct domain_case {
    const char* what;
    engine_status status;
    outcome kind;
    const char* input;  // the refused input; "" for unsolvable
};

// Hands back eps_r as the engine leaves it, because microstrip_full_wave can write to that
// argument: an accepted substrate of 1.0 comes back as 1.001. The status therefore has to leave
// through the reference parameter.
float full_wave_eps_r(float eps_r, float h_m, float w_m, float f_ghz, engine_status& status) {
    // The engine takes height, width, then eps_r, while this helper takes eps_r first. All are
    // floats, so a swapped pair would still compile.
    status = microstrip_full_wave(h_m, w_m, eps_r, f_ghz).status;
    return eps_r;
}

TEST(LinesDomain, RefusalsNameTheTypedInputAndUnsolvableCasesSaySo) {
    // A valid 50 ohm line, so that the attenuation rows using it are refused for their loss inputs
    // and not for the geometry.
    const microstrip_line fr4 = microstrip_design(4.4f, 0.0016f, 50);
    const full_wave_problem p{0.0016f, 0.00306f, 4.4f, k0_of(10)};
    // Stands for an effective permittivity of 3, between 1 (air) and the substrate's 4.4, where a
    // bound wave lies. The row for an unbound wave uses 0.5 k0^2 instead, below the air limit.
    const float beta_sq = 3 * p.k0 * p.k0;
    int counter = 0, evaluations = 0;
    engine_status thin_eps_r;
    // Must run before the table is built, since the "full-wave eps_r below 1" row copies the
    // status filled in here.
    const float eps_r_after_refusal = full_wave_eps_r(0.5f, 0.0016f, 0.003f, 10, thin_eps_r);
    // Exact comparison is right here: the value must come back untouched, with no arithmetic done
    // on it.
    EXPECT_EQ(eps_r_after_refusal, 0.5f) << "a refused eps_r is not raised";
    // Building the array runs the engines, row by row. Lengths are passed in metres although
    // refusals name centimetre inputs, and that conversion can itself overflow: a height of 1e36 m
    // is 1e38 cm and still fits a float (limit about 3.4e38), but the 18 ohm strip is several
    // heights wide and does not.
    const domain_case cases[] = {
        {"microstrip eps_r below 1", microstrip_analysis(0.5f, 0.001f, 0.001f).status, outcome::refused, "eps_r"},
        {"microstrip NaN height", microstrip_analysis(2, NAN, 0.001f).status, outcome::refused, "height_cm"},
        {"microstrip w/h overflows", microstrip_analysis(3, 1e-32f, 1e28f).status, outcome::refused, "width_cm"},
        {"microstrip design width overflows in cm", microstrip_design(3, 1e36f, 18).status, outcome::refused,
         "height_cm"},
        {"microstrip design impedance 0", microstrip_design(3, 0.001f, 0).status, outcome::refused, "z0_ohm"},
        {"microstrip design impedance past exp", microstrip_design(1, 0.001f, 1e4f).status, outcome::refused, "z0_ohm"},
        {"negative loss tangent", microstrip_attenuation(fr4, 4.4f, {10, -0.01f, 5.8e7f}).status, outcome::refused,
         "tan_delta"},
        {"zero loss frequency", microstrip_attenuation(fr4, 4.4f, {0, 0.01f, 5.8e7f}).status, outcome::refused,
         "freq_ghz"},
        {"infinite conductivity", microstrip_attenuation(fr4, 4.4f, {10, 0.01f, INFINITY}).status, outcome::refused,
         "conductivity_s_per_m"},
        {"loss frequency past single precision", microstrip_attenuation(fr4, 4.4f, {1e30f, 0, 5.8e7f}).status,
         outcome::refused, "freq_ghz"},
        {"dielectric loss overflows", microstrip_attenuation(fr4, 4.4f, {10, 3e38f, 5.8e7f}).status, outcome::refused,
         "tan_delta"},
        {"a line never computed", microstrip_attenuation(microstrip_line{}, 4.4f, {10, 0.01f, 5.8e7f}).status,
         outcome::refused, "width_cm"},
        {"stripline thickness at the spacing", stripline_analysis(2.2f, 0.003f, 0.002f, 0.003f).status,
         outcome::refused, "thickness_cm"},
        {"stripline w/1000 past the spacing", stripline_analysis(2.2f, 0.001f, 2, 0).status, outcome::refused,
         "width_cm"},
        {"stripline too thick for its impedance", stripline_design(1, 0.002f, 0.001f, 200).status, outcome::unsolvable,
         ""},
        {"stripline design impedance past exp", stripline_design(10, 0.002f, 0, 1e4f).status, outcome::refused,
         "z0_ohm"},
        {"coaxial radii the wrong way round", coaxial_line(1, 0.002f, 0.001f).status, outcome::refused,
         "outer_radius_cm"},
        {"coaxial b/a overflows", coaxial_line(1, 1e-38f, 1e3f).status, outcome::refused, "outer_radius_cm"},
        {"two-wire separation at the diameter", two_wire_line(1, 0.001f, 0.001f).status, outcome::refused,
         "separation_cm"},
        {"two-wire D/d overflows", two_wire_line(1, 1e-30f, 1e10f).status, outcome::refused, "separation_cm"},
        {"waveguide phase constant overflows", waveguide_modes(0.03f, 0.015f, 1, 3.4e38f).status, outcome::refused,
         "freq_ghz"},
        {"waveguide cut-off overflows", waveguide_modes(1e-38f, 0.01f, 1, 10).status, outcome::refused, "width_cm"},
        {"waveguide below cut-off", waveguide_te10_attenuation(0.02286f, 0.01016f, 1, {6, 0, 5.8e7f}).status,
         outcome::unsolvable, ""},
        // The grating-lobe diagram's numbers: an int overflow and then 8.5 GB.
        {"surface waves past an int", newrhap(6, 0.02f, k0_of(1e10f)).status, outcome::refused, "thickness_cm"},
        {"surface waves by the billion", newrhap(2.2f, 0.0016f, k0_of(9e10f)).status, outcome::refused, "thickness_cm"},
        {"surface-wave eps_r overflows with k0", newrhap(3e38f, 869.4f, k0_of(238)).status, outcome::refused, "eps_r"},
        {"surface-wave slab past single precision", newrhap(1, 3e36f, k0_of(60)).status, outcome::refused,
         "thickness_cm"},
        {"surface-wave frequency NaN", newrhap(2.2f, 0.001f, NAN).status, outcome::refused, "freq_ghz"},
        {"surface-wave frequency denormal", newrhap(2.2f, 0.001f, 1e-40f).status, outcome::refused, "freq_ghz"},
        {"full-wave eps_r below 1", thin_eps_r, outcome::refused, "eps_r"},
        {"full-wave substrate too thin for single precision", check_microstrip_full_wave(1e-14f, 0.001f, 2.2f, 10),
         outcome::refused, "height_cm"},
        {"full-wave strip too narrow electrically", check_microstrip_full_wave(0.001f, 1e-37f, 2.2f, 1e-3f),
         outcome::refused, "width_cm"},
        {"full-wave frequency past single precision", check_microstrip_full_wave(0.023f, 0.001f, 2.2f, 1e38f),
         outcome::refused, "freq_ghz"},
        {"full-wave eps_r past the integral's range", check_microstrip_full_wave(0.001f, 0.001f, 1e6f, 10),
         outcome::refused, "eps_r"},
        {"full-wave line with no bound root",
         [] {
             // A named variable is needed because the engine may write to eps_r, which a literal
             // cannot accept; the lambda keeps it local to this row.
             float eps_r = 2.2f;
             // Each input is acceptable by itself, but k0 h is about 10.5 and the search finds no
             // bound root, hence unsolvable with no input named.
             return microstrip_full_wave(0.005f, 0.05f, eps_r, 100).status;
         }(),
         outcome::unsolvable, ""},
        {"Green's function of an unbound wave", green_eef(p, 0, 0.5f * p.k0 * p.k0, 0).status, outcome::refused,
         "beta"},
        {"Green's function of a problem with no width", green_z0({0.001f, 0, 2, 100}, 0, 1e5f, 0).status,
         outcome::refused, "width_cm"},
        {"odd Simpson count", spectral_integral(p, 0, p.k0, 0, beta_sq, 51).status, outcome::refused, "intervals"},
        {"Simpson range backwards", spectral_integral(p, p.k0, 0, 0, beta_sq, 50).status, outcome::refused, "kx"},
        {"trial permittivity 1", eef_function(p, 1, counter, evaluations, {}).status, outcome::refused, "eps_eff"},
        {"root bounds reversed", fastrt(3, 2, 4, 1e-4f, p, counter, evaluations, {}, {}).status, outcome::refused,
         "eps_eff"},
        {"root scan of no steps", fastrt(2, 3, 0, 1e-4f, p, counter, evaluations, {}, {}).status, outcome::refused,
         "steps"},
    };
    // The checks are EXPECT, not ASSERT, so one run reports every failing row.
    for (const domain_case& c : cases) {
        EXPECT_EQ(int(c.status.kind), int(c.kind)) << c.what << ": " << c.status.input << " " << c.status.reason;
        EXPECT_EQ(c.status.input, c.input) << c.what;
        // Refused and unsolvable rows alike must explain themselves; the wording is left open so
        // that it can change without breaking the test.
        EXPECT_FALSE(c.status.reason.empty()) << c.what;
    }
}

// The table checks only the status for this slab; here the result's contents are checked, then the
// mode limit from both sides.
TEST(LinesDomain, ARefusedModeSearchReturnsAtOnceWithNoModes) {
    // 2.2 / 0.16 cm / 9E10 GHz sized its list for 2E9 modes (8.5 GB) before the bound.
    const surface_wave_modes m = newrhap(2.2f, 0.0016f, k0_of(9e10f));
    EXPECT_EQ(m.count, 0);
    // The count and the list are separate fields, so both must show that nothing was found.
    EXPECT_TRUE(m.beta_over_k0.empty());
    // The bound itself: 1000 modes are listed, 1001 refused.
    const float k0 = k0_of(10), d_per_mode = 3.141592665f / (2 * k0 * std::sqrt(1.2f));
    // A new mode appears at every multiple of d_per_mode, starting at zero thickness; 1.2 is eps_r
    // - 1. At 999.5 steps, cut-offs 0 to 999 have been passed, which makes 1000 modes. The half
    // step keeps float rounding from tipping the count.
    EXPECT_EQ(newrhap(2.2f, 999.5f * d_per_mode, k0).count, max_surface_wave_modes);
    // One step thicker passes cut-off 1000 as well, giving 1001 modes.
    EXPECT_FALSE(newrhap(2.2f, 1000.5f * d_per_mode, k0).status.ok());
}

}  // namespace
