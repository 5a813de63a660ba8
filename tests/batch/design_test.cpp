// Design to a goal and tolerance: known answers found another way (a bisection over the
// analysis itself, the design formula), the bounds, repeatability whatever the cores, and
// the exit statuses of goals that cannot be met or read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "batch/design_main.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/request.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

using batch_test::lines_of;
using batch_test::split;

// Runs one analysis in the test's own process, without the command line, so its outputs can stand
// as a reference for what the program prints. The analysis has to be a name the registry knows,
// because the pointer is used straight away.
analysis_result compute(const std::string& analysis, const std::vector<std::string>& words) {
    const analysis_desc* a = find_analysis(analysis);
    request r;
    // EXPECT and not ASSERT: the fatal form returns without a value, which a function returning a
    // result cannot do.
    EXPECT_TRUE(read_request(*a, words, {}, r).ok());
    run_options o;
    o.want_tables = false;
    return compute_point(*a, r.values, o);
}

// Finds an output by its exact name. A missing one records a failure carrying the name and gives
// 0, so the test goes on and its later comparisons may fail as well.
double output(const analysis_result& r, const std::string& name) {
    for (const auto& v : r.values)
        if (v.name == name) return v.value;
    ADD_FAILURE() << name;
    return 0;
}

// Runs optimize with JSON output and checks the exit status, showing stderr if it differs. Empty
// output becomes a null value, because parsing an empty text would throw.
nlohmann::json optimize_json(const std::string& args, int want_status = 0) {
    const auto r = batch_test::run_miran("optimize " + args + " --format json");
    EXPECT_EQ(r.status, want_status) << args << "\n" << r.err;
    return r.out.empty() ? nlohmann::json{} : nlohmann::json::parse(r.out);
}

// Inputs reach an analysis as words, so a number has to be printed first. Nine significant digits
// bring any float back exactly, while a double is rounded: 14.4123456789 becomes 14.4123457.
std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

TEST(Optimize, DipoleResonantLengthAgreesWithABisection) {
    const std::vector<std::string> fixed = {"freq_ghz=1", "radius_cm=.01", "modes=5"};
    // Each call copies the fixed words before adding the length. Adding to the shared list would
    // leave the earlier lengths in every later request.
    auto reactance = [&](double length) {
        auto w = fixed;
        w.push_back("length_cm=" + num(length));
        return output(compute("dipole", w), "zin_im_ohm");
    };
    // The bisection needs a sign change inside the bracket, so both ends are asserted first: the
    // reactance is negative at 12 cm and positive at 16 cm.
    double lo = 12, hi = 16;
    ASSERT_LT(reactance(lo), 0);
    ASSERT_GT(reactance(hi), 0);
    // The conditional picks which end to overwrite, and both uses of the midpoint see the same lo
    // and hi. The first midpoint is 14, below resonance, so lo becomes 14; the next is 15, so hi
    // becomes 15. Sixty halvings shrink the 4 cm bracket far below the 0.01 cm compared
    // afterwards.
    for (int i = 0; i < 60; ++i)
        (reactance(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
    const auto j = optimize_json("dipole freq_ghz=1 radius_cm=.01 modes=5 --vary length_cm=10:20 --goal zin_im_ohm=0");
    EXPECT_NEAR(j["inputs"]["length_cm"].get<double>(), lo, 0.01);
    EXPECT_TRUE(j["goals"][0]["met"].get<bool>());
}

TEST(Optimize, MicrostripWidthForFiftyOhmsMatchesRunAndTheDesignFormula) {
    const auto j = optimize_json("microstrip eps_r=4.4 height_cm=.16 --vary width_cm=.02:2 --goal z0_ohm=50");
    const double w = j["inputs"]["width_cm"].get<double>();
    // The width found is fed back through the plain analysis, so the 50 ohm does not rest on the
    // optimizer's own report.
    EXPECT_NEAR(output(compute("microstrip", {"eps_r=4.4", "height_cm=.16", "width_cm=" + num(w)}), "z0_ohm"), 50,
                0.01);
    // The design analysis goes the other way, from impedance to width. The two widths are compared
    // within 2 % of the designed one, not exactly.
    const double designed =
        output(compute("microstrip-design", {"eps_r=4.4", "height_cm=.16", "z0_ohm=50"}), "width_cm");
    EXPECT_NEAR(w, designed, 0.02 * designed);
    // The answer is a command line that runs as it stands.
    const std::string cmd = j["command"].get<std::string>();
    // The prefix is 10 characters long, which is what substr(10) removes below. It is asserted
    // because a shorter command would make substr throw.
    ASSERT_TRUE(cmd.starts_with("miran run "));
    const auto again = batch_test::run(cmd.substr(10) + " --format json");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NEAR(nlohmann::json::parse(again.out)["outputs"]["z0_ohm"].get<double>(), 50, 0.01);
}

TEST(Optimize, PatchMatchedAtItsCentreFrequencyThroughATableRow) {
    const std::string fixed = "rect-patch width_cm=3.7 eps_r=4.4 height_cm=.16 centre_freq_ghz=2.45";
    // Two inputs are varied for two goals, each with a start as the third number: 2.9 within 2.5
    // to 3.2, and 0.5 within 0 to 1.
    const auto j = optimize_json(fixed + " --vary length_cm=2.5:3.2:2.9 --vary probe_cm=0:1:.5 "
                                         "--goal 'impedance.zin_re_ohm[4]=50' --goal 'impedance.zin_im_ohm[4]=0'");
    const auto r = batch_test::run(j["command"].get<std::string>().substr(10) + " --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto t = nlohmann::json::parse(r.out)["tables"]["impedance"];
    // A goal counts table rows from 1 and a JSON array from 0, so row [4] of the goals is index 3
    // here.
    EXPECT_NEAR(t["freq_ghz"][3].get<double>(), 2.45, 1e-6);
    EXPECT_NEAR(t["zin_re_ohm"][3].get<double>(), 50, 0.05);
    EXPECT_NEAR(t["zin_im_ohm"][3].get<double>(), 0, 0.05);
    // A column that is not in the table is named.
    const auto bad = batch_test::run_miran("optimize " + fixed + " --vary length_cm=2.5:3.2 --goal impedance.zin=50");
    // Status 2 means the request was refused; status 3, in the tests below, means it ran but a
    // goal was missed.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("\"zin\" is no column of rect-patch's impedance table"), std::string::npos) << bad.err;
}

TEST(Optimize, BoundsHoldAndAGoalBeyondThemExitsThreeWithTheHistoryWritten) {
    // Zero reactance needs about 14.4 cm: within 10 to 12 cm it cannot be met.
    const auto r = batch_test::run_miran(
        "optimize dipole freq_ghz=1 radius_cm=.01 modes=5 --vary length_cm=10:12 --goal zin_im_ohm=0 --out-dir out");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("zin_im_ohm=0 missed by"), std::string::npos) << r.err;
    const auto rows = lines_of(batch_test::slurp(r.dir / "out" / "history.csv"));
    // Checked before indexing: the header and the data rows are read by position below, and the
    // length must be column 1.
    ASSERT_GT(rows.size(), 5u);
    const auto head = split(rows[0]);
    ASSERT_EQ(head[1], "length_cm");
    EXPECT_EQ(head.back(), "merit");
    // The longest length tried, not the row of lowest merit. It shows that the search went right
    // up to the bound nearest resonance.
    double best = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const double len = std::stod(split(rows[i])[1]);
        EXPECT_GE(len, 10);
        EXPECT_LE(len, 12);
        best = std::max(best, len);
    }
    EXPECT_NEAR(best, 12, 1e-6);  // the nearest the bounds allow
}

TEST(Optimize, SeededStartsGiveOneAnswerWhateverTheCores) {
    // Three lengths are both given a value and varied, which the request allows. The band is three
    // frequencies: 0.295, 0.3 and 0.305 GHz.
    const std::string yagi =
        "yagi freq_ghz=0.3 directors=1 radius_cm=.5 reflector_length_cm=52 fed_length_cm=48 "
        "fed_spacing_cm=20 director1_length_cm=45 director1_spacing_cm=20 "
        "--vary fed_length_cm=40:55 --vary director1_length_cm=38:50 "
        "--vary reflector_length_cm=45:60 --goal max:forward_gain_db --goal 'front_to_back_db>=15' "
        "--band freq_ghz=0.295:0.305:0.005 --starts 4 --seed 7 --max-evals 300";
    // One job against four shows that the answer does not depend on how work is shared out; four
    // against four again shows that it does not change from run to run. The whole output is
    // compared as text, so a difference in the last printed digit fails.
    const auto one = batch_test::run_miran("optimize " + yagi + " --jobs 1");
    const auto four = batch_test::run_miran("optimize " + yagi + " --jobs 4");
    const auto again = batch_test::run_miran("optimize " + yagi + " --jobs 4");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(four.out, again.out);
    // Another seed starts elsewhere: the seed is used.
    const auto other = batch_test::run_miran("optimize " + yagi + " --jobs 4 --seed 8");
    // The words already hold --seed 7, so the later --seed 8 has to take its place. If the first
    // one held, both outputs would be equal.
    EXPECT_NE(other.out, one.out);
}

TEST(Optimize, InfeasibleGainExitsThreeNamingTheGoal) {
    const auto r = batch_test::run_miran(
        "optimize yagi freq_ghz=0.3 directors=1 radius_cm=.5 reflector_length_cm=52 fed_length_cm=48 "
        "fed_spacing_cm=20 director1_length_cm=45 director1_spacing_cm=20 --vary fed_length_cm=40:55 "
        "--vary director1_length_cm=38:50 --vary director1_spacing_cm=5:40 --goal 'forward_gain_db>=20'");
    // 20 dB is far beyond a reflector, a fed element and one director, so no choice within the
    // bounds can meet the goal.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("goal forward_gain_db>=20 missed by"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("missed by"), std::string::npos);  // the best found is still shown
}

TEST(Optimize, BadGoalsAndVariablesExitTwoNamingThem) {
    const std::string dipole = "optimize dipole freq_ghz=1 radius_cm=.01 ";
    // Each pair is the words added to the shared dipole command, whose trailing space keeps them
    // apart, and a piece of the message stderr must hold. The modes case gives length_cm a value
    // because it does not vary it.
    const std::pair<std::string, std::string> cases[] = {
        {"--vary length_cm=10:20 --goal zin_im=0", "\"zin_im\" is no output of dipole"},
        {"--vary length_cm=20:10 --goal zin_im_ohm=0", "length_cm: the bounds are reversed"},
        {"length_cm=14 --vary modes=1:9 --goal zin_im_ohm=0", "modes is a whole number"},
        {"--vary lenght_cm=10:20 --goal zin_im_ohm=0",
         "\"lenght_cm\" is no input of dipole (did you mean \"length_cm\"?)"},
        {"--vary length_cm=10:20:30 --goal zin_im_ohm=0", "the start 30 is not within"},
        {"--vary length_cm=10:20 --goal 'zin_im_ohm<0'", "write <= or >="},
        {"--vary length_cm=10:20 --goal max:gain_db@-1", "weight"},
        {"--vary length_cm=10:20 --goal max:gain_db --method newton", "\"newton\" is not local or global"},
        {"--vary length_cm=10:20 --goal 'patern.e_plane_db>=0'", "\"patern\" is no table of dipole"},
    };
    for (const auto& [args, says] : cases) {
        const auto r = batch_test::run_miran(dipole + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << "\n" << r.err;
        // A refused request prints nothing on stdout, unlike a missed goal, which still shows its
        // best design.
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST(Tolerance, ZeroScatterGivesTheNominalResultInEverySample) {
    // One scatter is absolute and the other a normal one in percent, so both ways of writing a
    // zero spread are covered.
    const auto r = batch_test::run_miran(
        "tolerance microstrip eps_r=4.4 height_cm=.16 width_cm=.3 --scatter width_cm=+-0 --scatter eps_r=+-0%:normal "
        "--samples 50 --out-dir out --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const double nominal = output(compute("microstrip", {"eps_r=4.4", "height_cm=.16", "width_cm=.3"}), "z0_ohm");
    const auto j = nlohmann::json::parse(r.out);
    // Compared exactly: with identical samples the spread must be 0 and the percentiles equal,
    // with no rounding allowed for.
    EXPECT_EQ(j["outputs"]["z0_ohm"]["sd"].get<double>(), 0);
    EXPECT_EQ(j["outputs"]["z0_ohm"]["p5"].get<double>(), j["outputs"]["z0_ohm"]["p95"].get<double>());
    const auto rows = lines_of(batch_test::slurp(r.dir / "out" / "samples.csv"));
    // A header and 50 samples.
    ASSERT_EQ(rows.size(), 51u);
    const auto head = split(rows[0]);
    // If the column is missing, find gives the end and the index equals head.size(), which the
    // next assertion catches before any row is read with it.
    const size_t z0 = static_cast<size_t>(std::find(head.begin(), head.end(), "z0_ohm") - head.begin());
    ASSERT_LT(z0, head.size());
    // Both sides are brought to float, so equality is asked to a float's precision and not a
    // double's.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(std::stof(split(rows[i])[z0]), static_cast<float>(nominal)) << rows[i];
}

TEST(Tolerance, MicrostripSpreadUnderASmallWidthScatterIsTheLinearisedSpread) {
    auto z0 = [](double w) {
        return output(compute("microstrip", {"eps_r=4.4", "height_cm=.16", "width_cm=" + num(w)}), "z0_ohm");
    };
    const double w = 0.3, sd = 0.001;
    // A central difference over three standard deviations each side. The curvature of z0 cancels
    // to second order, leaving the slope that turns a spread in width into one in impedance.
    const double slope = (z0(w + 0.003) - z0(w - 0.003)) / 0.006;
    // With no suffix the scatter is uniform, so the empty string is the uniform case.
    for (const std::string& dist : {std::string(":normal"), std::string("")}) {
        const auto r =
            batch_test::run_miran("tolerance microstrip eps_r=4.4 height_cm=.16 width_cm=.3 --scatter width_cm=+-" +
                                  num(sd) + dist + " --samples 4000 --seed 3 --goal 'z0_ohm>=49' --format json");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        // Uniform within +-D: a standard deviation of D / sqrt(3).
        const double expect = std::abs(slope) * (dist.empty() ? sd / std::sqrt(3.0) : sd);
        // With 4000 samples the estimated deviation wanders by about 1 %, so 5 % leaves room for
        // chance but still tells the two distributions apart: the uniform one is smaller by a
        // factor of 1.73.
        EXPECT_NEAR(j["outputs"]["z0_ohm"]["sd"].get<double>(), expect, 0.05 * expect) << dist;
        EXPECT_NEAR(j["outputs"]["z0_ohm"]["p50"].get<double>(), z0(w), 0.05);
        // The yield is a fraction, not a percentage.
        EXPECT_GT(j["yield"].get<double>(), 0);
        EXPECT_LE(j["yield"].get<double>(), 1);
    }
}

}  // namespace

namespace {

// A PNG's size from its header (IHDR: width and height, big-endian, from byte 16).
std::pair<int, int> png_size(const std::string& bytes) {
    // The height ends at byte 23, so 24 bytes are needed. The name is looked for from byte 1
    // because a PNG starts with a non-text byte. The 0 by 0 returned otherwise matches no expected
    // size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // Each byte goes through unsigned char, since a signed char of 0x80 or more would spread its
    // sign over the higher bytes. A width of 1200 is stored as 00 00 04 B0, and 4 * 256 + 176
    // gives it back.
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be(16), be(20)};
}

// Builds the options as the command line would give them: the analysis name is the first word, and
// the name=value inputs follow.
design_options words_of(const std::string& analysis, const std::string& fixed) {
    design_options o;
    o.words = split(analysis + " " + fixed, ' ');
    o.plot = "figure.png";
    return o;
}

}  // namespace

TEST(DesignPlot, OptimizeDrawsTheSearchAndTheAnswerOverTheBand) {
    design_options o = words_of("yagi", "freq_ghz=1 directors=1 radius_cm=.1 reflector_length_cm=15.5 "
                                        "fed_length_cm=14.5 fed_spacing_cm=6 director1_spacing_cm=6");
    o.vary = {"director1_length_cm=12:14", "reflector_length_cm=14.5:16.5"};
    // Three goals name only two outputs. The second and third share front_to_back_db, one on its
    // worst value in the band and one on its mean, so they share a panel.
    o.goals = {"max:forward_gain_db", "front_to_back_db>=10", "mean:front_to_back_db>=12"};
    o.band = "freq_ghz=0.98:1.02:0.02";
    o.max_evals = 150;
    const design_report rep = run_optimize(o);
    ASSERT_EQ(rep.status, 0) << rep.missed;
    const auto& panels = rep.figure.panels;
    ASSERT_EQ(panels.size(), 3u);  // the merit, then one panel an output the goals name
    // The merit of the best design so far, one point an evaluation, ending at the answer's (which
    // is computed again at the inputs as printed, to a float's digits).
    const auto& trace = panels[0].traces.at(0).y;
    const auto answer = nlohmann::json::parse(rep.json);
    ASSERT_EQ(trace.size(), answer["evaluations"].get<size_t>());
    EXPECT_NEAR(trace.back(), answer["merit"].get<double>(), 1e-4 * std::abs(answer["merit"].get<double>()));
    // The answer over the band, finer than its points, which are marked: the worst of them is
    // the goal's value, and both thresholds on the output are drawn.
    const auto& fb = panels[2];
    EXPECT_EQ(fb.title, "front_to_back_db, the answer over the band");
    EXPECT_EQ(fb.dot_x, (std::vector<double>{0.98, 1.0, 1.02}));
    // Goals are reported in the order given, so index 1 is front_to_back_db>=10. For a lower limit
    // the worst point is the smallest.
    EXPECT_EQ(*std::min_element(fb.dot_y.begin(), fb.dot_y.end()), answer["goals"][1]["value"].get<double>());
    const auto& curve = fb.traces.at(0);
    EXPECT_GE(curve.x.size(), 60u);
    EXPECT_DOUBLE_EQ(curve.x.front(), 0.98);
    EXPECT_DOUBLE_EQ(curve.x.back(), 1.02);
    // The marks follow the order of the goals: the plain threshold first, then the mean.
    ASSERT_EQ(fb.marks.size(), 2u);
    EXPECT_EQ(fb.marks[0].value, 10);
    EXPECT_EQ(fb.marks[1].label, "mean >= 12");

    // The command draws it through the workbench, in the size its rows need.
    const auto r = batch_test::run_miran(
        "optimize dipole freq_ghz=1 radius_cm=.01 modes=5 --vary length_cm=10:20 --goal zin_im_ohm=0 --plot d.png");
    ASSERT_EQ(r.status, 0) << r.err;
    // The picture must be the only file left behind: no --out-dir was given, so no history is
    // written.
    ASSERT_EQ(r.files(), std::vector<std::string>{"d.png"});
    EXPECT_EQ(png_size(batch_test::slurp(r.dir / "d.png")), std::make_pair(1200, 450));
    const auto bad = batch_test::run_miran(
        "optimize dipole freq_ghz=1 radius_cm=.01 --vary length_cm=10:20 --goal zin_im_ohm=0 --plot d.jpg");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--plot: \"d.jpg\" does not end in .png, .svg or .pdf"), std::string::npos) << bad.err;
}

TEST(DesignPlot, ATableGoalIsDrawnOverItsTableAtTheAnswer) {
    design_options o = words_of("rect-patch", "width_cm=3.7 eps_r=4.4 height_cm=.16 centre_freq_ghz=2.45");
    o.vary = {"length_cm=2.5:3.2:2.9", "probe_cm=0:1:.5"};
    o.goals = {"impedance.zin_re_ohm[4]=50", "impedance.zin_im_ohm[4]=0"};
    const design_report rep = run_optimize(o);
    ASSERT_EQ(rep.status, 0) << rep.missed;
    ASSERT_EQ(rep.figure.panels.size(), 3u);
    // Panel 0 is the merit, so the first goal's output is panel 1.
    const auto& re = rep.figure.panels[1];
    EXPECT_EQ(re.title, "impedance.zin_re_ohm[4], the answer over its table");
    EXPECT_EQ(re.x_label, "freq_ghz");
    EXPECT_EQ(re.traces.at(0).x.size(), 7u);  // every row of the table
    // The goal's row is marked where the answer puts it: at the centre frequency, on 50 ohm.
    ASSERT_EQ(re.dot_x.size(), 1u);
    EXPECT_NEAR(re.dot_x[0], 2.45, 1e-6);
    EXPECT_EQ(re.dot_y[0], nlohmann::json::parse(rep.json)["goals"][0]["value"].get<double>());
}

TEST(DesignPlot, ToleranceHistogramsHoldEverySampleWithTheThresholdsMarked) {
    design_options o = words_of("microstrip", "eps_r=4.4 height_cm=.16 width_cm=.3059");
    // No suffix, so the width is spread uniformly, 0.002 cm either side of 0.3059 cm.
    o.scatters = {"width_cm=+-0.002"};
    o.goals = {"z0_ohm>=49", "z0_ohm<=51"};
    o.samples = 300;
    const design_report rep = run_tolerance(o);
    ASSERT_EQ(rep.status, 0);
    const auto& panels = rep.figure.panels;
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].title, "z0_ohm");  // the goals' output first
    EXPECT_EQ(panels[1].title, "eps_eff");
    // Both limits are on one output, so they are two marks in one panel; eps_eff gets its panel
    // without a goal.
    ASSERT_EQ(panels[0].marks.size(), 2u);
    EXPECT_EQ(panels[0].marks[0].value, 49);
    EXPECT_EQ(panels[0].marks[1].value, 51);
    // Each sample has to fall in exactly one bin. Losing the largest at the upper edge would give
    // 299.
    const auto h = miran::figures::histogram_of(panels[0].samples);
    size_t counted = 0;
    for (size_t n : h.counts)
        counted += n;
    EXPECT_EQ(counted, 300u);
    // The histogram's samples are the spread the answer reports.
    double mean = 0;
    // The 300 here and in the count above is o.samples, so the three change together.
    for (double z : panels[0].samples)
        mean += z / 300;
    EXPECT_NEAR(mean, nlohmann::json::parse(rep.json)["outputs"]["z0_ohm"]["mean"].get<double>(), 1e-9);

    // The same scatter through the command line, this time without goals: histograms are drawn all
    // the same.
    const auto r = batch_test::run_miran("tolerance microstrip eps_r=4.4 height_cm=.16 width_cm=.3059 "
                                         "--scatter width_cm=+-0.002 --samples 300 --plot t.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(png_size(batch_test::slurp(r.dir / "t.png")), std::make_pair(1200, 450));
}
