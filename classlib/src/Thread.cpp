#include "classlib/Thread.h"

#include <process.h>

#include <deque>
#include <map>

namespace {

// Tells a thread that its private queue holds something.
constexpr UINT kPrivateQueueWake = WM_APP + 0x3FF0;

// The private queues of the process's threads, by thread id. Never freed: a thread
// may still post while the process ends.
struct PrivateQueues {
    PrivateQueues() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::map<DWORD, std::deque<MSG>> queues;
};

PrivateQueues& Queues() {
    static PrivateQueues* queues = new PrivateQueues;
    return *queues;
}

class QueuesLock {
public:
    QueuesLock() { EnterCriticalSection(&Queues().lock); }
    ~QueuesLock() { LeaveCriticalSection(&Queues().lock); }
    QueuesLock(const QueuesLock&) = delete;
    QueuesLock& operator=(const QueuesLock&) = delete;
};

void OpenPrivateQueue(DWORD threadId) {
    QueuesLock lock;
    Queues().queues[threadId].clear();
}

void ClosePrivateQueue(DWORD threadId) {
    QueuesLock lock;
    Queues().queues.erase(threadId);
}

bool TakeOne(DWORD threadId, MSG& msg) {
    QueuesLock lock;
    auto queue = Queues().queues.find(threadId);
    if (queue == Queues().queues.end() || queue->second.empty()) return false;
    msg = queue->second.front();
    queue->second.pop_front();
    return true;
}

}  // namespace

BOOL AfxPostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        QueuesLock lock;
        auto queue = Queues().queues.find(threadId);
        if (queue != Queues().queues.end()) {
            MSG msg = {};
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            queue->second.push_back(msg);
            // Woken while the lock is held: the thread cannot have closed its queue.
            return ::PostThreadMessageW(threadId, kPrivateQueueWake, 0, 0);
        }
    }
    return ::PostThreadMessageW(threadId, message, wParam, lParam);
}

CWinThread::~CWinThread() {
    if (m_hThread) CloseHandle(m_hThread);
    if (m_queueReady) CloseHandle(m_queueReady);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    if (m_hThread) return FALSE;
    if (HasQueue() && !m_queueReady) m_queueReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    unsigned id = 0;
    // Always start suspended so the handle and id are stored before the thread runs.
    const uintptr_t handle = _beginthreadex(security, stackSize, &CWinThread::Entry, this, CREATE_SUSPENDED, &id);
    if (!handle) return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nThreadID = id;
    if (!(flags & CREATE_SUSPENDED)) ResumeThread();
    return TRUE;
}

// A thread with a message queue is waited for until its queue exists (or it has
// ended). It may delete itself as soon as it runs, so the wait uses duplicates of
// its handles and touches no member after the resume.
DWORD CWinThread::ResumeThread() {
    HANDLE waits[2] = {nullptr, nullptr};
    const HANDLE self = GetCurrentProcess();
    const bool wait = HasQueue() && m_queueReady &&
                      DuplicateHandle(self, m_queueReady, self, &waits[0], 0, FALSE, DUPLICATE_SAME_ACCESS) &&
                      DuplicateHandle(self, m_hThread, self, &waits[1], 0, FALSE, DUPLICATE_SAME_ACCESS);
    const DWORD previous = ::ResumeThread(m_hThread);
    if (wait && previous == 1) WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    for (HANDLE h : waits)
        if (h) CloseHandle(h);
    return previous;
}

int CWinThread::Run() {
    MSG msg = {};
    for (;;) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // Only the thread's own quit ends a private queue's loop.
            if (m_bPrivateQueue) continue;
            m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (m_bPrivateQueue && !msg.hwnd) {
            if (msg.message == kPrivateQueueWake && TakePrivateMessages()) break;
            continue;
        }
        if (PreTranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

bool CWinThread::TakePrivateMessages() {
    MSG msg;
    while (TakeOne(m_nThreadID, msg)) {
        if (msg.message == WM_QUIT) {
            m_nExitCode = static_cast<int>(msg.wParam);
            return true;
        }
        PreTranslateMessage(&msg);
    }
    return false;
}

unsigned __stdcall CWinThread::Entry(void* self) {
    CWinThread* thread = static_cast<CWinThread*>(self);
    UINT code = 0;
    if (thread->m_pfnThreadProc) {
        code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
        const DWORD threadId = ::GetCurrentThreadId();
        const bool privateQueue = thread->m_bPrivateQueue != FALSE;
        if (privateQueue) OpenPrivateQueue(threadId);
        ::SetEvent(thread->m_queueReady);
        code = static_cast<UINT>(thread->InitInstance() ? thread->Run() : thread->ExitInstance());
        if (privateQueue) ClosePrivateQueue(threadId);
    }
    if (thread->m_bAutoDelete) delete thread;
    return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES security) {
    CWinThread* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}
