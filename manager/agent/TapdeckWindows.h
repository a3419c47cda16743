// Finding, asking, starting and closing the main programs (Tapdeck) from the manager.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

// The top-level windows of other processes whose title is exactly "PalmoUIService"
// or "Tapdeck". The manager's own windows are never read: the agent thread asks
// while the dialog's thread may be waiting for it.
std::vector<HWND> CollectTapdeckWindows();

// Sends AGENT_TD_RU_TD and returns the answer; 0 (not ready) when the window is
// gone or does not answer within the time a live program needs.
LRESULT AskTapdeckTarget(HWND window, HWND asker);
// Whether the window's thread still takes messages: it answers AGENT_TD_RU_TD (with
// any answer) within the same time. A program stuck on its way out does not.
bool TapdeckWindowAnswers(HWND window, HWND asker);

// Asks every main program of the target (-1: all) to quit (see ShouldCloseTapdeck).
void CloseTapdecks(int target, HWND asker);

// What FindTapdeckWindow looks at for each top-level window of the process.
struct TapdeckWindowCandidate {
    HWND window;
    BOOL appWindow;  // the manager's application-window rule
    CString title;
    CString className;
    DWORD exStyle;
};
// The process's main window among its top-level windows (in z order): the first
// application window, else the first that looks like one of the main program's
// windows; null when none does.
HWND ChooseTapdeckWindow(const std::vector<TapdeckWindowCandidate>& candidates);
// The main window of the process, or null.
HWND FindTapdeckWindow(DWORD processId);

// Starts file with the parameters in folder without activating it, waits at most
// 10 s for it to be idle for input, then until it shows its main window (16 looks,
// 200 ms apart). The window, or null when the
// start failed or no window came.
HWND LaunchProcess(LPCWSTR parameters, LPCWSTR folder, LPCWSTR file);

