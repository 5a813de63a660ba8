#pragma once
// Computes the points of a grid on several cores and hands each result on in grid
// order, whatever the number of cores, so the rows never depend on --jobs.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "batch/request.h"

namespace miran::batch {

// One computation, with the result made safe to write: a non-finite number or a
// fault thrown inside an engine becomes an unsolvable status, never a NaN or an abort.
numeric::analysis_result compute_point(const numeric::analysis_desc& a, const numeric::input_values& in,
                                       const numeric::run_options& options);

// The grid points of one shard: first, first + stride, ... (count of them).
struct point_range {
    size_t first = 0;
    size_t stride = 1;
    size_t count = 0;
    size_t at(size_t i) const { return first + i * stride; }
};
// The points of part K of N of a grid of `total` points (interleaved).
point_range shard_points(size_t total, int k, int n);

// The cores a sweep may use: at most the cores this process may run on.
int usable_jobs(int jobs);

// What a sweep does with each point beside computing it. Every member may be left empty.
struct point_handlers {
    // On a worker thread as soon as the point is computed (the points of a block in
    // order, blocks in any order): what the writer needs made there, such as the
    // point's rows appended to `text`, or its values put in place.
    std::function<void(size_t point, const numeric::analysis_result& result, std::string& text)> prepare;
    // On the calling thread, in grid order. Results are kept for it only when it is set.
    std::function<void(size_t point, const numeric::analysis_result& result)> take;
    // On the calling thread, in grid order: the text prepared for a run of points;
    // false stops the sweep (the output cannot be written).
    std::function<bool(std::string_view text)> write;
    // On the calling thread: the count of points done.
    std::function<void(size_t done)> progress;
    // `prepare` keeps all a point gives (values put in place) and `write` sees no text:
    // workers then never wait for the writer, which a worker set aside would hold back.
    bool any_order = false;
};

struct sweep_outcome {
    size_t failed = 0;     // points without a computed status
    bool stopped = false;  // `write` refused, or a thread could not start (`error`)
    std::string error;
};

// Workers claim blocks of points and the writer is woken once a block. `jobs` 0 chooses
// from the cost of the first points, so that a cheap sweep stays on the calling
// thread; any count is capped at usable_jobs. Memory stays bounded whatever the grid's
// size (workers run at most a few blocks ahead of the writer). `first`, where given, is
// the result of the range's first point, computed already (a caller's check of the
// inputs): it is handed on as it is, not computed again.
sweep_outcome run_points(const request& r, const point_range& points, int jobs, const numeric::run_options& options,
                         const point_handlers& handlers, const numeric::analysis_result* first = nullptr);

}  // namespace miran::batch
