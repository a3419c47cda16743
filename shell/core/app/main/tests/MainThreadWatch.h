// How promptly the program's main thread took messages while the tests' touches
// played: a thread of the test sends the program's window a message that does nothing
// (WM_NULL) over and over and keeps every answer that came late, a hold-up. The touch
// road hands each sample to the program on that thread: the touch library takes a
// sample when it handles the device link's message for it, and takes the link's packet
// of that moment, which newer samples and empty polls have replaced meanwhile. A main
// thread held up while a touch came loses its samples; a program whose threads the
// machine starves is held up as a whole.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class CMainThreadWatch {
public:
    // When the watch sent a message that was answered late, and when the answer came
    // (performance counter).
    struct HoldUp {
        LONGLONG from = 0, to = 0;
        bool Found() const { return to > from; }
    };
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

    // The longest time the thread was held up from a moment within from..to on
    // (performance counter; a hold-up that began before from counts from there, one
    // still going on up to now); not Found() when it never was for kKeptMs or more.
    HoldUp LongestFrom(LONGLONG from, LONGLONG to) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<HoldUp> all = m_holdUps;
        if (m_asking && Now() - m_askedAt >= MsToCounts(kKeptMs)) all.push_back({m_askedAt, Now()});
        HoldUp longest;
        for (const HoldUp& h : all) {
            if (h.from >= to || h.to <= from) continue;
            const HoldUp part = {h.from > from ? h.from : from, h.to};
            if (part.to - part.from > longest.to - longest.from) longest = part;
        }
        return longest;
    }

    static double CountsToMs(LONGLONG counts) { return counts * 1000.0 / Frequency(); }
    static LONGLONG MsToCounts(double ms) { return static_cast<LONGLONG>(ms * Frequency() / 1000.0); }
    static LONGLONG Now() {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }

private:
    // The newest this many hold-ups are kept (a test judges a touch soon after it).
    static constexpr size_t kMostKept = 4096;
    // A message unanswered this long is given up and counted so far; the next one asks
    // again (a program that never answers is caught by the tests' own bounds).
    static constexpr UINT kAnswerWaitMs = 2000;
    // Between an answer and the next message: often enough to see every hold-up that
    // matters, seldom enough to add nothing the program would feel.
    static constexpr DWORD kAskEveryMs = 4;

    static LONGLONG Frequency() {
        static const LONGLONG frequency = [] {
            LARGE_INTEGER f;
            QueryPerformanceFrequency(&f);
            return f.QuadPart;
        }();
        return frequency;
    }

    void Ask(HWND window) {
        const LONGLONG kept = MsToCounts(kKeptMs);
        while (!m_stop && IsWindow(window)) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_askedAt = Now();
                m_asking = true;
            }
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, kAnswerWaitMs, &result);
            const LONGLONG answered = Now();
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_asking = false;
                if (answered - m_askedAt >= kept) {
                    if (m_holdUps.size() == kMostKept) m_holdUps.erase(m_holdUps.begin());
                    m_holdUps.push_back({m_askedAt, answered});
                }
            }
            Sleep(kAskEveryMs);
        }
    }

    std::atomic<bool> m_stop{true};
    std::mutex m_lock;
    LONGLONG m_askedAt = 0;
    bool m_asking = false;
    std::vector<HoldUp> m_holdUps;
    std::thread m_thread;
};
