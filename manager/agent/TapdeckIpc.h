// The manager's conversation with the main programs (Tapdeck): the registered
// message "Ostrel, Inc. Tapdeck IPC", wParam a code, lParam the sender's window
// (for code 1503 the packed touch-LCD parameter).
#pragma once

#include <windows.h>

constexpr LPCWSTR kTapdeckIpcMessageName = L"Ostrel, Inc. Tapdeck IPC";

enum TapdeckIpcCode : WPARAM {
    AGENT_TD_RU_TD = 1000,        // manager -> main program, sent: which target do you run for?
    AGENT_TD_CLOSE_TD = 1001,     // manager -> main program, posted: quit
    TD_AGENT_DONE_INIT = 1002,    // main program -> manager: start-up finished
    TD_AGENT_FAIL_TO_RUN = 1500,  // main program -> manager: no free monitor
    TD_AGENT_WATCH_ME = 1501,     // end my process when my window still exists 5 s from now
    TD_AGENT_WAIT_AND_REFRESH = 1502,  // rebuild the launch queue once my window is gone
    AGENT_TD_TOUCH_LCD_PARAM = 1503,   // manager -> main program, posted: new touch-LCD parameter
    TD_AGENT_CLOSE_MANAGER = 2000,
    TD_AGENT_NETWORK_STATE = 3000,
};

// Answers to AGENT_TD_RU_TD: 0 not ready, 100..199 running with no target yet,
// 200..212 running for target answer - 200.
constexpr LRESULT kAnswerNoTargetFirst = 100;
constexpr LRESULT kAnswerNoTargetLast = 199;
constexpr LRESULT kAnswerTargetFirst = 200;

// The message's id in this process (registered once).
UINT TapdeckIpcMessage();
