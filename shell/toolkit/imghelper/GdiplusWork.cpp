#include "imghelper/GdiplusWork.h"

#include <memory>

namespace {

volatile LONG g_running = 0;

struct GdiplusJob {
    std::function<void()> work;
};

DWORD WINAPI GdiplusWorkerMain(LPVOID parameter) {
    {
        std::unique_ptr<GdiplusJob> job(static_cast<GdiplusJob*>(parameter));
        job->work();
    }  // what the work holds may be the last of its pictures
    GdiplusWorkEnds();
    return 0;
}

}  // namespace

void GdiplusWorkBegins() { InterlockedIncrement(&g_running); }

void GdiplusWorkEnds() { InterlockedDecrement(&g_running); }

bool WaitUntilNoGdiplusWork(DWORD timeoutMs) {
    for (const DWORD start = GetTickCount(); g_running > 0; Sleep(10)) {
        if (GetTickCount() - start >= timeoutMs) return false;
    }
    return true;
}

bool RunGdiplusWorkOnWorker(std::function<void()> work) {
    // Counted from here: the program's exit must not miss a worker that has not run yet.
    GdiplusWorkBegins();
    auto* job = new GdiplusJob{std::move(work)};
    HANDLE thread = CreateThread(nullptr, 0, GdiplusWorkerMain, job, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        delete job;
        GdiplusWorkEnds();
        return false;
    }
    // Behind the interface thread: it is the one a user waits for.
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread);
    CloseHandle(thread);
    return true;
}
