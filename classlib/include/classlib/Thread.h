// CWinThread and AfxBeginThread: a worker thread running a function, or a thread
// with a message queue whose work arrives as posted thread messages.
#pragma once

#include <windows.h>

using AFX_THREADPROC = UINT (*)(LPVOID);

// Posts to a thread of this process: into its private queue when it keeps one
// (CWinThread::m_bPrivateQueue), else as a thread message. FALSE when it could not be
// posted (no such thread, or it has no queue).
BOOL AfxPostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    // A thread with a message queue: derive, override InitInstance (FALSE ends the
    // thread at once), PreTranslateMessage for thread messages, and ExitInstance.
    CWinThread() = default;
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // flags may hold CREATE_SUSPENDED. A thread with a message queue has its queue
    // once CreateThread (or, when created suspended, ResumeThread) returns, so
    // messages may be posted to it at once.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    operator HANDLE() const { return m_hThread; }

    // --- threads with a message queue ---
    virtual BOOL InitInstance() { return FALSE; }
    // The message loop until WM_QUIT; returns ExitInstance's result.
    virtual int Run();
    // The thread's exit code; by default the WM_QUIT code.
    virtual int ExitInstance() { return m_nExitCode; }
    // Each message the loop takes; TRUE when handled, so it is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* /*msg*/) { return FALSE; }
    // Posts to this thread (through its private queue when it keeps one).
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
        return AfxPostThreadMessage(m_nThreadID, message, wParam, lParam);
    }
    // Ends the thread's message loop with code, from this thread or another.
    BOOL PostQuit(int code) const { return PostThreadMessage(WM_QUIT, static_cast<WPARAM>(code), 0); }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // When set, the object deletes itself as the thread ends, and its handle goes
    // with it: create suspended and clear it to wait on the handle safely.
    BOOL m_bAutoDelete = TRUE;
    // Set before CreateThread: the thread takes only the thread messages this process
    // posts it through PostThreadMessage, PostQuit or AfxPostThreadMessage (its private
    // queue), and drops every thread message posted otherwise, WM_QUIT included: any
    // process of the session may post a thread message, and none may steer or end the
    // thread that way. Window messages are dispatched as usual.
    BOOL m_bPrivateQueue = FALSE;

protected:
    int m_nExitCode = 0;

private:
    static unsigned __stdcall Entry(void* self);
    // Takes what waits in the private queue; true when it held the quit.
    bool TakePrivateMessages();
    bool HasQueue() const { return m_pfnThreadProc == nullptr; }

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    HANDLE m_queueReady = nullptr;
};

// Starts proc(param) on a new thread at the given priority; null on failure.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
