// The codes of "Ostrel, Inc. Tapdeck IPC" (wParam; lParam the sender's window, for
// code 1503 the packed touch-LCD parameter) that only the manager and the main
// programs of other builds use, on top of the ones the main program knows.
#pragma once

#include <windows.h>

#include "ipc/TapdeckIpc.h"

enum : WPARAM {
    TD_AGENT_WATCH_ME = 1501,           // end my process when my window still exists 5 s from now and no longer answers
    TD_AGENT_WAIT_AND_REFRESH = 1502,   // rebuild the launch queue once my window is gone
    AGENT_TD_TOUCH_LCD_PARAM = 1503,    // manager -> main program, posted: new touch-LCD parameter
    TD_AGENT_CLOSE_MANAGER = 2000,
    TD_AGENT_NETWORK_STATE = 3000,
};

// Answers to AGENT_TD_RU_TD: 0 not ready, 100..199 running with no target yet,
// 200..212 running for target answer - 200.
constexpr LRESULT kAnswerNoTargetFirst = 100;
constexpr LRESULT kAnswerNoTargetLast = 199;
constexpr LRESULT kAnswerTargetFirst = 200;
