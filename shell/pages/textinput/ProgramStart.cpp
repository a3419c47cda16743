#include "textinput/ProgramStart.h"

#include "textinput/ProcessWindow.h"

namespace {

struct WorkerJob {
    std::function<void()> work;
    HWND notify;
    UINT message;
};

void RunJob(WorkerJob& job) {
    job.work();
    // A window gone meanwhile gets nothing: whoever gave up on the work has dealt with
    // what it leaves.
    if (job.notify) PostMessageW(job.notify, job.message, 0, 0);
}

DWORD WINAPI WorkerMain(LPVOID parameter) {
    std::unique_ptr<WorkerJob> job(static_cast<WorkerJob*>(parameter));
    RunJob(*job);
    return 0;
}

}  // namespace

void RunOnWorkerThenPost(std::function<void()> work, HWND notify, UINT message) {
    auto* job = new WorkerJob{std::move(work), notify, message};
    HANDLE thread = CreateThread(nullptr, 0, WorkerMain, job, 0, nullptr);
    if (!thread) {
        std::unique_ptr<WorkerJob> here(job);
        RunJob(*here);
        return;
    }
    CloseHandle(thread);
}

std::shared_ptr<CProgramStart> CProgramStart::Begin(const CString& programPath, const CString& parameters, HWND notify,
                                                    UINT message, AbandonAction abandoned) {
    std::shared_ptr<CProgramStart> start(new CProgramStart(std::move(abandoned)));
    // The work holds the start: it outlives a caller that gave it up. Everything it
    // reads is its own copy.
    RunOnWorkerThenPost([start, programPath, parameters] { start->Finish(StartProcessAndFindWindow(programPath, parameters)); },
                        notify, message);
    return start;
}

void CProgramStart::Finish(HWND window) {
    bool abandoned = false;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_done = true;
        m_window = window;
        abandoned = m_given;
    }
    if (abandoned && window && m_abandoned) m_abandoned(window);
}

bool CProgramStart::Done() const {
    CSingleLock lock(&m_lock, TRUE);
    return m_done;
}

HWND CProgramStart::TakeWindow() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_done || m_given) return nullptr;
    m_given = true;
    return m_window;
}

void CProgramStart::Abandon() {
    HWND found = nullptr;
    {
        CSingleLock lock(&m_lock, TRUE);
        if (m_given) return;
        m_given = true;
        if (m_done) found = m_window;  // done but not taken: closed here; else by the worker
    }
    if (found && m_abandoned) m_abandoned(found);
}
