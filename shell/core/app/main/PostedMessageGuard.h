// CPostedMessageGuard: keeps posted messages that would hand a window a pointer
// away from it. The touch library gives the main dialog its touch events by
// SendMessage from the dialog's own thread, with lParam pointing at the event; the
// same message posted by another process would make the dialog read whatever its
// lParam names. A hook of the thread sees every posted message the thread takes from
// its queue, whichever message loop takes it (the dialog's, the touch library's
// waits, the selection's), and turns the ones the filter names into WM_NULL before
// they are dispatched. Sends are not posted messages and pass unchanged.
#pragma once

#include <windows.h>

class CPostedMessageGuard {
public:
    // True for a posted message to window that must not reach it.
    using Filter = bool (*)(UINT message, WPARAM wParam, LPARAM lParam);

    CPostedMessageGuard() = default;
    CPostedMessageGuard(const CPostedMessageGuard&) = delete;
    CPostedMessageGuard& operator=(const CPostedMessageGuard&) = delete;
    ~CPostedMessageGuard() { Remove(); }

    // Guards window on the calling thread (one guard per thread); false when the hook
    // could not be set.
    bool Install(HWND window, Filter filter);
    void Remove();
    // Posted messages dropped so far.
    LONG Dropped() const { return m_nDropped; }

private:
    static LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message);

    HHOOK m_hHook = nullptr;
    HWND m_hWindow = nullptr;
    Filter m_filter = nullptr;
    LONG m_nDropped = 0;
};

// True when the message being handled was sent from another thread (or process):
// what it points at is not in this thread's hands.
inline bool SentFromAnotherThread() { return (::InSendMessageEx(nullptr) & ISMEX_SEND) != 0; }
