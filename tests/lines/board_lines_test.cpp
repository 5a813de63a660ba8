// The board lines as the catalogue runs them: the field check beside a closed form, roughness,
// physical length, thickness, and the refusals of impossible cross-sections.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "lines/board_lines.h"
#include "lines/lines_catalog.h"

using namespace miran::numeric;
using namespace miran::lines;

namespace {

// Searches the catalogue for an exact name and hands back a reference into it, so nothing is
// copied. An unknown name throws with that name as the message, which ends the calling test
// instead of letting it run on with a different line.
const analysis_desc& analysis(const std::string& name) {
    for (const analysis_desc& a : lines_catalog())
        if (a.name == name) return a;
    throw std::runtime_error(name);
}

// Starts from the analysis's own defaults and overwrites just the inputs given, so each test
// states only what matters to it. The maps are written through operator[], so a misspelt input
// name is added as a new entry and not reported here.
analysis_result run(const std::string& name, const std::map<std::string, double>& numbers,
                    const std::map<std::string, std::string>& texts = {}) {
    const analysis_desc& a = analysis(name);
    input_values v = a.defaults();
    for (const auto& [k, x] : numbers)
        v.numbers[k] = x;
    for (const auto& [k, t] : texts)
        v.texts[k] = t;
    return a.run(v, {});
}

// A missing value records a failure but does not stop the test. The NAN returned then fails the
// caller's near, less-than and greater-than checks as well, since comparisons with NAN are false.
double value(const analysis_result& r, const std::string& name) {
    for (const result_value& v : r.values)
        if (v.name == name) return v.value;
    ADD_FAILURE() << "no " << name;
    return NAN;
}
// Asks for presence without recording a failure, which value() would do, so a test can assert that
// a result is absent.
bool has(const analysis_result& r, const std::string& name) {
    for (const result_value& v : r.values)
        if (v.name == name) return true;
    return false;
}

TEST(BoardLines, FieldCheckSitsBesideEachClosedForm) {
    struct c {
        const char* analysis;
        std::map<std::string, double> in;
    };
    const c cases[] = {
        {"microstrip", {{"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 0.306}}},
        {"stripline", {{"eps_r", 2.2}, {"spacing_cm", 0.32}, {"width_cm", 0.25}, {"thickness_cm", 0.01}}},
        {"coaxial-line", {{"eps_r", 2.1}, {"inner_radius_cm", 0.045}, {"outer_radius_cm", 0.15}}},
        {"two-wire-line", {{"eps_r", 1}, {"diameter_cm", 0.1}, {"separation_cm", 0.3}}},
        {"cpw", {{"eps_r", 9.8}, {"height_cm", 0.0635}, {"width_cm", 0.05}, {"gap_cm", 0.025}}},
        {"grounded-cpw", {{"eps_r", 9.8}, {"height_cm", 0.0635}, {"width_cm", 0.05}, {"gap_cm", 0.025}}},
    };
    for (const c& k : cases) {
        // The run without the check is the baseline: it must carry no field result, and its
        // impedance must equal the checked run's exactly.
        const analysis_result plain = run(k.analysis, k.in);
        ASSERT_TRUE(plain.status.ok()) << k.analysis << ": " << plain.status.reason;
        EXPECT_FALSE(has(plain, "field_z0_ohm")) << k.analysis;
        const analysis_result r = run(k.analysis, k.in, {{"check", "field"}});
        ASSERT_TRUE(r.status.ok()) << k.analysis << ": " << r.status.reason;
        const double closed = value(r, "z0_ohm"), field = value(r, "field_z0_ohm");
        EXPECT_EQ(closed, value(plain, "z0_ohm")) << k.analysis;  // the closed form as it was
        // The deviation is signed and relative to the field: a closed form of 50.5 ohm beside a
        // field value of 50 ohm gives +1 percent.
        EXPECT_NEAR(value(r, "deviation_percent"), 100 * (closed - field) / field, 1e-9) << k.analysis;
        // The field solution must admit some error of its own, yet stay under 0.2 percent, well
        // below the 1 percent by which the closed form is judged.
        EXPECT_GT(value(r, "field_error_percent"), 0) << k.analysis;
        EXPECT_LT(value(r, "field_error_percent"), 0.2) << k.analysis;
        // These closed forms agree with the field within their stated accuracy: no caution.
        EXPECT_LT(std::abs(value(r, "deviation_percent")), 1) << k.analysis;
        // The message after << is evaluated only when the expectation fails, so front() is reached
        // only with at least one warning present.
        EXPECT_TRUE(r.warnings.empty()) << k.analysis << ": " << r.warnings.front().message;
    }
}

TEST(BoardLines, AFitBeyondItsAccuracyCarriesACaution) {
    // A gap of h/20 at the edge of the coupled fit's range: its odd mode parts from the field by 5 %.
    const analysis_result r =
        run("coupled-microstrip", {{"eps_r", 4.4}, {"height_cm", 0.1}, {"width_cm", 0.1}, {"gap_cm", 0.005}},
            {{"check", "field"}});
    ASSERT_TRUE(r.status.ok()) << r.status.reason;
    // The field's own error is taken off first, so only the part of the deviation it cannot
    // explain counts: 5 percent with a field error of 0.1 leaves 4.9. The warning must carry this
    // same number.
    const double beyond = std::abs(value(r, "deviation_percent")) - value(r, "field_error_percent");
    EXPECT_GT(beyond, 3);
    // Fatal on any other count, because the next lines index the first warning.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].code, "field_deviation");
    EXPECT_EQ(r.warnings[0].limit, 3);
    EXPECT_DOUBLE_EQ(r.warnings[0].value, beyond);
    // Without the check only the fit's own range is warned: here inside it (gap/h = 0.05).
    EXPECT_TRUE(run("coupled-microstrip", {{"eps_r", 4.4}, {"height_cm", 0.1}, {"width_cm", 0.1}, {"gap_cm", 0.005}})
                    .warnings.empty());
    // Here width/height is 0.1 and gap/height 0.5. No check is asked for, so the single warning
    // comes from the fit's width range and not from a field comparison.
    const analysis_result narrow =
        run("coupled-microstrip", {{"eps_r", 4.4}, {"height_cm", 0.1}, {"width_cm", 0.01}, {"gap_cm", 0.05}});
    ASSERT_EQ(narrow.warnings.size(), 1u);
    EXPECT_EQ(narrow.warnings[0].code, "coupled_width_low");
}

TEST(BoardLines, RoughnessGrowsTheConductorLossByTheHammerstadFactor) {
    // At 5 GHz in copper the skin depth is 1/sqrt(pi f mu0 sigma) = 0.9346 um; an rms roughness of
    // one skin depth gives 1 + (2/pi) atan(1.4) = 1.6051; a roughness far above it, nearly 2.
    const double skin_um = 1e6 / std::sqrt(M_PI * 5e9 * 4e-7 * M_PI * 5.8e7);
    const std::map<std::string, double> line = {
        {"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 0.306}, {"freq_ghz", 5}, {"tan_delta", 0.02}};
    for (const char* name : {"microstrip", "stripline"}) {
        // A fresh copy for each line type, since the roughness written below would otherwise carry
        // over into the next smooth run.
        auto in = line;
        if (std::string(name) == "stripline")
            in = {{"eps_r", 2.2}, {"spacing_cm", 0.32}, {"width_cm", 0.25}, {"freq_ghz", 5}, {"tan_delta", 0.02}};
        const analysis_result smooth = run(name, in, {{"attenuation", "yes"}});
        in["roughness_um"] = skin_um;
        const analysis_result rough = run(name, in, {{"attenuation", "yes"}});
        // At 100 skin depths the arctangent's argument is 1.4 * 100^2 = 14000, which leaves the
        // factor about 4.5e-5 short of 2, inside the tolerance of 1e-4 below.
        in["roughness_um"] = 100 * skin_um;
        const analysis_result very = run(name, in, {{"attenuation", "yes"}});
        ASSERT_TRUE(rough.status.ok()) << rough.status.reason;
        const double c0 = value(smooth, "conductor_loss_db_per_cm");
        // Dividing by the smooth loss cancels everything but the roughness factor, so the test
        // needs no absolute loss figure.
        EXPECT_NEAR(value(rough, "conductor_loss_db_per_cm") / c0, 1 + 2 / M_PI * std::atan(1.4), 1e-5) << name;
        EXPECT_NEAR(value(very, "conductor_loss_db_per_cm") / c0, 2, 1e-4) << name;
        // Roughness must act on the conductor alone, hence exact equality for the dielectric part.
        EXPECT_EQ(value(rough, "dielectric_loss_db_per_cm"), value(smooth, "dielectric_loss_db_per_cm")) << name;
    }
}

TEST(BoardLines, PhysicalLengthOfAnElectricalLength) {
    // A quarter wave at 1 GHz: c / (4 f sqrt(eps_eff)).
    const double quarter_cm = 29.9792458 / 4;
    const analysis_result coax = run("coaxial-line", {{"eps_r", 2.25},
                                                      {"inner_radius_cm", 0.1},
                                                      {"outer_radius_cm", 0.3},
                                                      {"electrical_length_deg", 90},
                                                      {"freq_ghz", 1}});
    // The dielectric fills the whole line, so the wave slows by sqrt(2.25) = 1.5 and the length is
    // 4.997 cm.
    EXPECT_NEAR(value(coax, "physical_length_cm"), quarter_cm / 1.5, 1e-9);
    const analysis_result pair = run("coupled-stripline", {{"eps_r", 4},
                                                           {"spacing_cm", 0.2},
                                                           {"width_cm", 0.1},
                                                           {"gap_cm", 0.05},
                                                           {"electrical_length_deg", 90},
                                                           {"freq_ghz", 1}});
    EXPECT_NEAR(value(pair, "physical_length_even_cm"), quarter_cm / 2, 1e-9);
    const analysis_result ms =
        run("microstrip",
            {{"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 0.306}, {"electrical_length_deg", 90}, {"freq_ghz", 1}});
    // A microstrip's field lies partly in air, so the slowing follows from the reported eps_eff
    // and not from eps_r.
    EXPECT_NEAR(value(ms, "physical_length_cm"), quarter_cm / std::sqrt(value(ms, "eps_eff")), 1e-5);
    // Degrees cannot become centimetres without a frequency, so the status must name the absent
    // input.
    const analysis_result no_freq = run(
        "cpw", {{"eps_r", 4}, {"height_cm", 0.1}, {"width_cm", 0.1}, {"gap_cm", 0.05}, {"electrical_length_deg", 90}});
    EXPECT_EQ(no_freq.status.input, "freq_ghz");
}

TEST(BoardLines, AThickStripLowersTheMicrostripImpedanceAsTheFieldDoes) {
    const std::map<std::string, double> thin = {{"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 0.306}};
    auto thick = thin;
    thick["thickness_cm"] = 0.0035;
    const analysis_result a = run("microstrip", thin), b = run("microstrip", thick, {{"check", "field"}});
    ASSERT_TRUE(b.status.ok()) << b.status.reason;
    // The drop must exceed 0.3 ohm, so a thickness that is accepted but has no effect fails here.
    EXPECT_LT(value(b, "z0_ohm"), value(a, "z0_ohm") - 0.3);
    EXPECT_LT(std::abs(value(b, "deviation_percent")), 1);
}

TEST(BoardLines, ImpossibleCrossSectionsAreRefusedNamingTheInput) {
    struct c {
        const char* analysis;
        std::map<std::string, double> in;
        const char* refused;
    };
    const std::map<std::string, double> cpw = {
        {"eps_r", 9.8}, {"height_cm", 0.0635}, {"width_cm", 0.05}, {"gap_cm", 0.025}};
    // Takes the map by value, so each case changes its own copy and the shared base stays as it
    // is.
    auto with = [](std::map<std::string, double> m, const char* k, double v) {
        m[k] = v;
        return m;
    };
    const std::map<std::string, double> pair = {
        {"eps_r", 4.4}, {"height_cm", 0.1}, {"width_cm", 0.1}, {"gap_cm", 0.02}};
    // Some cases sit exactly on a limit: the grounded-cpw thickness equals its gap of 0.025 cm,
    // and the coupled-microstrip thickness equals its height of 0.1 cm.
    const c cases[] = {
        {"cpw", with(cpw, "gap_cm", 0), "gap_cm"},
        {"grounded-cpw", with(cpw, "thickness_cm", 0.025), "thickness_cm"},
        {"coupled-microstrip", with(pair, "gap_cm", 0), "gap_cm"},
        {"coupled-microstrip", with(pair, "thickness_cm", 0.1), "thickness_cm"},
        {"coupled-stripline", {{"eps_r", 2.2}, {"spacing_cm", 0.2}, {"width_cm", 0.1}, {"gap_cm", -1}}, "gap_cm"},
        {"microstrip", {{"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 0.3}, {"thickness_cm", 0.2}}, "thickness_cm"},
        {"microstrip", {{"eps_r", 4.4}, {"height_cm", 0.16}, {"width_cm", 1e-5}}, "width_cm"},  // field only
    };
    for (const c& k : cases) {
        // The check is on for every case because the last one, a strip of width/height 6.25e-5, is
        // refused only by the field solution.
        const analysis_result r = run(k.analysis, k.in, {{"check", "field"}});
        EXPECT_EQ(r.status.kind, outcome::refused) << k.analysis << " " << k.refused;
        EXPECT_EQ(r.status.input, k.refused) << k.analysis << ": " << r.status.reason;
    }
}

}  // namespace
