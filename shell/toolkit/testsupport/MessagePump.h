// Waiting in tests for something another thread or a timer brings about, while the
// test thread keeps answering its posted and sent messages.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches the calling thread's messages until the condition holds; false when it
// still does not after timeoutMs.
inline bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
