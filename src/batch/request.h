#pragma once
// What one `miran run` asks for: the analysis, its inputs as typed (NAME=VALUE),
// the swept inputs (NAME=START:STOP:STEP, NAME=V1,V2,..., NAME=log:A:B:N) and their grid, and the shard of the
// grid this run computes. Pure: every fault comes back as a refusal naming the input.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/analysis_catalog.h"

namespace miran::batch {

// The values of a swept input, worked out as they are needed (a grid may be vast).
struct sweep_axis {
    std::string name;
    std::string text;  // START:STOP:STEP, V1,V2,... or log:A:B:N as typed
    double start = 0;
    double stop = 0;
    double step = 0;
    bool logarithmic = false;  // start to stop in count values evenly spaced in their logarithm
    size_t count = 0;
    // Values given one by one (a list V1,V2,..., an array from the Python module), count of
    // them; empty: the values are worked out from start and step (or stop).
    std::vector<double> given;
    // At twelve significant digits, so that 0.8 + 3 x 0.01 reads 0.83: start + i step, or
    // start (stop/start)^(i/(count-1)) ending on stop.
    double value(size_t i) const;
};

struct request {
    const numeric::analysis_desc* analysis = nullptr;
    numeric::input_values values;  // every input: its default, or the value given
    std::vector<sweep_axis> sweeps;
    std::vector<std::string> given;  // NAME=VALUE as typed, in order: for titles and file headers
};

// Largest grid one run takes (a typo in a step should not start a run of years).
constexpr size_t max_grid_points = 100'000'000;

// One typed value of an input of the kind declared.
numeric::engine_status read_input_value(const numeric::input_desc& in, std::string_view text,
                                        numeric::input_values& values);
// START:STOP:STEP (a step of 0 or one that runs away from STOP is refused), V1,V2,...
// (the values listed), log:A:B:N (A, B above 0; N at least 2).
numeric::engine_status read_sweep(const numeric::input_desc& in, std::string_view text, sweep_axis& out);
// The words NAME=VALUE and the sweeps NAME=START:STOP:STEP against the analysis: unknown
// names, values of the wrong kind, an input given twice and required inputs left out are refused.
numeric::engine_status read_request(const numeric::analysis_desc& a, const std::vector<std::string>& words,
                                    const std::vector<std::string>& sweeps, request& out);

// A whole file through the file layer's capped reader (a regular file only, at most
// max_bytes); false with why ("cannot read \"NAME\": a FIFO, not a regular file"), where
// `format` names the kind of file in the refusal of a larger one ("a pattern data file").
bool read_capped_file(const std::string& name, const std::string& format, size_t max_bytes, std::string& bytes,
                      std::string& why);
// Whether the chosen options read this file input (feed_h_file only with feed=file).
bool file_input_used(const numeric::input_desc& in, const numeric::input_values& values);
// The contents of every file input that names a file the chosen options read (once,
// before any point), through the file layer's capped reader: a regular file only, at
// most the input's cap. A text already given (numbers from the Python module) is kept.
numeric::engine_status read_input_files(const numeric::analysis_desc& a, numeric::input_values& values);

// Points of the grid of all combinations; 1 without sweeps.
size_t grid_size(const std::vector<sweep_axis>& sweeps);
// The inputs of point `index` (from 0) of the grid; the first sweep varies slowest.
numeric::input_values point_values(const request& r, size_t index);
// The value of sweep `axis` at point `index`, without building the point's inputs.
double swept_value(const request& r, size_t index, size_t axis);

// The inputs of one point after another, built once: only the swept values change.
class point_cursor {
public:
    explicit point_cursor(const request& r);
    point_cursor(const point_cursor&) = delete;
    point_cursor& operator=(const point_cursor&) = delete;
    const numeric::input_values& at(size_t index);

private:
    const request& r_;
    numeric::input_values values_;
    std::vector<double*> swept_;  // into values_.numbers, one per sweep
};

// K/N with 1 <= K <= N.
numeric::engine_status read_shard(std::string_view text, int& k, int& n);

}  // namespace miran::batch
