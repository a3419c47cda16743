// Top-level windows made for a test and destroyed with it.
#pragma once

#include <windows.h>

#include <vector>

class TestWindows {
public:
    TestWindows() = default;
    ~TestWindows() {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) DestroyWindow(*it);
    }
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    // Shown without activation unless hidden is set. The windows lie off every
    // monitor, so Wine never maps them on the X display: unmapping a mapped window
    // waits up to 2 s for a window manager that the test display lacks.
    HWND Make(const wchar_t* title, DWORD style, DWORD exStyle = 0, HWND owner = nullptr, bool hidden = false) {
        HWND w = CreateWindowExW(exStyle, L"Static", title, style & ~WS_VISIBLE, -3000, -3000, 200, 100, owner, nullptr,
                                 nullptr, nullptr);
        if (w) {
            m_windows.push_back(w);
            if (!hidden) ShowWindow(w, SW_SHOWNA);
        }
        return w;
    }

private:
    std::vector<HWND> m_windows;
};
