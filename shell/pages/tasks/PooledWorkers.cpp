#include "tasks/PooledWorkers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Long enough to serve every lookup of a touch's bar, short enough not to keep
// threads for nothing.
constexpr DWORD kIdleEndMs = 10000;

struct Worker {
    HANDLE wake = nullptr;  // auto reset: set when the next work is handed over
    std::shared_ptr<PooledWork> next;
};

class WorkerPool {
public:
    bool Run(const std::shared_ptr<PooledWork>& job) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_idle.empty()) {
                Worker* worker = m_idle.back();
                m_idle.pop_back();
                worker->next = job;
                SetEvent(worker->wake);
                return true;
            }
        }
        return StartWorker(job);
    }

private:
    bool StartWorker(const std::shared_ptr<PooledWork>& job) {
        auto* worker = new Worker;
        worker->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        worker->next = job;
        HANDLE thread = worker->wake ? CreateThread(nullptr, 0, &WorkerPool::Main, worker, 0, nullptr) : nullptr;
        if (!thread) {
            if (worker->wake) CloseHandle(worker->wake);
            delete worker;
            return false;
        }
        CloseHandle(thread);
        return true;
    }

    static DWORD WINAPI Main(LPVOID parameter) {
        auto* worker = static_cast<Worker*>(parameter);
        while (worker->next) {
            std::shared_ptr<PooledWork> job = std::move(worker->next);  // leaves next empty
            job->work();
            // Idle before the waiter hears of it: the lookup it makes next finds this worker.
            The().BecomeIdle(worker);
            SetEvent(job->done);
            job.reset();  // the waiter may have given up: the last owner lets it go here
            The().WaitForWork(worker);
        }
        CloseHandle(worker->wake);
        delete worker;
        return 0;
    }

    void BecomeIdle(Worker* worker) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_idle.push_back(worker);
    }

    // Idle until work comes; leaves worker->next empty when idle too long.
    void WaitForWork(Worker* worker) {
        if (WaitForSingleObject(worker->wake, kIdleEndMs) == WAIT_OBJECT_0) return;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            const auto self = std::find(m_idle.begin(), m_idle.end(), worker);
            if (self != m_idle.end()) {
                m_idle.erase(self);
                return;  // nothing handed over: the worker ends
            }
        }
        // Work was handed over as the wait ended: its wake is set or about to be.
        WaitForSingleObject(worker->wake, INFINITE);
    }

public:
    static WorkerPool& The() {
        static WorkerPool* pool = new WorkerPool;  // workers may outlive static objects
        return *pool;
    }

private:
    std::mutex m_lock;
    std::vector<Worker*> m_idle;
};

}  // namespace

PooledWork::PooledWork(std::function<void()> what)
    : work(std::move(what)), done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PooledWork::~PooledWork() {
    if (done) CloseHandle(done);
}

bool RunOnPooledWorker(const std::shared_ptr<PooledWork>& job) {
    if (!job || !job->done) return false;
    return WorkerPool::The().Run(job);
}
