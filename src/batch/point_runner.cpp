/*
 * Computes grid points and passes them to a sink in order. With several workers, threads draw
 * point numbers from a shared counter and leave results in a ring of slots, while the calling
 * thread empties the ring in order and is the only one to call sink and progress.
 */
#include "batch/point_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

analysis_result compute_point(const analysis_desc& a, const input_values& in, const run_options& options) {
    analysis_result r;
    try {
        r = a.run(in, options);
    } catch (const std::exception& e) {
        r = {};
        r.status = unsolvable(std::string("the computation failed: ") + e.what());
    }
    require_finite_results(r);
    // A result that is not ok carries its status and nothing else, so no half-computed number
    // reaches a writer.
    if (!r.status.ok()) {
        r.values.clear();
        r.tables.clear();
        r.files.clear();
    }
    return r;
}

// Part 2 of 4 of 10 points: first 1, stride 4, count (10 - 1 + 3) / 4 = 3, the points 1, 5 and 9.
// With more parts than points the late parts get 0; the comparison keeps the unsigned subtraction
// from wrapping.
point_range shard_points(size_t total, int k, int n) {
    point_range p;
    p.first = static_cast<size_t>(k - 1);
    p.stride = static_cast<size_t>(n);
    p.count = total > p.first ? (total - p.first + p.stride - 1) / p.stride : 0;
    return p;
}

void run_points(const request& r, const point_range& points, int jobs,
                const std::function<void(size_t point, const analysis_result&)>& sink,
                const std::function<void(size_t done)>& progress) {
    run_options options;
    // Never more threads than points; an empty range gives 0 workers and falls through the plain
    // loop below.
    const size_t workers = std::min(points.count, static_cast<size_t>(std::max(jobs, 1)));
    // Engines that spread over cores themselves stay on one when the points already do.
    options.threads = workers > 1 ? 1 : 0;
    if (workers <= 1) {
        for (size_t i = 0; i < points.count; ++i) {
            sink(points.at(i), compute_point(*r.analysis, point_values(r, points.at(i)), options));
            if (progress) progress(i + 1);
        }
        return;
    }
    // A ring of slots: point i waits in slot i mod window until the writer takes it.
    const size_t window = std::max<size_t>(workers * 64, 1024);
    std::vector<std::optional<analysis_result>> slots(window);
    std::mutex m;
    std::condition_variable ready, room;
    std::atomic<size_t> next{0};
    size_t done = 0, written = 0;
    auto work = [&] {
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= points.count) return;
            {
                std::unique_lock lock(m);
                // Keeps points i and i + window from meeting in one slot. With 8 workers the
                // window is 1024, and point 1024 waits until point 0 is taken. The point the
                // writer waits for always passes, so the two cannot block each other.
                room.wait(lock, [&] { return i < written + window; });
            }
            analysis_result res = compute_point(*r.analysis, point_values(r, points.at(i)), options);
            std::lock_guard lock(m);
            slots[i % window] = std::move(res);
            ++done;
            ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back(work);
    for (size_t i = 0; i < points.count; ++i) {
        analysis_result res;
        size_t done_now = 0;
        {
            std::unique_lock lock(m);
            std::optional<analysis_result>& slot = slots[i % window];
            // A slow point holds the rows back, not the bar: it goes on counting the others.
            while (!ready.wait_for(lock, std::chrono::milliseconds(200), [&] { return slot.has_value(); })) {
                const size_t d = done;
                // Unlocked while the bar is drawn, so that workers can go on storing results.
                lock.unlock();
                if (progress) progress(d);
                lock.lock();
            }
            res = std::move(*slot);
            slot.reset();
            // Moves the window on by one; workers waiting for room are woken after the lock is
            // released.
            written = i + 1;
            done_now = done;
        }
        room.notify_all();
        sink(points.at(i), res);
        if (progress) progress(done_now);
    }
    for (auto& t : pool)
        t.join();
    if (progress) progress(points.count);
}
