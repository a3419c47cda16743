// The shared block through which a test drives the fake touch library inside a
// Tapdeck.exe it started, and reads the calls the program made.
#pragma once

#include <windows.h>

#include <cstdint>

// The block's name is this prefix and the value of the environment variable below.
constexpr wchar_t kFakeTouchBlockPrefix[] = L"Local\\PalmoraFakeTouchApi_";
constexpr wchar_t kFakeTouchBlockVariable[] = L"PALMORA_FAKE_TOUCHAPI";
// The fake's own window in the program's process, for the test's commands.
constexpr wchar_t kFakeTouchWindowTitle[] = L"PalmoraFakeTouchApi";
// wParam a client code, lParam its value: the fake posts it to the client with the device id.
constexpr UINT WM_FAKE_POST_CODE = WM_APP + 1;
// wParam x | y << 16 (event coordinates), lParam the client code 2, 3 or 4: sent as a
// touch. Tests post it: the fake then sends the touch from its own thread's queue, as
// the real library does.
constexpr UINT WM_FAKE_SEND_TOUCH = WM_APP + 2;
// No parameters: the fake refreshes its device list as the real library does when a
// device changes: inside its own window procedure, answering the thread's messages
// while it waits, for as long as RequestPrepareUnload answers 1 (prepareUnloadResult).
constexpr UINT WM_FAKE_REFRESH = WM_APP + 3;

constexpr WORD kFakeDeviceId = 5;
constexpr int kFakeMaxCalls = 256;

struct FAKE_TOUCH_CALL {
    char name[40];
    int32_t argument;
};

struct FAKE_TOUCH_BLOCK {
    int32_t deviceCount;            // what GetNumDevice answers (1 by default, set by the test)
    int32_t prepareUnloadResult;    // what RequestPrepareUnload answers
    int32_t brightness;             // what GetBr answers
    int32_t deviceInfoAnswers;      // GetDeviceInfo fails after this many calls (0: never)
    int32_t initWaitMs;             // Init lets the client's messages through this long, as the real one does
    int32_t rotation;               // the screen's rotation (0 counts as 1, upright; 3 upside down)
    int32_t backlightOff;           // the monitor's backlight, as its answer to a request tells
    int32_t backlightOffAheadOfAnswer;  // another process's "off" lands just before the monitor's answer
    int32_t quitInGestureQuery;     // the next gesture query (inside a touch) takes the program's own
                                    // quit request in a nested wait, as a drop or a question box would
    volatile LONG deviceInfoCalls;
    volatile LONG callCount;
    FAKE_TOUCH_CALL calls[kFakeMaxCalls];
};
