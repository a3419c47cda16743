// Program windows for the task bars to list, move and close: plain top-level windows
// owned by a thread of their own that keeps answering their messages, as a running
// program does (a window that never answers its WM_CLOSE gets its process ended,
// which must not be the test's).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CTaskWindows {
public:
    struct Task {
        std::wstring title;
        RECT rect;  // virtual-screen coordinates
    };

    // Shows the windows and returns once they exist.
    explicit CTaskWindows(std::vector<Task> tasks) : m_tasks(std::move(tasks)) {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Run(); });
        WaitForSingleObject(m_ready, 10000);
    }
    ~CTaskWindows() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        if (m_thread.joinable()) m_thread.join();
        CloseHandle(m_ready);
    }
    CTaskWindows(const CTaskWindows&) = delete;
    CTaskWindows& operator=(const CTaskWindows&) = delete;

    // The window of task i; it may have been closed since.
    HWND Window(size_t i) const { return i < m_windows.size() ? m_windows[i] : nullptr; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Run() {
        m_threadId = GetCurrentThreadId();
        WNDCLASSW type = {};
        type.lpfnWndProc = &CTaskWindows::Procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursor(nullptr, IDC_ARROW);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        type.lpszClassName = L"PalmoraTestTaskWindow";
        RegisterClassW(&type);
        for (const Task& task : m_tasks) {
            m_windows.push_back(CreateWindowExW(0, type.lpszClassName, task.title.c_str(),
                                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, task.rect.left, task.rect.top,
                                                task.rect.right - task.rect.left, task.rect.bottom - task.rect.top,
                                                nullptr, nullptr, type.hInstance, nullptr));
        }
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before anyone posts
        SetEvent(m_ready);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (HWND window : m_windows)
            if (IsWindow(window)) DestroyWindow(window);
    }

    std::vector<Task> m_tasks;
    std::vector<HWND> m_windows;
    HANDLE m_ready = nullptr;
    std::atomic<DWORD> m_threadId{0};
    std::thread m_thread;
};
