/*
 * Draws a one-line progress bar that rewrites itself in place. The choice to draw is made once, in
 * progress_start: a null `out` turns the later calls into no-ops. progress_finish draws the last
 * state through progress_update, then ends the line.
 */
#include "batch/progress_bar.h"

#include <unistd.h>

#include <cmath>

namespace miran::batch {

std::string progress_line(size_t done, size_t total, double seconds_elapsed, size_t width) {
    const double f = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    // Rounds down, so the bar fills only when done equals total. `done` must not exceed `total`:
    // width - filled is unsigned and would wrap.
    const size_t filled = static_cast<size_t>(f * static_cast<double>(width));
    std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]  " +
                       std::to_string(done) + "/" + std::to_string(total) + " points  " +
                       std::to_string(static_cast<int>(std::floor(f * 100))) + "%";
    if (done > 0 && done < total && seconds_elapsed > 1) {
        // Assumes the pace so far holds: 25 of 100 points after 10 s leave 30 s.
        const double left = seconds_elapsed * static_cast<double>(total - done) / static_cast<double>(done);
        line += "  " + std::to_string(static_cast<long long>(std::ceil(left))) + " s left";
    }
    return line;
}

progress_bar progress_start(std::FILE* out, size_t total, bool enabled) {
    progress_bar bar;
    if (enabled && out && isatty(fileno(out))) bar.out = out;
    bar.total = total;
    bar.start = bar.last = std::chrono::steady_clock::now();
    return bar;
}

void progress_update(progress_bar& bar, size_t done) {
    if (!bar.out) return;
    const auto now = std::chrono::steady_clock::now();
    if (bar.drawn && done < bar.total && now - bar.last < std::chrono::milliseconds(100)) return;
    bar.last = now;
    const double elapsed = std::chrono::duration<double>(now - bar.start).count();
    std::fprintf(bar.out, "\r%s\033[K", progress_line(done, bar.total, elapsed).c_str());
    std::fflush(bar.out);
    bar.drawn = true;
}

void progress_finish(progress_bar& bar, size_t done) {
    if (!bar.out) return;
    // Gets the closing draw past the 100 ms limit, even when the sweep stopped short of total.
    bar.drawn = false;
    progress_update(bar, done);
    std::fputc('\n', bar.out);
    std::fflush(bar.out);
}

}  // namespace miran::batch
