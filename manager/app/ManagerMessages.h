// The messages of the manager's dialog: the registered messages it shares with the
// main programs and the updaters, and its private messages.
#pragma once

#include <windows.h>

// The single-instance probe; a running manager answers with the message's id.
constexpr LPCWSTR kProbeMessageName = L"UWM_ARE_YOU_PALMOUIMAN";
// Registered by every program of the product; the manager ignores it.
constexpr LPCWSTR kPalmoUiIpcMessageName = L"Ostrel, Inc. PalmoUI IPC";

// The registered message ids of this process.
struct ManagerRegisteredMessages {
    UINT probe;
    UINT tapdeckIpc;
    UINT autoUpdate;
    UINT fwUpdateManager;
    UINT palmoUiIpc;
};
const ManagerRegisteredMessages& RegisteredMessages();

// Private messages of the dialog.
constexpr UINT WM_MGR_TOUCH_CLIENT = 0x83EB;   // WM_APP+1003: the touch interface's client message
constexpr UINT WM_MGR_TOUCH_START = 0x83EC;    // WM_APP+1004: load and start the touch interface
// WM_APP+1600: the agent thread asked to start or stop a retry timer (timers belong to
// the dialog's thread). The request itself waits in the dialog: the message carries
// nothing, so another process that posts it can ask for nothing.
constexpr UINT WM_MGR_RETRY_TIMER = 0x8640;
// WM_APP+1601: the agent gave a main program up; the tray balloon, which belongs to
// the dialog's thread, tells the user. As above, the report waits in the dialog.
constexpr UINT WM_MGR_LAUNCH_GIVEN_UP = 0x8641;
// WM_APP+1602: a watch's question, asked on a thread of its own, has its answer; as
// above, the answer waits in the dialog.
constexpr UINT WM_MGR_WATCH_ANSWERED = 0x8642;

// Codes of "Tapdeck AUTOUPDATE Apps IPC Msg" that the manager handles or sends.
enum AutoUpdateCode : WPARAM {
    AU_SHOW_UPDATE_BALLOON = 1000,
    AU_BALLOON_RESULT = 1001,
    AU_QUIT_MANAGER = 1003,
};

// The dialog's timers.
constexpr UINT_PTR TIMER_TRAY_RETRY = 1000;
constexpr UINT kTrayRetryPeriodMs = 1000;
constexpr UINT_PTR TIMER_WATCH_FIRST = 3000;
constexpr UINT kWatchPeriodMs = 5000;
