#pragma once
// Computes the points of a grid on several cores and hands each result on in grid
// order, whatever the number of cores, so the rows never depend on --jobs.
#include <cstddef>
#include <functional>
#include <vector>

#include "batch/request.h"

// One computation, with the result made safe to write: a non-finite number or a
// fault thrown inside an engine becomes an unsolvable status, never a NaN or an abort.
analysis_result compute_point(const analysis_desc& a, const input_values& in, const run_options& options);

// `points` are grid indices; `sink` sees them in the order given, `progress` the count done.
void run_points(const request& r, const std::vector<size_t>& points, int jobs,
                const std::function<void(size_t point, const analysis_result&)>& sink,
                const std::function<void(size_t done)>& progress);
