// What tests may ask of the keyboard program's stand-in beyond the real program's
// messages.
#pragma once

#include <windows.h>

// Posted: the stand-in stops answering for wParam milliseconds, as a hung keyboard
// program would.
constexpr UINT WM_TI_STANDIN_HANG = WM_USER + 99;
// Sent, wParam a window, lParam a message number: at the next command the stand-in is
// sent, it first sends that message to the window (waiting up to 10 s for it to be
// taken), as a program that sends to the main program while the main program waits
// on the keyboard program would.
constexpr UINT WM_TI_STANDIN_SEND_BACK = WM_USER + 98;
// An event a test makes (not signalled) to hold the stand-in's start: while it exists
// and is not set, the stand-in waits before it makes its window and takes messages, as
// a keyboard program slow to get ready would (at most a minute, so none is left behind).
constexpr const wchar_t kTextInputStandinHoldEvent[] = L"Local\\PalmoUITextInputStandin.HoldStart";
constexpr DWORD kTextInputStandinMostHoldMs = 60000;
