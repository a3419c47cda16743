// Helpers of the display control tests: a log that keeps its lines, a clock the
// test moves, and a message-only window whose posted messages the test collects.
#pragma once

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "VaruLog.h"

namespace varu_test {

class CapturedLog {
public:
    dl::addon::CVaruLog log{[this](const std::string& line) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.push_back(line);
    }};

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_lines;
    }
    int Count(const std::string& line) {
        const auto lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool Has(const std::string& line) { return Count(line) > 0; }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct FakeClock {
    long now = 5000;
    auto Function() {
        return [this] { return now; };
    }
};

using Post = std::pair<WPARAM, LPARAM>;

// A message-only window of the test thread; posts to it are read back in order.
class PostBox {
public:
    static const UINT kMessage = WM_APP + 0x133;

    PostBox() { m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }
    ~PostBox() { DestroyWindow(m_window); }
    HWND Window() const { return m_window; }

    // The posts that have arrived, taken out of the queue.
    std::vector<Post> Take() {
        MSG msg;
        while (PeekMessageW(&msg, m_window, kMessage, kMessage, PM_REMOVE)) m_taken.push_back({msg.wParam, msg.lParam});
        return std::exchange(m_taken, {});
    }
    // Waits (polling) until the post arrives; the posts before it are dropped, those after kept.
    bool WaitFor(Post wanted, DWORD timeoutMs = 10000) {
        const DWORD start = GetTickCount();
        do {
            MSG msg;
            while (PeekMessageW(&msg, m_window, kMessage, kMessage, PM_REMOVE)) {
                if (Post{msg.wParam, msg.lParam} == wanted) return true;
            }
            Sleep(10);
        } while (GetTickCount() - start < timeoutMs);
        return false;
    }

private:
    HWND m_window = nullptr;
    std::vector<Post> m_taken;
};

}  // namespace varu_test
