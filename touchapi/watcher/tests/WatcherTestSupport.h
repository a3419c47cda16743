// A stand-in for the touch library's window around a connection watcher: it hands
// WM_DEVICECHANGE to the watcher and records every PMR_CONNECTION_CHANGED.
#pragma once

#include <windows.h>

#include <dbt.h>

#include <functional>
#include <vector>

#include "classlib/Window.h"
#include "watcher/ConnectionWatcher.h"

struct ConnectionMessage {
    WPARAM wParam;
    LPARAM lParam;
};

class LibraryWindow : public CWnd {
public:
    explicit LibraryWindow(CConnectionWatcher* watcher = nullptr) : m_watcher(watcher) { CreateMessageOnly(L"TouchManager"); }
    ~LibraryWindow() override { DestroyWindow(); }

    void SetWatcher(CConnectionWatcher* watcher) { m_watcher = watcher; }
    std::vector<ConnectionMessage> messages;
    int deviceChanges = 0;  // broadcasts handed to the watcher
    // When set, only the device-interface broadcasts for which it is true reach the
    // watcher: broadcasts of devices of earlier steps may still be on their way.
    std::function<bool(const wchar_t* path)> passes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == PMR_CONNECTION_CHANGED) {
            messages.push_back({wParam, lParam});
            return 0;
        }
        if (message == WM_DEVICECHANGE) {
            if (passes && !passes(InterfacePath(lParam))) return TRUE;
            ++deviceChanges;
            if (m_watcher) m_watcher->OnDeviceChange(wParam, lParam);
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // The path a device-interface broadcast names; "" for any other broadcast.
    static const wchar_t* InterfacePath(LPARAM lParam) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return L"";
        return reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header)->dbcc_name;
    }

    CConnectionWatcher* m_watcher;
};

// Pumps this thread's messages until done() or the deadline; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) break;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// Dispatches whatever is waiting now.
inline void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}
