// While the corpus runs programs, a program driven by bad input could end the
// Windows session (restart, shut down, log off), which ends every test with it. The
// guard is a top-level window of the corpus that refuses the end of the session
// (Windows, and Wine's session end, ask every window first) and counts the attempts:
// an attempt is a finding of its own.
#pragma once

#include <windows.h>

class CShutdownGuard {
public:
    CShutdownGuard();
    ~CShutdownGuard();
    CShutdownGuard(const CShutdownGuard&) = delete;
    CShutdownGuard& operator=(const CShutdownGuard&) = delete;

    // Attempts so far (the guard's thread answers them while the corpus waits).
    long Attempts() const { return m_attempts; }

private:
    static DWORD WINAPI ThreadMain(LPVOID self);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HANDLE m_thread = nullptr;
    HANDLE m_ready = nullptr;
    DWORD m_threadId = 0;
    volatile long m_attempts = 0;
};
