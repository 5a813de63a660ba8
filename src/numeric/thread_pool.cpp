#include "numeric/thread_pool.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace miran::numeric {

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
    loop* current = nullptr;       // the loop workers may still join
    int wanted = 0;                // workers 0..wanted-1 may join it
    int running = 0;               // workers inside a loop's tasks
    bool stopping = false;
    std::atomic<bool> busy{false};

    void work(int index) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            // A worker that wakes after its loop closed has nothing to do: the caller
            // never waits for a worker the system has not yet scheduled.
            if (current == nullptr || index >= wanted) continue;
            loop* l = current;
            ++running;
            lock.unlock();
            run_tasks(*l, index + 1);
            lock.lock();
            if (--running == 0) finished.notify_one();
        }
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

int hardware_threads() {
    // Asked once: the count is read from the system's files, which costs more than a small loop.
    static const int n = [] {
#ifdef __linux__
        // The cores this process may run on (taskset, a batch scheduler's share), which
        // the machine's count ignores: more workers than those only queue behind each other.
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
        return int(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return n;
}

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
        for (int i = int(p.workers.size()); i < hardware_threads() - 1; ++i)
            p.workers.emplace_back([&p, i] { p.work(i); });
        p.current = &l;
        p.wanted = helpers;
        ++p.generation;
    }
    p.wake.notify_all();
    run_tasks(l, 0);
    {
        // Every task is handed out: close the loop, then wait for those still in it.
        std::unique_lock<std::mutex> lock(p.m);
        p.current = nullptr;
        p.finished.wait(lock, [&] { return p.running == 0; });
    }
    p.busy.store(false);
}

}  // namespace miran::numeric
