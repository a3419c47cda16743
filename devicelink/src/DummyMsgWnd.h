// CDummyMsgWnd: the hidden window through which a HID device list receives device
// arrival and removal broadcasts and its own messages. Every message goes to one
// callback first; what it does not handle gets the default window behaviour.
#pragma once

#include "classlib/Window.h"

class CDummyMsgWnd : public CWnd {
public:
    // (message, wParam, lParam, user value) -> nonzero when handled.
    using Callback = BOOL (*)(UINT, WPARAM, LPARAM, void*);

    static const wchar_t kClassName[];

    // Registers the window class once per process (an existing one, left by an earlier
    // load of this library, is taken as it is) and creates the hidden window on this
    // thread, which must pump messages for it to receive anything.
    BOOL Create();
    // Destroys the window. Only its own thread can: from another one (a library ended
    // from the poll thread) the window is let go of and asked to close itself there.
    void Close();
    void SetCallback(Callback callback, void* user) {
        m_callback = callback;
        m_user = user;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Callback m_callback = nullptr;
    void* m_user = nullptr;
};
