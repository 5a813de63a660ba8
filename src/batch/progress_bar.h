#pragma once
// The progress bar on stderr: drawn only when stderr is a terminal, at most ten
// times a second; its last state stays on its own line at the end.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace miran::batch {

// The bar's line for `done` of `total` points (pure, for tests): "[#####.....]  50/100 points  50%".
std::string progress_line(size_t done, size_t total, double seconds_elapsed, size_t width = 30);

struct progress_bar {
    std::FILE* out = nullptr;  // nullptr: silent
    size_t total = 0;
    std::chrono::steady_clock::time_point start, last;
    bool drawn = false;
};

// Silent when `out` is not a terminal (or `enabled` is false).
progress_bar progress_start(std::FILE* out, size_t total, bool enabled = true);
void progress_update(progress_bar& bar, size_t done);
void progress_finish(progress_bar& bar, size_t done);

}  // namespace miran::batch
