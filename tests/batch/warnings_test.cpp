// Model-validity warnings: each wire limit just inside (no warning) and just outside (its
// code and the inputs it names), the convergence estimate, and the same warnings in every
// form the batch mode writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "batch/band.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/writers.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::figures;
using namespace miran::batch;

namespace {

using batch_test::split;

struct limit_case {
    std::string args;  // "analysis name=value ..."
    std::string code;  // empty: no warning at all
    std::vector<std::string> inputs;
};

nlohmann::json run_json(const std::string& args) {
    const auto r = batch_test::run(args + " --format json");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
}

// Inside: no warning at all; outside: the one warning, with its code, inputs and a sentence.
void expect_limits(const std::vector<limit_case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto j = run_json(c.args);
        if (c.code.empty()) {
            EXPECT_TRUE(j["warnings"].empty()) << j["warnings"].dump();
            continue;
        }
        ASSERT_EQ(j["warnings"].size(), 1u) << j["warnings"].dump();
        const auto& w = j["warnings"][0];
        EXPECT_EQ(w["code"], c.code);
        EXPECT_EQ(w["inputs"].get<std::vector<std::string>>(), c.inputs);
        EXPECT_FALSE(w["message"].get<std::string>().empty());
    }
}

const std::string yagi = "yagi freq_ghz=1 directors=1 radius_cm=.1 reflector_length_cm=15.5 fed_length_cm=14.5 "
                         "fed_spacing_cm=6 director1_length_cm=13.5 ";

TEST(WireEnvelope, EachLimitJustInsideAndJustOutside) {
    // At 1 GHz (wavelength 29.98 cm) 2 pi a / wavelength = 0.1 at a = 0.477 cm; one mode on 15 cm
    // is 7.5 cm long, three eighths of a wavelength at 1.499 GHz; 31 modes are 0.469 cm long.
    const limit_case cases[] = {
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.47", "", {}},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.48", "wire_radius_wavelength", {"radius_cm", "freq_ghz"}},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.23 modes=31", "", {}},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.24 modes=31",
         "wire_radius_mode",
         {"radius_cm", "length_cm", "modes"}},
        // The screens' caution: 3 cm in 9 modes is 0.3 cm, 11 modes 0.25 cm (0.01 wavelength: 0.2998 cm).
        {"dipole freq_ghz=1 length_cm=3 radius_cm=.01 modes=9", "", {}},
        {"dipole freq_ghz=1 length_cm=3 radius_cm=.01 modes=11", "mode_short", {"length_cm", "modes", "freq_ghz"}},
        {"dipole-rcs freq_ghz=1 length_cm=3 radius_cm=.01 modes=11", "mode_short", {"length_cm", "modes", "freq_ghz"}},
        {"dipole freq_ghz=1.49 length_cm=15 radius_cm=.01", "", {}},
        {"dipole freq_ghz=1.51 length_cm=15 radius_cm=.01", "mode_long", {"length_cm", "modes", "freq_ghz"}},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.01 modes=3", "", {}},
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.01 modes=2", "feed_off_centre", {"modes"}},
        // A generator typed off the centre is the user's choice, not the mode count's.
        {"dipole freq_ghz=1 length_cm=15 radius_cm=.01 modes=3 generator=1", "", {}},
        {"folded-dipole freq_ghz=1 length_cm=15 radius1_cm=.1 radius2_cm=.1 separation_cm=1 modes=2",
         "feed_off_centre",
         {"modes"}},
        {yagi + "director1_spacing_cm=1.01", "", {}},
        {yagi + "director1_spacing_cm=.99", "wire_spacing", {"director1_spacing_cm", "radius_cm"}},
        {yagi + "director1_spacing_cm=6 modes=2", "feed_off_centre", {"modes"}},
        {"finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=.11", "", {}},
        {"finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=.09",
         "wire_spacing",
         {"dipole2_y_cm", "radius_cm"}},
        // The folded dipole's equivalent radius, 0.274 cm, against 31 modes of 0.469 cm and 25 of 0.577 cm.
        {"folded-dipole freq_ghz=1 length_cm=15 radius1_cm=.05 radius2_cm=.05 separation_cm=1.5 modes=25", "", {}},
        {"folded-dipole freq_ghz=1 length_cm=15 radius1_cm=.05 radius2_cm=.05 separation_cm=1.5 modes=31",
         "folded_radius_mode",
         {"radius1_cm", "radius2_cm", "separation_cm", "length_cm", "modes"}},
    };
    expect_limits({std::begin(cases), std::end(cases)});
    // The caution's own words.
    EXPECT_EQ(run_json(cases[5].args)["warnings"][0]["message"], "CAUTION - SEGMENT LENGTH < 0.01 WVL.");
}

TEST(LinesEnvelope, EachLimitJustInsideAndJustOutside) {
    const std::string loss = " attenuation=yes tan_delta=.0002 conductor=copper freq_ghz=";
    const std::string fr4 = "microstrip eps_r=4.4 height_cm=.16 width_cm=.3";
    const std::string coax = "coaxial-line eps_r=2.25 inner_radius_cm=.05 outer_radius_cm=.175";
    const std::string guide = "waveguide width_cm=2.286 height_cm=1.016 eps_r=1 freq_ghz=";
    const limit_case cases[] = {
        {"microstrip eps_r=2.2 height_cm=1 width_cm=.051", "", {}},
        {"microstrip eps_r=2.2 height_cm=1 width_cm=.049", "microstrip_narrow", {"width_cm", "height_cm"}},
        {"microstrip eps_r=2.2 height_cm=1 width_cm=19.9", "", {}},
        {"microstrip eps_r=2.2 height_cm=1 width_cm=20.1", "microstrip_wide", {"width_cm", "height_cm"}},
        {"microstrip eps_r=16 height_cm=1 width_cm=1", "", {}},
        {"microstrip eps_r=16.5 height_cm=1 width_cm=1", "microstrip_eps_r", {"eps_r"}},
        // The first surface wave couples in at 30.84 GHz on 1.6 mm of eps_r 4.4.
        {fr4 + loss + "30.5", "", {}},
        {fr4 + loss + "31.2", "microstrip_surface_wave", {"freq_ghz", "height_cm", "eps_r"}},
        {"microstrip-design eps_r=4.4 height_cm=.16 z0_ohm=150", "", {}},
        // TE11 at 28.29 GHz.
        {coax + loss + "28", "", {}},
        {coax + loss + "28.6", "coaxial_te11", {"freq_ghz", "inner_radius_cm", "outer_radius_cm"}},
        // TE10 at 6.557 GHz.
        {guide + "6.6", "", {}},
        {guide + "6.5", "waveguide_cutoff", {"freq_ghz", "width_cm"}},
        // The thick-strip form: w/(b - t) up to 10, t/b up to 0.2, w/t down to 0.7.
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=9.9", "", {}},
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=10.1",
         "stripline_wide",
         {"width_cm", "spacing_cm", "thickness_cm"}},
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=1 thickness_cm=.19", "", {}},
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=1 thickness_cm=.21",
         "stripline_thick",
         {"thickness_cm", "spacing_cm"}},
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=.071 thickness_cm=.1", "", {}},
        {"stripline eps_r=2.2 spacing_cm=1 width_cm=.069 thickness_cm=.1",
         "stripline_narrow",
         {"width_cm", "thickness_cm"}},
        // Designs whose width lands either side of those bounds on 3.2 mm: 6.2 ohm is 3.15 cm wide
        // (w/(b - t) 9.9), 6 ohm 3.26 cm (10.2); on a 0.5 mm strip 85 ohm 0.0352 cm (w/t 0.703), 86
        // ohm 0.0332 cm (0.664).
        {"stripline-design eps_r=2.2 spacing_cm=.32 z0_ohm=6.2", "", {}},
        {"stripline-design eps_r=2.2 spacing_cm=.32 z0_ohm=6", "designed_wide", {"z0_ohm", "eps_r"}},
        {"stripline-design eps_r=2.2 spacing_cm=.32 thickness_cm=.05 z0_ohm=85", "", {}},
        {"stripline-design eps_r=2.2 spacing_cm=.32 thickness_cm=.05 z0_ohm=86",
         "designed_narrow",
         {"z0_ohm", "thickness_cm"}},
        {"stripline-design eps_r=2.2 spacing_cm=1 thickness_cm=.21 z0_ohm=50",
         "stripline_thick",
         {"thickness_cm", "spacing_cm"}},
    };
    expect_limits({std::begin(cases), std::end(cases)});
    // A design beyond what the formula covers or can be made: 1.4E-12 cm for 1000 ohm.
    const auto d = run_json("microstrip-design eps_r=4.4 height_cm=.16 z0_ohm=1000");
    ASSERT_EQ(d["warnings"].size(), 2u);
    EXPECT_EQ(d["warnings"][0]["code"], "designed_narrow");
    EXPECT_EQ(d["warnings"][1]["code"], "width_unbuildable");
}

TEST(PatchEnvelope, TheSubstrateJustInsideAndJustOutsideItsLimit) {
    // h / lambda_d = 0.05 at 6.396 GHz on 0.158 cm of 2.2; the table's top row crosses it at a
    // centre of about 6.28 GHz; the aperture-coupled patch's thickness at about 0.465 cm.
    const std::string rect = "rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5";
    const std::string circ = "circ-patch radius_cm=2 eps_r=2.2 height_cm=.158 probe_cm=1";
    const std::string aperture = "aperture-patch eps_r=2.2 length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 "
                                 "slot_length_cm=1.2 slot_width_cm=.1 feed_width_cm=.5 stub_length_cm=.6 height_cm=";
    const std::vector<std::string> with_freq = {"height_cm", "eps_r", "freq_ghz"};
    const limit_case cases[] = {
        {rect + " freq_ghz=6.35", "", {}},
        {rect + " freq_ghz=6.45", "patch_substrate_thick", with_freq},
        {rect + " centre_freq_ghz=6.25", "", {}},
        {rect + " centre_freq_ghz=6.3", "patch_substrate_thick", {"height_cm", "eps_r", "centre_freq_ghz"}},
        {circ + " freq_ghz=6.35", "", {}},
        {circ + " freq_ghz=6.45", "patch_substrate_thick", with_freq},
        {aperture + ".46", "", {}},
        {aperture + ".47", "patch_substrate_thick", {"height_cm", "eps_r"}},
    };
    expect_limits({std::begin(cases), std::end(cases)});
}

TEST(ArraysEnvelope, TheDirectivityGridAtItsCapJustInsideAndJustOutside) {
    // Three theta steps a wavelength of the extent (30 cm at 1 GHz): 10 elements 136 wavelengths apart on the
    // 4096-step cap, 1000 elements 2.667 apart on theirs (8016), 2 x 2 at 480.8 (extent 2.83 d).
    const std::string linear = "linear-array freq_ghz=1 cut_deg=0 increment_deg=10 ";
    const std::string planar = "planar-array elements_x=2 elements_y=2 freq_ghz=1 increment_deg=10 ";
    const std::vector<std::string> linear_inputs{"elements", "spacing_cm", "freq_ghz"};
    const limit_case cases[] = {
        {linear + "elements=10 spacing_cm=4074", "", {}},
        {linear + "elements=10 spacing_cm=4081", "directivity_grid_coarse", linear_inputs},
        {linear + "elements=1000 spacing_cm=79.9", "", {}},
        {linear + "elements=1000 spacing_cm=80.1", "directivity_grid_coarse", linear_inputs},
        {planar + "spacing_x_cm=14400 spacing_y_cm=14400", "", {}},
        {planar + "spacing_x_cm=14430 spacing_y_cm=14430",
         "directivity_grid_coarse",
         {"elements_x", "elements_y", "spacing_x_cm", "spacing_y_cm", "freq_ghz"}},
    };
    expect_limits({std::begin(cases), std::end(cases)});
}

TEST(ApertureEnvelope, EachLimitJustInsideAndJustOutside) {
    // At 10 GHz on 30 cm, s = b^2 / 720 cm^2 is 1 at b = 26.83 cm; t likewise in a. The conical
    // horns' s = a^2 / 96 cm^2 on 16 cm: 0.5 at a = 6.93 cm, 1 at 9.80 cm.
    const std::string rect = " freq_ghz=10 length_cm=30 ";
    const std::string cone = " freq_ghz=10 length_cm=16 radius_cm=";
    const std::string dish = "reflector freq_ghz=10 diameter_cm=100 exponent_n=8 f_over_d=";
    const std::vector<std::string> e_inputs = {"e_plane_cm", "length_cm", "freq_ghz"};
    const std::vector<std::string> h_inputs = {"h_plane_cm", "length_cm", "freq_ghz"};
    const std::vector<std::string> cone_inputs = {"radius_cm", "length_cm", "freq_ghz"};
    const limit_case cases[] = {
        {"e-sectoral-horn" + rect + "e_plane_cm=26.8 h_plane_cm=2.286", "", {}},
        {"e-sectoral-horn" + rect + "e_plane_cm=26.9 h_plane_cm=2.286", "horn_phase_error_e", e_inputs},
        // The unflared plane's t means nothing: a wide waveguide does not warn.
        {"e-sectoral-horn" + rect + "e_plane_cm=10 h_plane_cm=30", "", {}},
        {"h-sectoral-horn" + rect + "e_plane_cm=1.016 h_plane_cm=26.8", "", {}},
        {"h-sectoral-horn" + rect + "e_plane_cm=1.016 h_plane_cm=26.9", "horn_phase_error_h", h_inputs},
        {"pyramidal-horn" + rect + "e_plane_cm=26.8 h_plane_cm=26.8", "", {}},
        {"pyramidal-horn" + rect + "e_plane_cm=26.9 h_plane_cm=20", "horn_phase_error_e", e_inputs},
        {"pyramidal-horn" + rect + "e_plane_cm=20 h_plane_cm=26.9", "horn_phase_error_h", h_inputs},
        {"conical-horn" + cone + "6.9", "", {}},
        {"conical-horn" + cone + "6.95", "conical_phase_error", cone_inputs},
        {"corrugated-horn" + cone + "9.75", "", {}},
        {"corrugated-horn" + cone + "9.85", "corrugated_phase_error", cone_inputs},
        {dish + ".25", "", {}},
        {dish + ".24", "reflector_deep", {"f_over_d"}},
        {dish + "1", "", {}},
        {dish + "1.01", "reflector_shallow", {"f_over_d"}},
    };
    expect_limits({std::begin(cases), std::end(cases)});
    // A horn's own pattern files reach their rim or are refused (deeper dishes, chains_test), so
    // the dish it feeds is held to the beamwidth estimate's range alone, its warning beside the horn's.
    const std::string chain =
        "pyramidal-horn" + rect + "e_plane_cm=26.9 h_plane_cm=20 --feed-reflector diameter_cm=100 ";
    const auto j = run_json(chain + "f_over_d=1.2");
    ASSERT_EQ(j["warnings"].size(), 2u) << j["warnings"].dump();
    EXPECT_EQ(j["warnings"][1]["code"], "reflector_shallow");
}

TEST(LpdaDesignCheck, TheAnalysedDesignReportsItsBandAndWarnsWhenItMissesIt) {
    // The worked design, 1 to 2 GHz at 8 dB, with its 100-ohm feeder: VSWR over 2 on half the
    // band, up to 2.7 dB under its design gain.
    const std::string design = "lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=0.5 ";
    const auto j = run_json(design + "analyse=yes freq_ghz=1.5");
    const auto& o = j["outputs"];
    EXPECT_NEAR(o["band_vswr2_percent"].get<double>(), 100.0 * 5 / 11, 1e-9);
    EXPECT_NEAR(o["gain_shortfall_db"].get<double>(), 2.7, 0.05);
    ASSERT_EQ(j["warnings"].size(), 2u) << j["warnings"].dump();
    EXPECT_EQ(j["warnings"][0]["code"], "lpda_band_missed");
    EXPECT_EQ(j["warnings"][1]["code"], "lpda_gain_shortfall");
    // Against the reference given: 9 of the 11 frequencies within VSWR 2 of 60 ohm.
    EXPECT_NEAR(run_json(design + "analyse=yes freq_ghz=1.5 z0_ohm=60")["outputs"]["band_vswr2_percent"].get<double>(),
                100.0 * 9 / 11, 1e-9);
    // The design alone, or the check declined: nothing solved across the band.
    EXPECT_TRUE(run_json(design)["warnings"].empty());
    EXPECT_FALSE(run_json(design + "analyse=yes freq_ghz=1.5 band_check=no")["outputs"].contains("band_vswr2_percent"));
}

TEST(WireEnvelope, TheUnitSlipAndTheFatWireWarn) {
    auto codes = [](const std::string& args) {
        std::vector<std::string> out;
        const auto j = run_json(args);
        for (const auto& w : j["warnings"])
            out.push_back(w["code"]);
        return out;
    };
    // MHz typed as GHz: a wire a third of a wavelength thick, modes 250 wavelengths long.
    EXPECT_EQ(codes("dipole freq_ghz=999 length_cm=15 radius_cm=0.01 modes=1"),
              (std::vector<std::string>{"wire_radius_wavelength", "mode_long"}));
    EXPECT_EQ(codes("dipole freq_ghz=1 length_cm=15 radius_cm=10"),
              (std::vector<std::string>{"wire_radius_wavelength", "wire_radius_mode"}));
}

TEST(WireEnvelope, WiresInOneAnotherAreRefusedNamingTheInput) {
    for (const std::string spacing : {"0", ".1", ".2"}) {
        const auto r = batch_test::run(yagi + "director1_spacing_cm=" + spacing);
        EXPECT_EQ(r.status, 2) << spacing;
        EXPECT_NE(r.err.find("director1_spacing_cm: puts two wires into each other"), std::string::npos) << r.err;
    }
    // Behind the reflector, on top of it.
    EXPECT_EQ(batch_test::run(yagi + "director1_spacing_cm=-6").status, 2);
    const auto a = batch_test::run("finite-array freq_ghz=1 dipoles=2 length_cm=15 radius_cm=.01 dipole2_y_cm=.02");
    EXPECT_EQ(a.status, 2);
    EXPECT_NE(a.err.find("dipole2_y_cm"), std::string::npos) << a.err;
}

TEST(WireConvergence, AutoModesLandWithinOnePercentOfThirtyOneModes) {
    const auto fine = run_json("dipole freq_ghz=1 length_cm=15 radius_cm=0.01 modes=31")["outputs"];
    const auto a = run_json("dipole freq_ghz=1 length_cm=15 radius_cm=0.01 modes=auto");
    const auto& o = a["outputs"];
    EXPECT_EQ(a["inputs"]["modes"], "auto");
    EXPECT_TRUE(a["warnings"].empty());
    EXPECT_LT(o["zin_change_percent"].get<double>(), 1.0);
    const int used = o["modes_used"].get<int>();
    EXPECT_EQ(used % 2, 1);
    const double dr = o["zin_re_ohm"].get<double>() - fine["zin_re_ohm"].get<double>();
    const double dx = o["zin_im_ohm"].get<double>() - fine["zin_im_ohm"].get<double>();
    EXPECT_LT(std::hypot(dr, dx),
              0.01 * std::hypot(fine["zin_re_ohm"].get<double>(), fine["zin_im_ohm"].get<double>()));
    // The smallest such count: the next coarser one is still above 1 %.
    const auto coarser =
        run_json("dipole freq_ghz=1 length_cm=15 radius_cm=0.01 converge=yes modes=" + std::to_string(used - 2));
    EXPECT_GE(coarser["outputs"]["zin_change_percent"].get<double>(), 1.0);
    EXPECT_EQ(coarser["warnings"][0]["code"], "modes_unconverged");
}

TEST(WireConvergence, TheEstimateFallsAsModesGrow) {
    // (The folded dipole's does not, near its resonance: docs/validation.md's convergence table.)
    const std::string analyses[] = {"dipole freq_ghz=1 length_cm=15 radius_cm=0.01", yagi + "director1_spacing_cm=6"};
    for (const std::string& analysis : analyses) {
        SCOPED_TRACE(analysis);
        double last = 1e300;
        for (int modes : {1, 3, 5}) {
            const auto o = run_json(analysis + " converge=yes modes=" + std::to_string(modes))["outputs"];
            const double est = o["zin_change_percent"].get<double>();
            EXPECT_LT(est, last) << modes;
            EXPECT_GT(o["compared_modes"].get<int>(), modes);
            last = est;
        }
    }
}

TEST(WireConvergence, AnalysedLpdaAgainstTheFinerCount) {
    // The estimate is the change against the analysis at 2 p + 1 modes, each run on its own;
    // the design alone has no impedance to converge.
    const std::string lpda = "lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=0.5 freq_ghz=1.5 ";
    const auto at = [&](int modes) {
        return run_json(lpda + "analyse=yes band_check=no modes=" + std::to_string(modes))["outputs"];
    };
    const auto c = run_json(lpda + "analyse=yes modes=3 converge=yes");
    const auto& o = c["outputs"];
    ASSERT_EQ(o["modes_used"], 3);
    ASSERT_EQ(o["compared_modes"], 7);
    const auto coarse = at(3), fine = at(7);
    const double dr = coarse["zin_re_ohm"].get<double>() - fine["zin_re_ohm"].get<double>();
    const double dx = coarse["zin_im_ohm"].get<double>() - fine["zin_im_ohm"].get<double>();
    EXPECT_NEAR(o["zin_change_ohm"].get<double>(), std::hypot(dr, dx), 1e-9);
    EXPECT_NEAR(o["zin_change_percent"].get<double>(),
                100 * std::hypot(dr, dx) /
                    std::hypot(fine["zin_re_ohm"].get<double>(), fine["zin_im_ohm"].get<double>()),
                1e-9);
    EXPECT_NEAR(o["gain_change_db"].get<double>(),
                std::fabs(coarse["forward_gain_db"].get<double>() - fine["forward_gain_db"].get<double>()), 1e-9);
    EXPECT_EQ(o["zin_re_ohm"], coarse["zin_re_ohm"]);
    EXPECT_TRUE(o.contains("band_vswr2_percent"));  // the chosen count keeps its band check

    const auto design_only = batch_test::run(lpda + "converge=yes");
    EXPECT_EQ(design_only.status, 2);
    EXPECT_NE(design_only.err.find("converge"), std::string::npos) << design_only.err;
}

// The dipole at 999 and 1001 GHz (at 1000 each mode is 250 wavelengths long: refused): two
// warnings at each point.
TEST(WarningsEveryForm, TextJsonCsvSweepPlotAndStrict) {
    const std::string args = "dipole freq_ghz=999 length_cm=15 radius_cm=0.01";
    const std::string codes = "wire_radius_wavelength;mode_long";
    const auto text = batch_test::run(args);
    ASSERT_EQ(text.status, 0);
    const size_t under = text.out.find("Warnings:");
    ASSERT_NE(under, std::string::npos) << text.out;
    EXPECT_GT(under, text.out.find("vswr"));  // under the results
    EXPECT_NE(text.out.find("wire_radius_wavelength (radius_cm, freq_ghz)", under), std::string::npos);
    EXPECT_NE(text.out.find("mode_long (length_cm, modes, freq_ghz)", under), std::string::npos);

    const auto csv = batch_test::run(args + " --format csv");
    const auto rows = batch_test::lines_of(csv.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(split(rows[0]).back(), "warnings");
    EXPECT_EQ(split(rows[1]).back(), codes);

    // Every row of a sweep and of a table.
    const auto sweep = batch_test::run("dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=999:1001:2");
    EXPECT_EQ(sweep.status, 0);
    EXPECT_NE(sweep.err.find("2 of 2 points carry model warnings"), std::string::npos) << sweep.err;
    const auto sweep_rows = batch_test::lines_of(sweep.out);
    ASSERT_EQ(sweep_rows.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(split(sweep_rows[i]).back(), codes);
    const auto lines = batch_test::run("dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=999:1001:2 --format json");
    for (const auto& l : batch_test::lines_of(lines.out))
        EXPECT_EQ(nlohmann::json::parse(l)["warnings"].size(), 2u);

    // The plot marks the warned points and names the codes in its legend.
    request r;
    ASSERT_TRUE(
        read_request(*find_analysis("dipole"), {"length_cm=15", "radius_cm=0.01"}, {"freq_ghz=1:999:998"}, r).ok());
    std::vector<band_sample> samples;
    for (size_t p = 0; p < 2; ++p)
        samples.push_back(take_sample(r, {true, nullptr}, p, compute_point(*r.analysis, point_values(r, p), {})));
    const impedance_figure fig = impedance_plot(r, samples);
    ASSERT_EQ(fig.traces.size(), 1u);
    EXPECT_EQ(fig.traces[0].warned, (std::vector<bool>{false, true}));
    EXPECT_EQ(fig.warning_legend, "model warning: wire_radius_wavelength, mode_long");

    // --strict: the same output, exit 4; nothing warned, exit 0.
    const auto strict = batch_test::run(args + " --format csv --strict");
    EXPECT_EQ(strict.status, 4);
    EXPECT_EQ(strict.out, csv.out);
    EXPECT_EQ(batch_test::run("dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=999:1001:2 --strict").status, 4);
    EXPECT_EQ(batch_test::run("dipole freq_ghz=1 length_cm=15 radius_cm=0.01 --strict").status, 0);
    // The caution rides the same column.
    const auto caution = batch_test::run("dipole freq_ghz=1 length_cm=3 radius_cm=.01 modes=11 --format csv");
    EXPECT_EQ(split(batch_test::lines_of(caution.out)[1]).back(), "mode_short");
}

TEST(WarningsEveryForm, TheHelpListsTheEnvelopeWithItsSources) {
    const auto help = batch_test::run("yagi --help");
    for (const auto& l : find_analysis("yagi")->envelope)
        EXPECT_NE(help.out.find(limit_text(l)), std::string::npos) << l.code;
    EXPECT_NE(help.out.find("wire_spacing: centre spacing / radius >= 10."), std::string::npos) << help.out;
}

}  // namespace
