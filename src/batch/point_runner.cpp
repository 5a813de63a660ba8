#include "batch/point_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "numeric/thread_pool.h"

namespace miran::batch {

using numeric::analysis_desc;
using numeric::analysis_result;
using numeric::hardware_threads;
using numeric::input_values;
using numeric::require_finite_results;
using numeric::run_options;
using numeric::unsolvable;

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

int usable_jobs(int jobs) { return std::clamp(jobs, 1, hardware_threads()); }

namespace {

using clock_type = std::chrono::steady_clock;

// The points are first run on the calling thread for this long: their cost decides
// the workers and the block size, and a sweep shorter than a thread start stays there.
constexpr auto probe_time = std::chrono::microseconds(1500);
// A block is about this much work: the writer wakes once a block.
constexpr double block_seconds = 1e-3;
// Below this much work left, workers would cost more to start than they save.
constexpr double parallel_seconds = 4e-3;

// One block of points as a worker leaves it for the writer.
struct block_slot {
    std::string text;
    std::vector<analysis_result> results;  // only when the handlers take them
    size_t failed = 0;
    bool ready = false;  // guarded by the runner's mutex
};

// The points [from, count) on the calling thread, the text put out now and then.
struct serial_runner {
    const request& r;
    const point_range& points;
    const run_options& options;
    const point_handlers& h;
    const analysis_result* first;  // point 0's result, computed already
    point_cursor cursor;
    std::string text;
    sweep_outcome out;
    clock_type::time_point last_write = clock_type::now();

    serial_runner(const request& req, const point_range& p, const run_options& o, const point_handlers& hs,
                  const analysis_result* known)
        : r(req), points(p), options(o), h(hs), first(known), cursor(req) {}

    bool flush() {
        if (!text.empty() && h.write && !h.write(text)) out.stopped = true;
        text.clear();
        last_write = clock_type::now();
        return !out.stopped;
    }

    bool step(size_t i) {
        const size_t point = points.at(i);
        const analysis_result res = i == 0 && first ? *first : compute_point(*r.analysis, cursor.at(point), options);
        if (!res.status.ok()) ++out.failed;
        if (h.prepare) h.prepare(point, res, text);
        if (h.take) h.take(point, res);
        // Rows stream: a slow point's row goes out at once, fast ones in chunks.
        if (text.size() >= 1 << 16 ||
            ((i & 63) == 0 && clock_type::now() - last_write > std::chrono::milliseconds(100)))
            if (!flush()) return false;
        if (h.progress) h.progress(i + 1);
        return true;
    }
};

struct parallel_runner {
    const request& r;
    const point_range& points;
    const point_handlers& h;
    run_options options;
    size_t from = 0;   // the first point of block 0
    size_t block = 1;  // points a block
    size_t blocks = 0;
    size_t ring = 0;
    std::vector<block_slot> slots;
    std::mutex m;
    std::condition_variable ready, room;
    std::atomic<size_t> next{0}, done{0};
    size_t consumed = 0;  // blocks the writer has finished, guarded by m
    bool stop = false;    // guarded by m

    parallel_runner(const request& req, const point_range& p, const point_handlers& hs, const run_options& o)
        : r(req), points(p), h(hs), options(o) {}

    void work() {
        point_cursor cursor(r);
        for (;;) {
            const size_t b = next.fetch_add(1);
            if (b >= blocks) return;
            {
                std::unique_lock lock(m);
                room.wait(lock, [&] { return stop || b < consumed + ring; });
                if (stop) return;
            }
            block_slot& s = slots[b % ring];
            s.text.clear();
            s.results.clear();
            s.failed = 0;
            const size_t first = from + b * block, last = std::min(first + block, points.count);
            for (size_t i = first; i < last; ++i) {
                const size_t point = points.at(i);
                analysis_result res = compute_point(*r.analysis, cursor.at(point), options);
                if (!res.status.ok()) ++s.failed;
                if (h.prepare) h.prepare(point, res, s.text);
                if (h.take) s.results.push_back(std::move(res));
                // A slow point still moves the bar; a fast one only with its block.
                if (block == 1) done.fetch_add(1, std::memory_order_relaxed);
            }
            if (block > 1) done.fetch_add(last - first, std::memory_order_relaxed);
            {
                const std::lock_guard lock(m);
                s.ready = true;
            }
            ready.notify_one();
        }
    }

    void halt() {
        {
            const std::lock_guard lock(m);
            stop = true;
        }
        room.notify_all();
    }

    // The writer's side: each block in order, then the workers joined.
    void write_all(std::vector<std::thread>& pool, sweep_outcome& out) {
        for (size_t b = 0; b < blocks && !out.stopped; ++b) {
            block_slot& s = slots[b % ring];
            {
                std::unique_lock lock(m);
                // A slow block holds the rows back, not the bar: it goes on counting the others.
                while (!ready.wait_for(lock, std::chrono::milliseconds(200), [&] { return s.ready; })) {
                    lock.unlock();
                    if (h.progress) h.progress(from + done.load(std::memory_order_relaxed));
                    lock.lock();
                }
            }
            out.failed += s.failed;
            if (h.take) {
                const size_t first = from + b * block;
                for (size_t i = 0; i < s.results.size(); ++i)
                    h.take(points.at(first + i), s.results[i]);
            }
            if (!s.text.empty() && h.write && !h.write(s.text)) out.stopped = true;
            {
                const std::lock_guard lock(m);
                s.ready = false;
                consumed = b + 1;
            }
            room.notify_all();
            if (h.progress) h.progress(from + done.load(std::memory_order_relaxed));
        }
        halt();
        for (auto& t : pool)
            t.join();
    }
};

}  // namespace

sweep_outcome run_points(const request& r, const point_range& points, int jobs, const run_options& options,
                         const point_handlers& h, const analysis_result* first) {
    const int most = jobs > 0 ? usable_jobs(jobs) : hardware_threads();
    serial_runner serial(r, points, options, h, first);
    if (most <= 1 || points.count <= 1) {
        for (size_t i = 0; i < points.count; ++i)
            if (!serial.step(i)) return serial.out;
        serial.flush();
        return serial.out;
    }
    // Engines that spread over cores themselves stay on one when the points already do.
    run_options one = options;
    one.threads = 1;
    serial_runner probe(r, points, one, h, first);
    size_t i = 0;
    // A point handed in costs nothing: the probe times the ones after it.
    if (first && !probe.step(i++)) return probe.out;
    const size_t untimed = i;
    const auto began = clock_type::now();
    while (i < points.count && clock_type::now() - began < probe_time)
        if (!probe.step(i++)) return probe.out;
    const double cost =
        std::chrono::duration<double>(clock_type::now() - began).count() / static_cast<double>(i - untimed);
    const size_t left = points.count - i;
    const double work = cost * static_cast<double>(left);
    size_t workers = jobs > 0 ? static_cast<size_t>(most)
                              : std::min(static_cast<size_t>(most), static_cast<size_t>(work / block_seconds));
    workers = std::min(workers, left);
    if (workers <= 1 || (jobs == 0 && work < parallel_seconds)) {
        for (; i < points.count; ++i)
            if (!probe.step(i)) return probe.out;
        probe.flush();
        return probe.out;
    }
    if (!probe.flush()) return probe.out;

    auto p = std::make_unique<parallel_runner>(r, points, h, one);
    p->from = i;
    // About a millisecond a block, and enough blocks that the workers finish together.
    p->block = std::clamp<size_t>(static_cast<size_t>(block_seconds / cost), 1, 4096);
    p->block = std::max<size_t>(1, std::min(p->block, left / (workers * 8)));
    p->blocks = (left + p->block - 1) / p->block;
    // Slack for a worker the system sets aside for a while (a shared machine): the others
    // run on ahead of it by this many blocks instead of waiting on the rows it holds.
    p->ring = h.any_order ? p->blocks : std::max<size_t>(workers * 4, 64);
    p->slots.resize(p->ring);
    sweep_outcome out = probe.out;
    std::vector<std::thread> pool;
    try {
        for (size_t w = 0; w < workers; ++w)
            pool.emplace_back([&p] { p->work(); });
    } catch (const std::system_error& e) {
        p->halt();
        for (auto& t : pool)
            t.join();
        out.stopped = true;
        out.error = std::string("cannot start a worker thread (") + e.what() + ")";
        return out;
    }
    p->write_all(pool, out);
    if (!out.stopped && h.progress) h.progress(points.count);
    return out;
}

}  // namespace miran::batch
