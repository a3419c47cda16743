// What the main program's instances and the manager say to each other: the
// registered message "Ostrel, Inc. Tapdeck IPC" (wParam a code, lParam the sender's
// main window; the result is the message's return value) and the block
// "Local\Tapdeck_IPC" through which an instance tells another where it runs.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr wchar_t kTapdeckIpcMessageName[] = L"Ostrel, Inc. Tapdeck IPC";
constexpr wchar_t kTapdeckIpcBlockName[] = L"Local\\Tapdeck_IPC";
// The title every main program's window carries; the others find it by it.
constexpr wchar_t kTapdeckWindowTitle[] = L"Tapdeck";
// Held while one instance decides which monitor it takes.
constexpr wchar_t kTapdeckStartMutexName[] = L"TapdeckInitializeMutex";

enum : UINT {
    // Between instances.
    TD_IPC_REQ_RU_PALMOUI = 99,     // -> 100 when initialised, else 0
    TD_IPC_REQ_ISINIT = 100,        // answered by a posted 200 once initialised
    TD_IPC_REQ_RUNNING_WHERE = 101, // answered by a sent 201 after filling the block
    TD_IPC_ANS_ISINIT = 200,
    TD_IPC_ANS_RUNNING_WHERE = 201,
    TD_IPC_RESULT_RUNNING = 100,
    // From the manager.
    AGENT_TD_RU_TD = 1000,
    AGENT_TD_CLOSE_TD = 1001,
    AGENT_TD_REQ_GO_INTO_IDLE = 1003,
    TD_IPC_RESULT_IDLE_OK = 300,
    // To the manager.
    TD_AGENT_DONE_INIT = 1002,
    TD_AGENT_FAIL_TO_RUN = 1500,
};

// "Local\Tapdeck_IPC", 588 bytes, written by the answering instance.
struct TAPDECK_IPC_BLOCK {
    wchar_t monitorDevice[32];   // \\.\DISPLAY2
    wchar_t hidInstance[262];    // the touch device's HID instance text
};
static_assert(sizeof(TAPDECK_IPC_BLOCK) == 588, "instance block is 588 bytes");
static_assert(offsetof(TAPDECK_IPC_BLOCK, hidInstance) == 64, "HID instance at 64");

// The message's id in this process (registered on first use; the same in every process).
UINT TapdeckIpcMessage();
