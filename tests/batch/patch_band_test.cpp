// The patches at any freq_ghz through `miran run`: the impedance at a table row's frequency
// is that row, and a sweep of freq_ghz is a dense band in every form.
#include <gtest/gtest.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "batch/band.h"
#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch_run.h"
#include "touchstone_reader.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

// Checks that a patch's impedance at a chosen freq_ghz agrees with the table the same patch prints
// without one, and that sweeping freq_ghz gives a band point by point. The patch strings here are
// whole command lines, to which the tests append a frequency or a sweep. Most checks go through
// the command line and read back its JSON, CSV or Touchstone text; the Smith chart check calls the
// library directly, from reading the request through computing samples to building the figure.
const std::string rect = "rect-patch length_cm=3 width_cm=4 eps_r=2.2 height_cm=.158 probe_cm=0.5";
const std::string circ = "circ-patch radius_cm=2 eps_r=2.2 height_cm=.158 probe_cm=1";
std::string aperture_on(const std::string& height_cm) {
    return "aperture-patch eps_r=2.2 height_cm=" + height_cm +
           " length_cm=4 width_cm=3 feed_eps_r=2.2 feed_height_cm=.16 slot_length_cm=1.2 slot_width_cm=.1 "
           "feed_width_cm=.5 stub_length_cm=.6";
}
const std::string aperture = aperture_on(".16");

// A failed run is reported here and gives a null JSON value, so its output is not handed to the
// parser. EXPECT is used because ASSERT cannot return from a function that has a value.
nlohmann::json run_json(const std::string& args) {
    const auto r = batch_test::run(args + " --format json");
    EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
    return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
}

// to_chars gives the fewest digits that read back as the same double, so no rounding is added on
// the way to the command line. It writes no terminating zero, hence the string is built from both
// ends.
std::string shortest(double v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, end.ptr};
}

TEST(PatchAtAnyFrequency, AtEachTableRowsFrequencyTheOutputsAreThatRow) {
    for (const std::string& patch : {rect, circ, aperture}) {
        SCOPED_TRACE(patch);
        const auto plain = run_json(patch);
        // Without freq_ghz the run is as it was: the table alone holds the impedance.
        EXPECT_FALSE(plain["outputs"].contains("zin_re_ohm"));
        EXPECT_FALSE(plain["outputs"].contains("s11_re"));
        const auto& t = plain["tables"]["impedance"];
        // Without this floor an empty table would let the loop below pass with nothing compared.
        ASSERT_GE(t["freq_ghz"].size(), 5u);
        for (size_t k = 0; k < t["freq_ghz"].size(); ++k) {
            // The row's frequency as the file gives it (a float's shortest digits).
            const auto at = run_json(patch + " freq_ghz=" + shortest(t["freq_ghz"][k]));
            const auto& z = at["outputs"];
            SCOPED_TRACE(k);
            EXPECT_NEAR(z["zin_re_ohm"].get<double>(), t["zin_re_ohm"][k].get<double>(), 5e-3);
            EXPECT_NEAR(z["zin_im_ohm"].get<double>(), t["zin_im_ohm"][k].get<double>(), 5e-3);
            EXPECT_NEAR(z["s11_re"].get<double>(), t["s11_re"][k].get<double>(), 1e-5);
            // The VWSR tolerance is relative because the ratio grows without bound as the match
            // worsens: at 50 it allows 0.005, at 2 only 0.0002.
            EXPECT_NEAR(z["vswr"].get<double>(), t["vswr"][k].get<double>(), 1e-4 * t["vswr"][k].get<double>());
            EXPECT_EQ(at["tables"]["impedance"], t) << "the table stays as it is";
        }
    }
}

TEST(PatchAtAnyFrequency, ASweptFrequencyGivesEveryPointToTheFileAndThePlot) {
    // 301 points across the rectangular patch's resonance, 2.9 to 3.5 GHz.
    const auto s1p = batch_test::run(rect + " --sweep freq_ghz=2.9:3.5:0.002 --format s1p");
    ASSERT_EQ(s1p.status, 0) << s1p.err;
    const touchstone_data d = read_touchstone_s1p(s1p.out);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.s11.size(), 301u);
    const auto csv = batch_test::lines_of(batch_test::run(rect + " --sweep freq_ghz=2.9:3.5:0.002 --format csv").out);
    // The header line and 301 rows, so point i is on line i + 1.
    ASSERT_EQ(csv.size(), 302u);
    const auto header = batch_test::split(csv[0]);
    const size_t re = std::find(header.begin(), header.end(), "s11_re") - header.begin();
    // find gives the end when the column is missing, which makes re equal to the header's size;
    // stop before it is used as an index.
    ASSERT_LT(re, header.size());
    for (size_t i = 0; i < 301; ++i) {
        EXPECT_NEAR(d.freq_hz[i], (2.9 + 0.002 * static_cast<double>(i)) * 1e9, 1) << i;
        // Exact equality is meant: both forms must carry digits that read back as the same double.
        EXPECT_EQ(d.s11[i].real(), std::stod(batch_test::split(csv[i + 1]).at(re))) << i;
    }

    // The aperture-coupled patch's model has no value far above its resonance: those points are
    // named and left out, the rest written.
    const auto ac = batch_test::run(aperture + " --sweep freq_ghz=6:8:0.25 --format s1p");
    const touchstone_data acd = read_touchstone_s1p(ac.out);
    ASSERT_EQ(acd.error, "") << ac.err;
    // 6 to 8 GHz by 0.25 is nine points: four written here and five named in the comments below.
    EXPECT_EQ(acd.s11.size(), 4u);
    size_t left_out = 0;
    for (const auto& c : acd.comments)
        left_out += c.find("left out") != std::string::npos &&
                    c.find("freq_ghz: out of the model's range") != std::string::npos;
    EXPECT_EQ(left_out, 5u);

    // The Smith chart: one curve of every frequency.
    request r;
    // The library takes the analysis apart from its inputs, so the first word of circ is cut off
    // and the rest split at spaces.
    const analysis_desc& a = *find_analysis("circ-patch");
    ASSERT_TRUE(
        read_request(a, batch_test::split(circ.substr(circ.find(' ') + 1), ' '), {"freq_ghz=2.7:2.9:0.001"}, r).ok());
    ASSERT_TRUE(impedance_of(r)->table.empty());
    // Starts at another kind, so that the impedance found below must have been set by choose_plot.
    plot_kind kind = plot_kind::pattern;
    const table_desc* pattern = nullptr;
    ASSERT_TRUE(choose_plot(r, "", grid_size(r.sweeps), kind, pattern).ok());
    EXPECT_EQ(kind, plot_kind::impedance);
    std::vector<band_sample> samples;
    // Samples are added in grid order, which is the order of the points along the curve.
    for (size_t i = 0; i < grid_size(r.sweeps); ++i)
        samples.push_back(take_sample(r, {true, nullptr}, i, compute_point(a, point_values(r, i), {})));
    const miran::figures::impedance_figure fig = impedance_plot(r, samples);
    ASSERT_EQ(fig.traces.size(), 1u);
    EXPECT_EQ(fig.traces[0].x.size(), 201u);
    // 2.7 to 2.9 by 0.001 is 201 points, and the last must be exactly 2.9, with no rounding
    // gathered from the steps.
    EXPECT_EQ(fig.traces[0].x.back(), 2.9);
}

TEST(PatchAtAnyFrequency, AFrequencyTheModelCannotTakeIsRefused) {
    // A negative frequency, and one beyond the aperture model's range. As the only point of a run
    // the latter is an error, whereas in the sweep above such points are left out and the rest
    // written.
    for (const std::string& args : {rect + " freq_ghz=-1", aperture + " freq_ghz=20"}) {
        const auto r = batch_test::run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("freq_ghz:"), std::string::npos) << r.err;
    }
}

}  // namespace
