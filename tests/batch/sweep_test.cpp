// Sweeps through `miran run`: the grid, its shards and its cores, against single
// runs and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "batch/request.h"
#include "batch/registry.h"
#include "batch_run.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

// The trailing space matters: tests append options straight onto this string. It fixes no
// frequency, so each use adds a freq_ghz sweep.
const std::string dipole = "dipole length_cm=15 radius_cm=0.01 ";

using batch_test::split;

TEST(BatchSweep, StepsLandOnTheStopAndTheFirstSweepVariesSlowest) {
    const analysis_desc* a = find_analysis("dipole");
    ASSERT_NE(a, nullptr);
    sweep_axis axis;
    // 0.4 / 0.01 is 40.00000000000001 in binary; the band still ends on 1.2 with 41 points.
    ASSERT_TRUE(read_sweep(*a->input("freq_ghz"), "0.8:1.2:0.01", axis).ok());
    ASSERT_EQ(axis.count, 41u);
    // Compared exactly, not within a tolerance: each value must be the same double as the decimal
    // literal, with no residue from adding steps.
    EXPECT_EQ(axis.value(3), 0.83);
    EXPECT_EQ(axis.value(40), 1.2);
    // A falling axis takes a negative step: (1 - 2) / -0.25 is 4 steps, so 5 points. Quarters are
    // exact in binary, which lets the loop compare with EXPECT_EQ.
    ASSERT_TRUE(read_sweep(*a->input("freq_ghz"), "2:1:-0.25", axis).ok());
    ASSERT_EQ(axis.count, 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(axis.value(i), 2 - 0.25 * double(i));
    // Start equal to stop is a valid sweep of one point.
    ASSERT_TRUE(read_sweep(*a->input("modes"), "1:1:1", axis).ok());
    EXPECT_EQ(axis.count, 1u);

    request r;
    ASSERT_TRUE(read_request(*a, {"radius_cm=.01"}, {"freq_ghz=1:2:1", "length_cm=10:30:10"}, r).ok());
    ASSERT_EQ(grid_size(r.sweeps), 6u);
    const double expected[6][2] = {{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
    for (size_t i = 0; i < 6; ++i) {
        // point_values counts from 0, while the point column in the output counts from 1. With 3
        // lengths per frequency, i = 4 gives frequency 4 / 3 = 1 (2 GHz) and length 4 % 3 = 1 (20
        // cm).
        const input_values v = point_values(r, i);
        EXPECT_EQ(v.numbers.at("freq_ghz"), expected[i][0]) << i;
        EXPECT_EQ(v.numbers.at("length_cm"), expected[i][1]) << i;
        EXPECT_EQ(v.numbers.at("radius_cm"), 0.01);
    }
}

TEST(BatchSweep, ReactanceChangesSignWhereSingleScreenRunsShowIt) {
    const auto r = batch_test::run(dipole + "--sweep freq_ghz=0.8:1.2:0.01");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = batch_test::lines_of(r.out);
    // 41 points and the header.
    ASSERT_EQ(rows.size(), 42u);
    ASSERT_EQ(rows[0],
              "point,freq_ghz,zin_re_ohm,zin_im_ohm,gain_db,efficiency_percent,takeoff_deg,peak_gain_dbi,modes_used,"
              "compared_modes,zin_change_ohm,zin_change_percent,gain_change_db,s11_re,s11_im,s11_db,return_loss_db,"
              "vswr,status,warnings");
    std::vector<std::pair<double, double>> points;  // frequency, reactance
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto c = split(rows[i]);
        ASSERT_EQ(c.size(), 20u);
        // Row 0 is the header, so row i holds point i. Below, column 18 is the status, 19 the
        // warnings, 1 the frequency and 3 the reactance.
        EXPECT_EQ(c[0], std::to_string(i));
        EXPECT_EQ(c[18], "ok");
        EXPECT_EQ(c[19], "");
        points.push_back({std::stod(c[1]), std::stod(c[3])});
    }
    // A half-wave dipole is capacitive below resonance and inductive above: one change of sign.
    std::vector<size_t> changes;
    for (size_t i = 1; i < points.size(); ++i)
        if ((points[i - 1].second < 0) != (points[i].second < 0)) changes.push_back(i);
    ASSERT_EQ(changes.size(), 1u);
    // changes holds the index of the upper point of the pair, so the entry before it is the last
    // one below resonance.
    const double below = points[changes[0] - 1].first, above = points[changes[0]].first;
    // With a single change of sign, a negative start fixes its direction: capacitive first,
    // inductive after.
    EXPECT_LT(points.front().second, 0);
    // The same two frequencies typed into the "Dipole Antenna" screen: row 17 shows the impedance.
    for (const auto& [f, negative] : {std::pair{below, true}, std::pair{above, false}}) {
        char keys[128];
        std::snprintf(keys, sizeof keys, "<Enter><Enter>%g<Enter>15<Enter>.01<Enter><Enter><Enter><Enter><Snap>", f);
        const auto screen = batch_test::screen_snapshot(keys);
        ASSERT_GE(screen.size(), 17u);
        const std::string& row = screen[16];
        const size_t at = row.find("Dipole input impedance=");
        ASSERT_NE(at, std::string::npos) << row;
        // The label is 23 characters long; 6 more are skipped and the reactance is read from the
        // next 8. Only its sign is compared, so the screen's rounding does not matter.
        const double reactance = std::stod(row.substr(at + 23 + 6, 8));
        EXPECT_EQ(reactance < 0, negative) << f << " GHz: " << row;
    }
}

TEST(BatchSweep, ShardsTogetherGiveTheWholeSweepAndJobsDoNotChangeIt) {
    // 41 frequencies by 3 mode counts (1, 3, 5) make 123 points.
    const std::string study = dipole + "--sweep freq_ghz=0.8:1.2:0.01 --sweep modes=1:5:2";
    const auto whole = batch_test::run(study + " --jobs 1");
    const auto many = batch_test::run(study + " --jobs 8");
    ASSERT_EQ(whole.status, 0) << whole.err;
    // The whole text must match, so rows have to come out in point order whichever worker finishes
    // first.
    EXPECT_EQ(many.out, whole.out);
    const auto all_rows = batch_test::lines_of(whole.out);
    ASSERT_EQ(all_rows.size(), 1u + 41 * 3);
    std::vector<std::string> joined;
    for (int k = 1; k <= 3; ++k) {
        const auto part = batch_test::run(study + " --shard " + std::to_string(k) + "/3");
        ASSERT_EQ(part.status, 0) << part.err;
        const auto rows = batch_test::lines_of(part.out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], all_rows[0]);
        // Each shard repeats the header, which has to be dropped before joining. The sort below
        // relies on stoi stopping at the first comma; sorting as text would put 10 before 2.
        joined.insert(joined.end(), rows.begin() + 1, rows.end());
    }
    // Interleaved parts: sorted by their point number the shards' rows are the sweep's rows.
    std::sort(joined.begin(), joined.end(),
              [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    // Comparing whole vectors also catches a point that two shards both computed or that none did.
    EXPECT_EQ(joined, std::vector<std::string>(all_rows.begin() + 1, all_rows.end()));

    const auto json1 = batch_test::run(study + " --format json --jobs 1");
    const auto json8 = batch_test::run(study + " --format json --jobs 8");
    EXPECT_EQ(json1.out, json8.out);
    // JSON output has one line per point and no header, hence 123 lines here against 124 in CSV.
    EXPECT_EQ(batch_test::lines_of(json1.out).size(), 41u * 3);
}

TEST(BatchSweep, ShardKOfNTakesPointKAndEveryNthAfter) {
    // Part K of N computes points K, K + N, K + 2N, ... (counted from 1); a part past
    // the grid's end has only the header.
    const std::string seven = dipole + "--sweep freq_ghz=1:1.6:0.1 --shard ";
    const struct {
        const char* shard;
        std::vector<int> points;
    } cases[] = {{"1/3", {1, 4, 7}}, {"2/3", {2, 5}}, {"3/3", {3, 6}}, {"1/1", {1, 2, 3, 4, 5, 6, 7}},
                 {"7/7", {7}},       {"8/9", {}}};
    for (const auto& c : cases) {
        const auto part = batch_test::run(seven + c.shard);
        // A shard with no points, such as 8/9 of seven, still succeeds.
        ASSERT_EQ(part.status, 0) << c.shard << ": " << part.err;
        const auto rows = batch_test::lines_of(part.out);
        ASSERT_FALSE(rows.empty()) << c.shard;
        std::vector<int> points;
        for (size_t i = 1; i < rows.size(); ++i)
            points.push_back(std::stoi(rows[i]));
        EXPECT_EQ(points, c.points) << c.shard;
    }
}

TEST(BatchSweep, JobsBeyondTheCoresAreCappedWithANote) {
    // Long enough that the points go out to workers; every width within the closed form's fit.
    const std::string study = "microstrip eps_r=4.4 height_cm=0.16 --sweep width_cm=0.008:1:0.0001";
    const auto one = batch_test::run(study + " --jobs 1");
    const auto capped = batch_test::run(study + " --jobs 100000");
    ASSERT_EQ(capped.status, 0) << capped.err;
    // (1 - 0.008) / 0.0001 is 9920 steps, so 9921 points after the header.
    EXPECT_EQ(batch_test::lines_of(capped.out).size(), 1u + 9921);
    EXPECT_EQ(capped.out, one.out);
    // The note goes to stderr, which keeps stdout identical to the single-job run.
    EXPECT_NE(capped.err.find("--jobs 100000 is more than the"), std::string::npos) << capped.err;
    // This needs every width inside the model's limits, since a sweep with warned points reports
    // them on stderr too. Here width / height runs from 0.05 to 6.25.
    EXPECT_EQ(one.err, "");
}

TEST(BatchSweep, FailedPointsAreMarkedAndTheRestWritten) {
    // Radii from -0.01 to 0.02 cm: the non-positive ones are refused, the others computed.
    const auto r = batch_test::run("dipole freq_ghz=1 length_cm=15 --sweep radius_cm=-0.01:0.02:0.01 --out rows.csv");
    // Exit 3 means some points failed but the rest were written.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("2 of 4 points"), std::string::npos) << r.err;
    const auto rows = batch_test::lines_of(batch_test::slurp(r.dir / "rows.csv"));
    ASSERT_EQ(rows.size(), 5u);
    // A refused row keeps its point number, swept value and all 20 columns, with the results left
    // empty, so the status stays in column 18.
    EXPECT_EQ(rows[1], "1,-0.01,,,,,,,,,,,,,,,,,refused: radius_cm: must be positive,");
    // The second radius must print as a plain 0, not as a tiny remainder of -0.01 + 0.01.
    EXPECT_EQ(rows[2], "2,0,,,,,,,,,,,,,,,,,refused: radius_cm: must be positive,");
    EXPECT_EQ(split(rows[3])[18], "ok");
    EXPECT_EQ(split(rows[4])[18], "ok");
    // With --out the rows go to the file alone.
    EXPECT_TRUE(r.out.empty());
}

TEST(BatchSweep, AFixedInputRefusedAtTheFirstPointRefusesTheSweep) {
    // modes is not swept: every point would be refused for the same reason.
    const auto r = batch_test::run(dipole + "modes=40 --sweep freq_ghz=0.8:1.2:0.01 --out rows.csv");
    // Exit 2, not 3: the request as a whole is refused, so no row is written.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("modes: must be a whole number from 1 to 31"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // Not even the file named by --out may be left behind.
    EXPECT_TRUE(r.files().empty());
}

}  // namespace
