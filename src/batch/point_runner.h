#pragma once
// Computes the points of a grid on several cores and hands each result on in grid
// order, whatever the number of cores, so the rows never depend on --jobs.
#include <cstddef>
#include <functional>

#include "batch/request.h"

// One computation, with the result made safe to write: a non-finite number or a
// fault thrown inside an engine becomes an unsolvable status, never a NaN or an abort.
analysis_result compute_point(const analysis_desc& a, const input_values& in, const run_options& options);

// The grid points of one shard: first, first + stride, ... (count of them).
struct point_range {
    size_t first = 0;
    size_t stride = 1;
    size_t count = 0;
    size_t at(size_t i) const { return first + i * stride; }
};
// The points of part K of N of a grid of `total` points (interleaved).
point_range shard_points(size_t total, int k, int n);

// `sink` sees the points in order, `progress` the count done; memory stays bounded
// whatever the grid's size (workers run at most a window of points ahead).
void run_points(const request& r, const point_range& points, int jobs,
                const std::function<void(size_t point, const analysis_result&)>& sink,
                const std::function<void(size_t done)>& progress);
