// A window titled "Tapdeck" that says it runs (it answers 99 with 100) but says
// nothing more: a hung instance when it is one of this program's, an impostor when
// it belongs to another program.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/Window.h"
#include "ipc/TapdeckIpc.h"

class CSilentInstance : public CWnd {
public:
    CSilentInstance() { CreateEx(WS_EX_TOOLWINDOW, nullptr, kTapdeckWindowTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    ~CSilentInstance() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TapdeckIpcMessage()) {
            asked.push_back(wParam);
            return wParam == TD_IPC_REQ_RU_PALMOUI ? static_cast<LRESULT>(TD_IPC_RESULT_RUNNING) : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The codes it was asked, in order.
    std::vector<WPARAM> asked;
};
