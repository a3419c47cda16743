// The program QvVerMng as its tests meet it: started as the manager starts it, heard
// through its broadcasts on "Tapdeck FW Upadte Manager IPC Msg", seen through its
// window, and driven through its buttons.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "MessagePump.h"
#include "ProcessWindows.h"
#include "TempFolder.h"
#include "classlib/String.h"

using FwBroadcast = std::pair<WPARAM, LPARAM>;

// A top-level window of the manager's kind: it hears the updater's broadcasts.
class CFwBroadcastListener {
public:
    CFwBroadcastListener() {
        Message() = RegisterWindowMessageW(L"Tapdeck FW Upadte Manager IPC Msg");
        Heard().clear();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwBroadcastListener";
        RegisterClassW(&wc);
        m_window = CreateWindowW(wc.lpszClassName, L"listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                 nullptr);
    }
    ~CFwBroadcastListener() { DestroyWindow(m_window); }
    CFwBroadcastListener(const CFwBroadcastListener&) = delete;
    CFwBroadcastListener& operator=(const CFwBroadcastListener&) = delete;

    static std::vector<FwBroadcast>& Heard() {
        static std::vector<FwBroadcast> heard;
        return heard;
    }
    static size_t Count(const FwBroadcast& broadcast) {
        size_t n = 0;
        for (const FwBroadcast& heard : Heard()) n += heard == broadcast;
        return n;
    }

private:
    static UINT& Message() {
        static UINT message = 0;
        return message;
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == Message() && message != 0) {
            Heard().push_back({wParam, lParam});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
};

// QvVerMng.exe from the test programs' folder, with the arguments; null when it did
// not start.
inline HANDLE StartQvVerMng(LPCWSTR arguments) {
    CString command;
    command.Format(L"\"%s\\QvVerMng.exe\" %s", TestProgramFolder().GetString(), arguments);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Lets this thread's messages through until the process ends (true) or the deadline.
inline bool PumpUntilEnded(HANDLE process, DWORD deadlineMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < deadlineMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) {
            // Broadcasts posted just before the end may still be queued.
            PumpUntil([] { return false; }, 200);
            return true;
        }
    }
    return false;
}

// Ends the process when it still runs (a failed test), and closes the handle.
inline void EndQvVerMng(HANDLE process) {
    if (!process) return;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

// The process's visible top-level window, once it shows one (null at the deadline or
// when the process ended).
inline HWND WaitForVisibleWindow(HANDLE process, DWORD deadlineMs) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            for (HWND window : TopLevelWindowsOfProcess(GetProcessId(process)))
                if (IsWindowVisible(window)) found = window;
            return found != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        },
        deadlineMs);
    return found;
}

// A click on one of the dialog's buttons (1004 Start, 1005 Cancel, 1006 Finish).
inline void ClickDialogButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The text a widget of the dialog shows (the dialog keeps it as the widget's text).
inline CString DialogText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    GetWindowTextW(GetDlgItem(dialog, id), text, 1024);
    return text;
}
