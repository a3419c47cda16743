// The manager's window as a main program sees it, for tests that start Tapdeck.exe.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "classlib/Window.h"
#include "ipc/TapdeckIpc.h"

// The manager's window: keeps what the main programs tell it.
class CManagerWindow : public CWnd {
public:
    CManagerWindow() { CreateMessageOnly(); }
    ~CManagerWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TapdeckIpcMessage()) {
            codes.push_back({wParam, reinterpret_cast<HWND>(lParam)});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Pumps until a code arrives from any window; its sender, or null.
    HWND WaitForCode(WPARAM code, DWORD timeoutMs) {
        for (const DWORD start = GetTickCount();; ) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            for (const auto& c : codes) {
                if (c.first == code) return c.second;
            }
            if (GetTickCount() - start > timeoutMs) return nullptr;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    std::wstring CommandLine(int target) const {
        return L"/device 0001 /hwnd:" + std::to_wstring(reinterpret_cast<INT_PTR>(m_hWnd)) + L" /target:" +
               std::to_wstring(target) + L" /touchlcdparam:0";
    }
    std::vector<std::pair<WPARAM, HWND>> codes;
};
