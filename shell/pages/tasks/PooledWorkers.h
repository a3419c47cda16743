// Worker threads kept for the next piece of work. The interface thread hands a task's
// lookups (its icon, its program's path, the running tasks) to a worker and waits
// dispatching messages; starting and ending a thread for each costs more than the
// lookup itself on some systems (over a millisecond under Wine, where every module
// loaded hears of each thread), and a bar of tasks makes a dozen of them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

// One piece of work and the event that tells it has run.
struct PooledWork {
    explicit PooledWork(std::function<void()> what);
    ~PooledWork();
    PooledWork(const PooledWork&) = delete;
    PooledWork& operator=(const PooledWork&) = delete;

    std::function<void()> work;
    HANDLE done;  // manual reset; null when the system had no event to give
};

// Runs the work on an idle kept worker, or on a new one when every worker is busy (a
// wait that gave up on a worker leaves it to finish its work, holding up no other).
// A worker idle for a while ends. false, the work not run, when there was no event or
// no thread to be had.
bool RunOnPooledWorker(const std::shared_ptr<PooledWork>& job);
