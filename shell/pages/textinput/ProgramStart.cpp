#include "textinput/ProgramStart.h"

#include "textinput/ProcessWindow.h"

namespace {

struct StartJob {
    std::shared_ptr<CProgramStart> start;
    CString path;
    CString parameters;
    HWND notify;
    UINT message;
};

void RunJob(StartJob& job) {
    job.start->Finish(StartProcessAndFindWindow(job.path, job.parameters));
    // A window gone meanwhile gets nothing, and nothing is owed to it: an abandoned
    // start has closed what it found already.
    if (job.notify) PostMessageW(job.notify, job.message, 0, 0);
}

DWORD WINAPI StartMain(LPVOID parameter) {
    std::unique_ptr<StartJob> job(static_cast<StartJob*>(parameter));
    RunJob(*job);
    return 0;
}

}  // namespace

std::shared_ptr<CProgramStart> CProgramStart::Begin(const CString& programPath, const CString& parameters, HWND notify,
                                                    UINT message, AbandonAction abandoned) {
    std::shared_ptr<CProgramStart> start(new CProgramStart(std::move(abandoned)));
    // The job holds the start: it outlives a caller that gave it up. Everything it
    // reads is its own copy.
    auto* job = new StartJob{start, programPath, parameters, notify, message};
    HANDLE thread = CreateThread(nullptr, 0, StartMain, job, 0, nullptr);
    if (!thread) {
        // No thread to be had: started here rather than not at all.
        std::unique_ptr<StartJob> here(job);
        RunJob(*here);
        return start;
    }
    CloseHandle(thread);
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
