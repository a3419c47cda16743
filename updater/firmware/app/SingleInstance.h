// One firmware updater per logged-on user: a named mutex, and a registered probe
// message that a running instance's dialog answers with the message's own id, so a
// second start can find the first and bring it forward.
#pragma once

#include <windows.h>

// The top-level window that answers the probe with the probe's id (each window is
// given timeoutMs), or null.
HWND FindWindowAnsweringProbe(UINT probeMessage, UINT timeoutMs = 200);

// Brings the window to the foreground, restoring it when minimised.
void BringInstanceForward(HWND window);

class CSingleInstance {
public:
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Creates the mutex (not owned). FALSE when another instance holds it: the
    // running instance, when it answers the probe, is brought forward.
    BOOL Claim(LPCWSTR mutexName, UINT probeMessage);

private:
    HANDLE m_mutex = nullptr;
};
