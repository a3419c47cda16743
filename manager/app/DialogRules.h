// Small rules of the manager's dialog, kept apart from its window so that tests
// can drive them: the tray icon's size, the watch timers' ids and the Enable menu.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "options/ModelTable.h"

// The tray icon's size in pixels for the screen's vertical dots per inch: 32 above
// 1.5 times 96, 24 above 96, else 16.
int TrayIconSizeForDpi(int dpiY);

// The timer id of a new watch request: one more than the largest of 2999 and the
// ids of the pending watches.
UINT_PTR NextWatchTimerId(const std::vector<UINT_PTR>& pendingIds);

// Whether a watch request for window is taken while the watches of watched wait or
// ask: one watch per window at a time (a stream of requests naming one window makes
// one watch), and at most kMostWatches.
constexpr size_t kMostWatches = 16;
bool TakesWatchRequest(const std::vector<HWND>& watched, HWND window);

// Which process a watch request is about: the window's process, pinned by its id
// and its creation time (an id may be given to a new process once the old one ended).
struct WatchedProcess {
    DWORD processId = 0;
    FILETIME created = {};
};
// The process that owns window now; false when there is none to tell.
bool IdentifyWindowProcess(HWND window, WatchedProcess& identity);
// A handle (with access) to the very process identity names when window still
// belongs to it (same id, same creation time), else null: only that process may be
// ended when a watch's time is up. The caller closes it.
HANDLE OpenWatchedProcess(HWND window, const WatchedProcess& identity, DWORD access);
bool IsStillWatchedProcess(HWND window, const WatchedProcess& identity);

// Fills the (emptied) Enable sub-menu: every model row already shown (Enable not
// 2) in row order, checked while on; one greyed "(<emptyText>)" entry when none is.
void FillEnableMenu(HMENU menu, const int (&enable)[kModelRowCount], const CString& emptyText);
