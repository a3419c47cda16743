// How promptly the program's main thread took messages while the tests' touches
// played: a thread of the test sends the program's window a message that does nothing
// (WM_NULL) over and over and keeps every answer that came late, a hold-up. The touch
// road hands each sample to the program on that thread: the touch library takes a
// sample when it handles the device link's message for it, the packet the link kept
// for that message, so a thread held up delays a touch and loses none of it. The
// hold-ups are told with a lost touch, for whoever looks for its cause. (Sent messages
// come before posted ones: a thread that answers these promptly may still leave the
// link's messages waiting.)
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "HoldUpLog.h"

class CMainThreadWatch {
public:
    // Hold-ups shorter than this are not kept: far below any pause that ends a touch.
    static constexpr double kKeptMs = 16;

    CMainThreadWatch() = default;
    ~CMainThreadWatch() { Stop(); }
    CMainThreadWatch(const CMainThreadWatch&) = delete;
    CMainThreadWatch& operator=(const CMainThreadWatch&) = delete;

    // Watches the thread of window (a program's main window) until Stop.
    void Watch(HWND window) {
        Stop();
        m_stop = false;
        m_thread = std::thread([this, window] { Ask(window); });
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    // The hold-ups so far: each from when a message was sent to when it was answered.
    const CHoldUpLog& HoldUps() const { return m_holdUps; }

    // A message unanswered this long is given up; the next one asks again.
    static constexpr UINT kAnswerWaitMs = 2000;

private:
    // Between an answer and the next message: often enough to see every hold-up that
    // matters, seldom enough to add nothing the program would feel.
    static constexpr DWORD kAskEveryMs = 4;

    void Ask(HWND window) {
        while (!m_stop && IsWindow(window)) {
            const LONGLONG asked = counters::Now();
            DWORD_PTR result = 0;
            const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerWaitMs, &result) != 0;
            // A message given up on measured nothing: the thread may have died or hang,
            // which is no hold-up of a running program (the evidence asks the program
            // itself whether it still answers).
            if (answered) m_holdUps.Add(asked, counters::Now());
            Sleep(kAskEveryMs);
        }
    }

    std::atomic<bool> m_stop{true};
    CHoldUpLog m_holdUps{kKeptMs};
    std::thread m_thread;
};
