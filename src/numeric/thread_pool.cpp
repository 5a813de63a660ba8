#include "numeric/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {
struct loop {
    const std::function<void(int, int)>* body = nullptr;
    int tasks = 0;
    std::atomic<int> next{0};
};

void run_tasks(loop& l, int slot) {
    for (int t; (t = l.next.fetch_add(1)) < l.tasks;)
        (*l.body)(t, slot);
}

struct pool {
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> workers;
    std::uint64_t generation = 0;  // one more for every loop handed out
    loop* current = nullptr;
    int wanted = 0;  // workers asked to join the current loop
    int done = 0;    // of them, those finished
    bool stopping = false;
    std::atomic<bool> busy{false};

    void work(int index) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            if (index >= wanted) continue;
            loop* l = current;
            lock.unlock();
            run_tasks(*l, index + 1);
            lock.lock();
            if (++done == wanted) finished.notify_one();
        }
    }

    void start(int count) {
        for (int i = int(workers.size()); i < count; ++i)
            workers.emplace_back([this, i] { work(i); });
    }

    ~pool() {
        {
            const std::lock_guard<std::mutex> lock(m);
            stopping = true;
        }
        wake.notify_all();
        for (auto& t : workers)
            t.join();
    }
};

pool& shared_pool() {
    static pool p;
    return p;
}
}  // namespace

int hardware_threads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void parallel_for(int tasks, int threads, const std::function<void(int task, int slot)>& body) {
    loop l;
    l.body = &body;
    l.tasks = tasks;
    const int helpers = std::min({threads, tasks, hardware_threads()}) - 1;
    pool& p = shared_pool();
    if (helpers <= 0 || p.busy.exchange(true)) {
        run_tasks(l, 0);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(p.m);
        p.start(hardware_threads() - 1);
        p.current = &l;
        p.wanted = helpers;
        p.done = 0;
        ++p.generation;
    }
    p.wake.notify_all();
    run_tasks(l, 0);
    {
        std::unique_lock<std::mutex> lock(p.m);
        p.finished.wait(lock, [&] { return p.done == p.wanted; });
        p.current = nullptr;
    }
    p.busy.store(false);
}
