// Design chains through `miran run`: a horn's own pattern files feeding the reflector, and
// the designed LPDA analysed with its feeder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/band.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::figures;
using namespace miran::batch;

namespace {

// The trailing space lets each test append its own arguments straight after the string. The
// hand-fed reflector below repeats freq_ghz=10, so a change of frequency here has to be made there
// too.
const std::string horn = "pyramidal-horn freq_ghz=10 e_plane_cm=10 h_plane_cm=12 length_cm=30 ";

using batch_test::split;

// The named column of a CSV text's data rows.
std::vector<std::string> column(const std::string& csv, const std::string& name) {
    const auto rows = batch_test::lines_of(csv);
    std::vector<std::string> out;
    if (rows.empty()) return out;
    const auto head = split(rows[0]);
    // Starts one past the last heading, so a name that is not in the header gives an empty string
    // for each data row rather than a shorter list. If a heading occurs twice, the later column is
    // taken.
    size_t at = head.size();
    for (size_t i = 0; i < head.size(); ++i)
        if (head[i] == name) at = i;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto cells = split(rows[r]);
        // A row too short to reach the column also gives an empty string, which keeps the result
        // at one entry per data row.
        out.push_back(at < cells.size() ? cells[at] : "");
    }
    return out;
}

}  // namespace

TEST(FeedReflectorChain, TheReflectorIsFedTheHornsOwnPatternFiles) {
    const auto alone = batch_test::run(horn + "--out-dir out");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto chain =
        batch_test::run(horn + "--feed-reflector f_over_d=0.4 diameter_cm=100 --out-dir out --format csv");
    ASSERT_EQ(chain.status, 0) << chain.err;
    for (const char* file : {"EPAT.DAT", "HPAT.DAT"})
        EXPECT_EQ(batch_test::slurp(chain.dir / "out" / file), batch_test::slurp(alone.dir / "out" / file)) << file;

    // The same reflector, fed by hand from the files the horn wrote.
    const std::string files = (alone.dir / "out").string();
    // The paths start from the horn run's own folder because each run changes into a fresh one,
    // where a relative out/EPAT.DAT would not be found. The frequency is spelt out here, while the
    // chain is given none after --feed-reflector.
    const auto by_hand =
        batch_test::run("reflector freq_ghz=10 f_over_d=0.4 diameter_cm=100 feed=file feed_e_file=" + files +
                        "/EPAT.DAT feed_h_file=" + files + "/HPAT.DAT --format csv");
    ASSERT_EQ(by_hand.status, 0) << by_hand.err;
    // The chain prints the reflector's results with a reflector_ prefix, which keeps its
    // directivity_db apart from the horn's. Cells are compared as text, so the printed digits must
    // match exactly.
    for (const char* name : {"spillover", "taper", "aperture", "directivity_db", "beamwidth_deg"}) {
        const auto chained = column(chain.out, std::string("reflector_") + name);
        ASSERT_EQ(chained.size(), 1u) << chain.out;
        EXPECT_EQ(chained[0], column(by_hand.out, name).at(0)) << name;
    }
    // The horn's own results are printed beside the reflector's.
    EXPECT_EQ(column(chain.out, "directivity_db"),
              column(batch_test::run(horn + "--format csv").out, "directivity_db"));
}

TEST(FeedReflectorChain, SpilloverRisesAsTheDishDeepens) {
    // From 1 down to 0.3 in steps of 0.1 is 8 points, shallowest dish first. At 0.3 the rim lies 2
    // atan(1 / (4 * 0.3)) = 79.6 degrees off the axis, still within the horn's 90.
    const auto r = batch_test::run(horn + "--feed-reflector --sweep f_over_d=1:0.3:-0.1");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto spill = column(r.out, "reflector_spillover");
    ASSERT_EQ(spill.size(), 8u) << r.out;
    // Starting from 0 also requires the first spillover to be above zero.
    double last = 0;
    for (const auto& cell : spill) {
        const double s = std::atof(cell.c_str());
        EXPECT_GT(s, last) << r.out;
        EXPECT_LT(s, 1.0);
        last = s;
    }
    // Deeper than the horn's 90 degrees reach: refused, naming the dish's entry.
    const auto deep = batch_test::run(horn + "--feed-reflector f_over_d=0.2");
    EXPECT_EQ(deep.status, 2);
    EXPECT_NE(deep.err.find("f_over_d"), std::string::npos) << deep.err;
    // The rim angle for the refused dish: 2 atan(1 / (4 * 0.2)) = 102.7 degrees.
    EXPECT_NE(deep.err.find("102.7 degrees"), std::string::npos) << deep.err;
    const auto no_horn = batch_test::run("dipole freq_ghz=1 length_cm=15 radius_cm=.01 --feed-reflector f_over_d=1");
    EXPECT_EQ(no_horn.status, 2);
    EXPECT_NE(no_horn.err.find("--feed-reflector"), std::string::npos) << no_horn.err;
}

TEST(LpdaAnalysedChain, TheDesignSolvedAcrossItsBandAndNeverWithoutItsFeeder) {
    const std::string design = "lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=.5 ";
    // The sweep runs 0.1 GHz past the 1 to 2 GHz design band at both ends: 1.2 / 0.02 = 60 steps,
    // hence 61 rows.
    const auto r = batch_test::run(design + "analyse=yes --sweep freq_ghz=0.9:2.1:0.02");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto status = column(r.out, "status");
    ASSERT_EQ(status.size(), 61u);
    for (const auto& s : status)
        EXPECT_EQ(s, "ok");
    // An empty cell stands for a missing value, and column gives the same for a missing heading,
    // so this catches both.
    for (const char* name : {"zin_re_ohm", "zin_im_ohm", "forward_gain_db", "front_to_back_db"})
        for (const auto& cell : column(r.out, name))
            EXPECT_FALSE(cell.empty()) << name;
    // The design alone computes nothing more.
    const auto alone = batch_test::run(design + "--format csv");
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(column(alone.out, "zin_re_ohm"), std::vector<std::string>{""});

    // Zero and negative are both refused with the input named in the error, and nothing reaches
    // standard output.
    for (const char* feeder : {"feeder_ohm=0", "feeder_ohm=-50"}) {
        const auto refused = batch_test::run(design + "analyse=yes freq_ghz=1.5 " + feeder);
        EXPECT_EQ(refused.status, 2) << feeder;
        EXPECT_EQ(refused.out, "") << feeder;
        EXPECT_NE(refused.err.find("feeder_ohm"), std::string::npos) << refused.err;
    }
}

TEST(LpdaAnalysedChain, ItsBandIsPlottedAndWrittenAgainstItsFeeder) {
    const analysis_desc* a = find_analysis("lpda");
    ASSERT_NE(a, nullptr);
    request r;
    // z0_ohm is deliberately not among the inputs, since the checks below depend on the reference
    // following feeder_ohm.
    ASSERT_TRUE(read_request(*a,
                             {"lower_freq_ghz=1", "upper_freq_ghz=2", "gain_db=8", "radius_cm=.5", "analyse=yes",
                              "feeder_ohm=75"},
                             {"freq_ghz=1:2:0.25"}, r)
                    .ok());
    std::vector<band_sample> samples;
    std::vector<double> gain, front_to_back, s11_re;
    // The grid has five points: 1, 1.25, 1.5, 1.75 and 2 GHz. Gains, ratios and samples are
    // gathered in this order, so the plotted traces can be compared with them element by element.
    for (size_t p = 0; p < grid_size(r.sweeps); ++p) {
        const analysis_result res = compute_point(*a, point_values(r, p), {});
        ASSERT_TRUE(res.status.ok()) << res.status.reason;
        // Filled in two halves as the values go by, so the reflection coefficient can be checked
        // only after the loop over them has ended.
        std::complex<double> z;
        for (const auto& v : res.values) {
            if (v.name == "forward_gain_db") gain.push_back(v.value);
            if (v.name == "front_to_back_db") front_to_back.push_back(v.value);
            if (v.name == "zin_re_ohm") z.real(v.value);
            if (v.name == "zin_im_ohm") z.imag(v.value);
            if (v.name == "s11_re") s11_re.push_back(v.value);
        }
        // Left at its default, the reference is the feeder's 75 ohm.
        EXPECT_NEAR(s11_re.back(), ((z - 75.0) / (z + 75.0)).real(), 1e-12);
        samples.push_back(take_sample(r, {true, nullptr}, p, res));
    }
    const impedance_figure fig = impedance_plot(r, samples);
    EXPECT_EQ(fig.z0_ohm, 75);
    ASSERT_EQ(fig.traces.size(), 1u);
    ASSERT_EQ(fig.extra_panels.size(), 2u);
    const xy_panel& g = fig.extra_panels[0];
    ASSERT_EQ(g.traces.size(), 2u);
    EXPECT_EQ(g.traces[0].y, gain);
    EXPECT_EQ(g.traces[1].label, "design gain");
    // The requested gain_db=8 drawn as a flat line, one value for each of the five frequencies.
    EXPECT_EQ(g.traces[1].y, std::vector<double>(5, 8.0));
    EXPECT_EQ(g.traces[1].dash, 1);
    ASSERT_EQ(fig.extra_panels[1].traces.size(), 1u);
    EXPECT_EQ(fig.extra_panels[1].traces[0].y, front_to_back);

    // Through the command line: the Touchstone file on the feeder, the image written.
    const std::string design = "lpda lower_freq_ghz=1 upper_freq_ghz=2 gain_db=8 radius_cm=.5 analyse=yes ";
    const auto s1p = batch_test::run(design + "feeder_ohm=75 --sweep freq_ghz=1:2:0.25 --format s1p --plot lpda.png");
    ASSERT_EQ(s1p.status, 0) << s1p.err;
    // The Touchstone option line: GHz, S-parameters as real and imaginary parts, and a 75 ohm
    // reference. The leading newline in the search means some line must come before it.
    EXPECT_NE(s1p.out.find("\n# GHZ S RI R 75\n"), std::string::npos) << s1p.out;
    EXPECT_GT(std::filesystem::file_size(s1p.dir / "lpda.png"), 10000u);
    // With z0_ohm given outright, the file's reference is that value.
    const auto on_50 = batch_test::run(design + "z0_ohm=50 --sweep freq_ghz=1:2:0.25 --format s1p");
    EXPECT_NE(on_50.out.find("\n# GHZ S RI R 50\n"), std::string::npos) << on_50.out;
}
