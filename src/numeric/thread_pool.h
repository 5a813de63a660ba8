#pragma once
// Worker threads kept for the whole run and shared by the engines: started on first
// use and asleep between loops, so a parallel loop costs a wake-up, not a thread start.
#include <functional>

namespace miran::numeric {

// The hardware threads this process may run on (its CPU affinity), at least 1.
int hardware_threads();

// Runs body(task, slot) for every task 0..tasks-1 on at most `threads` threads, the
// caller among them, and returns when all are done. Tasks go out in order as threads
// come free; `slot` (0..threads-1) names the running thread's own scratch, 0 the
// caller's, so only slot 0 may report progress. When another loop holds the workers,
// the caller runs its tasks alone. The body must not throw.
void parallel_for(int tasks, int threads, const std::function<void(int task, int slot)>& body);

}  // namespace miran::numeric
