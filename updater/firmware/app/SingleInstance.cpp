/*
 * Claim decides by the named mutex alone whether this start may run; the window probe serves only
 * to find the earlier instance and raise it. The search hands EnumWindows a ProbeSearch on the
 * caller's stack, which carries the question in and the answering window out.
 */
#include "app/SingleInstance.h"

namespace {

struct ProbeSearch {
    UINT message;
    UINT timeoutMs;
    HWND found;
};

BOOL CALLBACK AskWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<ProbeSearch*>(data);
    DWORD_PTR answer = 0;
    // A window that does not know the message normally answers 0, so only the message's own id
    // counts.
    if (SendMessageTimeoutW(window, search->message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, search->timeoutMs,
                            &answer) &&
        answer == search->message) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindWindowAnsweringProbe(UINT probeMessage, UINT timeoutMs) {
    if (probeMessage == 0) return nullptr;
    ProbeSearch search = {probeMessage, timeoutMs, nullptr};
    EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void BringInstanceForward(HWND window) {
    SetForegroundWindow(window);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
}

CSingleInstance::~CSingleInstance() {
    if (m_mutex) CloseHandle(m_mutex);
}

BOOL CSingleInstance::Claim(LPCWSTR mutexName, UINT probeMessage) {
    if (m_mutex) return TRUE;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName);
    // Read at once: with ERROR_ALREADY_EXISTS CreateMutexW still returns a valid handle, and a
    // later call could overwrite the code.
    const DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
        m_mutex = mutex;
        return TRUE;
    }
    if (mutex) CloseHandle(mutex);
    // Another failure says nothing of a running instance: this one runs.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return TRUE;
    if (HWND running = FindWindowAnsweringProbe(probeMessage)) BringInstanceForward(running);
    return FALSE;
}
