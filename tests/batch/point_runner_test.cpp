// The sweep runner on its own: whatever the job count and the cost of a point, every
// point is computed once, taken and written in grid order, and the failures counted.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "batch/point_runner.h"
#include "batch/registry.h"
#include "batch/writers.h"

using namespace miran::numeric;
using namespace miran::batch;

namespace {

// Drives run_points directly with handlers that record what it does, then compares the records
// between job counts. A request is built from words and sweeps, a shard picks its grid points, and
// run collects the order of the points taken, the text written and the outcome. The run with one
// job is the reference: more jobs may change the timing but not the record. Other tests count the
// computations when a first result is handed in, and make a write fail to see the sweep stop.
request study(const std::string& analysis, const std::vector<std::string>& words,
              const std::vector<std::string>& sweeps) {
    request r;
    EXPECT_TRUE(read_request(*find_analysis(analysis), words, sweeps, r).ok());
    return r;
}

// What one sweep did, in a form two runs can be compared by: grid indices in the order taken, all
// written text joined, and the runner's own outcome.
struct run_record {
    std::vector<size_t> taken;
    std::string text;
    sweep_outcome outcome;
};

// A non-null first is the result of the range's first point, which the runner then need not
// compute.
run_record run(const request& r, const point_range& points, int jobs, const analysis_result* first = nullptr) {
    run_record rec;
    row_shape shape;
    make_row_shape(r, "", shape);
    point_handlers h;
    // Prepare changes nothing but the text it is given; r and shape are only read, so it needs no
    // lock.
    h.prepare = [&](size_t point, const analysis_result& res, std::string& text) {
        append_csv_rows(text, r, shape, point, res);
    };
    // Take and write append to the shared record without a lock, so they rely on the runner
    // calling them one at a time.
    h.take = [&](size_t point, const analysis_result&) { rec.taken.push_back(point); };
    h.write = [&](std::string_view text) {
        rec.text += text;
        return true;
    };
    rec.outcome = run_points(r, points, jobs, run_options{}, h, first);
    return rec;
}

TEST(PointRunner, EveryJobCountGivesThePointsInGridOrder) {
    // Cheap points (many a block, many blocks) with refusals among them, and costly ones
    // (a block each); a shard's stride as well as the whole grid.
    struct sweep_case {
        const char* label;
        request r;
        point_range points;
        size_t failed;
    };
    // 20000 points, of which indices 0 to 999 have widths from -0.0999 to 0 and are refused. Shard
    // 2 of 3 takes indices 1, 4, 7 and so on, and 333 of those lie below 1000.
    const request cheap =
        study("microstrip", {"eps_r=4.4", "height_cm=0.16"}, {"width_cm=-0.0999:1.9:0.0001"});  // 1000 refused
    const request costly =
        study("yagi",
              {"freq_ghz=1", "directors=2", "radius_cm=.1", "modes=3", "reflector_length_cm=15.5", "fed_length_cm=14.5",
               "fed_spacing_cm=6", "director1_spacing_cm=6", "director2_spacing_cm=6", "director2_length_cm=13"},
              {"director1_length_cm=12:14:0.05"});
    const sweep_case cases[] = {
        {"cheap, whole grid", cheap, shard_points(grid_size(cheap.sweeps), 1, 1), 1000},
        {"cheap, shard 2 of 3", cheap, shard_points(grid_size(cheap.sweeps), 2, 3), 333},
        {"costly", costly, shard_points(grid_size(costly.sweeps), 1, 1), 0},
    };
    for (const auto& c : cases) {
        const run_record one = run(c.r, c.points, 1);
        ASSERT_EQ(one.taken.size(), c.points.count) << c.label;
        // The range's at(i) turns the i-th point of a shard into its index in the whole grid,
        // which is what the handlers receive.
        for (size_t i = 0; i < c.points.count; ++i)
            ASSERT_EQ(one.taken[i], c.points.at(i)) << c.label;
        EXPECT_EQ(one.outcome.failed, c.failed) << c.label;
        // Besides ordinary counts, 0 must be accepted, and 100000 is more jobs than any of these
        // ranges has points.
        for (int jobs : {2, 3, 8, 0, 100000}) {
            const run_record many = run(c.r, c.points, jobs);
            EXPECT_EQ(many.taken, one.taken) << c.label << ", jobs " << jobs;
            EXPECT_EQ(many.text, one.text) << c.label << ", jobs " << jobs;
            EXPECT_EQ(many.outcome.failed, c.failed) << c.label << ", jobs " << jobs;
            // Refused points are counted but do not stop the sweep; only a failed write does, as
            // tested below.
            EXPECT_FALSE(many.outcome.stopped) << c.label << ", jobs " << jobs;
        }
    }
}

TEST(PointRunner, AFirstPointHandedInIsNotComputedAgain) {
    // The command line computes a sweep's first point to check its inputs; the runner takes
    // that result for the point and computes only the rest, the rows as before.
    request r = study("microstrip", {"eps_r=4.4", "height_cm=0.16"}, {"width_cm=0.01:0.5:0.001"});
    // A copy, so that the counting wrapper does not touch the registry's own analysis.
    analysis_desc counted = *r.analysis;
    // Atomic because with several jobs the analysis may be run from more than one thread.
    std::atomic<size_t> calls{0};
    // The capture copies the original function before the assignment replaces it; calling
    // counted.run from inside would recurse without end.
    counted.run = [&calls, run = counted.run](const input_values& v, const run_options& o) {
        ++calls;
        return run(v, o);
    };
    r.analysis = &counted;
    const point_range points = shard_points(grid_size(r.sweeps), 2, 3);
    for (int jobs : {1, 4, 0}) {
        calls = 0;
        const run_record plain = run(r, points, jobs);
        EXPECT_EQ(calls, points.count) << "jobs " << jobs;
        // The first point of this shard has grid index 1, not 0. Computing it here also goes
        // through the counter, so the counter is cleared again before the run.
        const analysis_result first = compute_point(counted, point_values(r, points.at(0)), run_options{});
        calls = 0;
        const run_record reused = run(r, points, jobs, &first);
        // The shard holds 164 of the 491 points, so 163 computations are left.
        EXPECT_EQ(calls, points.count - 1) << "jobs " << jobs;
        EXPECT_EQ(reused.text, plain.text) << "jobs " << jobs;
        EXPECT_EQ(reused.taken, plain.taken) << "jobs " << jobs;
    }
}

TEST(PointRunner, AFailedWriteStopsTheSweep) {
    const request r = study("microstrip", {"eps_r=4.4", "height_cm=0.16"}, {"width_cm=0.0001:2:0.0001"});
    const point_range points = shard_points(grid_size(r.sweeps), 1, 1);
    for (int jobs : {1, 4}) {
        size_t writes = 0, taken = 0;
        point_handlers h;
        // 40 bytes a point, or 800000 for the 20000 points, so that the sweep needs more than one
        // write.
        h.prepare = [](size_t, const analysis_result&, std::string& text) { text += std::string(39, 'x') + "\n"; };
        h.take = [&](size_t, const analysis_result&) { ++taken; };
        // The first write succeeds and the second fails; a count of exactly two below shows that
        // nothing is written after the failure.
        h.write = [&](std::string_view) { return ++writes < 2; };
        const sweep_outcome out = run_points(r, points, jobs, run_options{}, h);
        EXPECT_TRUE(out.stopped) << "jobs " << jobs;
        EXPECT_EQ(writes, 2u) << "jobs " << jobs;
        EXPECT_LT(taken, points.count) << "jobs " << jobs;
    }
}

}  // namespace
