// Captures a rectangle of the screen over and over on a thread of its own and keeps
// each capture that differs from the one before: the frames of an animation, or a
// look that lasts only a moment (a pressed button), as the screen showed them.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ScreenCapture.h"

class CScreenRecorder {
public:
    // Records r (virtual-screen coordinates) until Stop, at most maxFrames frames.
    explicit CScreenRecorder(const RECT& r, size_t maxFrames = 60)
        : m_rect(r), m_maxFrames(maxFrames), m_thread([this] { Record(); }) {}
    ~CScreenRecorder() { Stop(); }
    CScreenRecorder(const CScreenRecorder&) = delete;
    CScreenRecorder& operator=(const CScreenRecorder&) = delete;

    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // Waits until a recorded frame satisfies shown; false when timeoutMs ran out first.
    bool WaitFor(const std::function<bool(const CScreenCapture&)>& shown, DWORD timeoutMs) {
        size_t looked = 0;
        for (const DWORD start = GetTickCount();; Sleep(10)) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                for (; looked < m_frames.size(); ++looked)
                    if (shown(m_frames[looked])) return true;
            }
            if (GetTickCount() - start >= timeoutMs) return false;
        }
    }
    // The frames so far, oldest first.
    std::vector<CScreenCapture> Frames() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_frames;
    }
    // After Stop: the first frame that satisfies shown, or null.
    const CScreenCapture* First(const std::function<bool(const CScreenCapture&)>& shown) {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const CScreenCapture& frame : m_frames)
            if (shown(frame)) return &frame;
        return nullptr;
    }

private:
    void Record() {
        const RECT whole = {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
        // An animation steps every 30 ms: a capture every few milliseconds sees each step.
        for (; !m_stop; Sleep(2)) {
            CScreenCapture frame(m_rect);
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_frames.size() >= m_maxFrames) break;
            if (m_frames.empty() || !frame.SameAs(m_frames.back(), whole)) m_frames.push_back(std::move(frame));
        }
    }

    RECT m_rect;
    size_t m_maxFrames;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<CScreenCapture> m_frames;
    std::thread m_thread;
};
