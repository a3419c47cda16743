// A window that answers an updater's probe message, as a running instance's window
// does (with the probe's own id) or with another value.
#pragma once

#include <windows.h>

#include "classlib/Window.h"

namespace updtest {

class ProbeAnswerer : public CWnd {
public:
    ProbeAnswerer(UINT probe, LRESULT answer) : m_probe(probe), m_answer(answer) {
        CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_probe) return m_answer;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    UINT m_probe;
    LRESULT m_answer;
};

}  // namespace updtest
