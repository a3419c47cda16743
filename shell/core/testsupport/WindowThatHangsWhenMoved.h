// A top-level window of a thread of its own that answers until it is asked to move
// (what bringing it to the front does first) and from then on stops answering until
// let go, as a program does that hangs right after another checked that it answers.
// It ignores WM_CLOSE (it would ask its user to save) and lies off every monitor, so
// Wine never maps it on the test display.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class CWindowThatHangsWhenMoved {
public:
    // minimised: shown minimised, so that bringing it to the front also restores it.
    explicit CWindowThatHangsWhenMoved(bool minimised = false) {
        s_self = this;
        m_thread = std::thread([this, minimised] { Run(minimised); });
        WaitForSingleObject(m_created, 10000);
    }
    ~CWindowThatHangsWhenMoved() {
        LetGo();
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_created);
        CloseHandle(m_moveAsked);
        CloseHandle(m_release);
        s_self = nullptr;
    }
    CWindowThatHangsWhenMoved(const CWindowThatHangsWhenMoved&) = delete;
    CWindowThatHangsWhenMoved& operator=(const CWindowThatHangsWhenMoved&) = delete;

    // It answers again (and was never asked to move, it no longer hangs when it is).
    void LetGo() {
        m_armed = false;
        SetEvent(m_release);
    }
    // Runs call on this thread. Should it not return while the window hangs, the window
    // is let go after a bound far beyond the call's own time, so that it returns at all:
    // true when it had to be (the call waited for the window).
    template <typename Call>
    bool HeldUp(Call call) {
        std::atomic<bool> returned{false}, letGo{false};
        std::thread bound([&] {
            for (const DWORD start = GetTickCount(); !returned && GetTickCount() - start < 60000;) Sleep(20);
            if (returned) return;
            letGo = true;
            LetGo();
        });
        call();
        returned = true;
        bound.join();
        return letGo;
    }
    // Waits (far beyond a posted request's delivery) for the window to be asked to move.
    bool WasAskedToMove() const { return WaitForSingleObject(m_moveAsked, 30000) == WAIT_OBJECT_0; }
    HWND window = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE) return 0;
        if (message == WM_WINDOWPOSCHANGING && s_self && s_self->m_armed.exchange(false)) {
            SetEvent(s_self->m_moveAsked);
            WaitForSingleObject(s_self->m_release, INFINITE);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Run(bool minimised) {
        m_threadId = GetCurrentThreadId();
        WNDCLASSW type = {};
        type.lpfnWndProc = &CWindowThatHangsWhenMoved::Procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"PalmoraTestHangsWhenMoved";
        RegisterClassW(&type);
        window = CreateWindowExW(0, type.lpszClassName, L"Palmora test hangs when moved",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE | (minimised ? WS_MINIMIZE : 0), -3000, -3000, 200,
                                 150, nullptr, nullptr, type.hInstance, nullptr);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
        m_armed = true;
        SetEvent(m_created);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(window);
    }

    static inline CWindowThatHangsWhenMoved* s_self = nullptr;
    HANDLE m_created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_moveAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_armed{false};
    std::atomic<DWORD> m_threadId{0};
    std::thread m_thread;
};
