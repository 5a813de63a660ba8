// The shared worker pool: every task once, slots within the thread count, and no
// deadlock when loops nest or two callers meet.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "numeric/thread_pool.h"

using namespace miran::numeric;

namespace {

TEST(ThreadPool, EveryTaskRunsOnceInItsSlots) {
    for (int threads : {1, 2, 4, 64})
        for (int tasks : {0, 1, 3, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(tasks));
            std::atomic<int> bad_slot{0};
            parallel_for(tasks, threads, [&](int t, int slot) {
                runs[size_t(t)].fetch_add(1);
                if (slot < 0 || slot >= threads) bad_slot.fetch_add(1);
            });
            for (int t = 0; t < tasks; ++t)
                EXPECT_EQ(runs[size_t(t)].load(), 1) << threads << " threads, task " << t;
            EXPECT_EQ(bad_slot.load(), 0) << threads;
        }
}

TEST(ThreadPool, NestedAndConcurrentLoopsFinish) {
    // A loop inside a loop finds the workers taken and runs on its caller alone.
    std::atomic<int> inner{0};
    parallel_for(8, 4, [&](int, int) { parallel_for(10, 4, [&](int, int slot) { inner.fetch_add(slot == 0); }); });
    EXPECT_EQ(inner.load(), 80);
    // Two callers at once: one has the workers, the other works alone; both finish.
    std::atomic<int> total{0};
    auto caller = [&] {
        for (int r = 0; r < 50; ++r)
            parallel_for(20, 8, [&](int, int) { total.fetch_add(1); });
    };
    std::thread other(caller);
    caller();
    other.join();
    EXPECT_EQ(total.load(), 2 * 50 * 20);
}

}  // namespace
