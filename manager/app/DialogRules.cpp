/*
 * Holds the dialog's decisions as plain functions that keep nothing between calls. A watch is tied
 * to its process in two steps: IdentifyWindowProcess records the process id and creation time when
 * the request comes, and OpenWatchedProcess compares both again before it hands out a handle. The
 * caller keeps the identity in between.
 */
#include "app/DialogRules.h"

#include <algorithm>

#include "app/ManagerMessages.h"
#include "options/ManagerOptions.h"

int TrayIconSizeForDpi(int dpiY) {
    const double scale = dpiY / 96.0;
    // Both limits are exclusive: 144 dpi is exactly 1.5 and still gives 24, 192 dpi gives 32.
    return scale > 1.5 ? 32 : scale > 1.0 ? 24 : 16;
}

UINT_PTR NextWatchTimerId(const std::vector<UINT_PTR>& pendingIds) {
    // Starting one below the first id makes an empty list yield TIMER_WATCH_FIRST itself. Gaps are
    // not filled: 3000 and 3002 give 3003.
    UINT_PTR largest = TIMER_WATCH_FIRST - 1;
    for (UINT_PTR id : pendingIds) largest = std::max(largest, id);
    return largest + 1;
}

bool TakesWatchRequest(const std::vector<HWND>& watched, HWND window) {
    return watched.size() < kMostWatches && std::find(watched.begin(), watched.end(), window) == watched.end();
}

void FillEnableMenu(HMENU menu, const int (&enable)[kModelRowCount], const CString& emptyText) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (int row = 0; row < kModelRowCount; ++row) {
        if (enable[row] == CManagerOptions::kEnableNotShown) continue;
        // The id follows the row, not the menu position, so skipped rows shift nothing and
        // OnCommand gets the row back by subtracting the base.
        AppendMenuW(menu, MF_STRING | (enable[row] == CManagerOptions::kEnableOn ? MF_CHECKED : MF_UNCHECKED),
                    kEnableCommandBase + row, GetManagerModel(row)->menuText);
    }
    if (GetMenuItemCount(menu) == 0) AppendMenuW(menu, MF_STRING | MF_GRAYED, kEnableCommandBase, L"(" + emptyText + L")");
}

namespace {

bool CreationTimeOf(HANDLE process, FILETIME& created) {
    FILETIME exited, kernel, user;
    return GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
}

}  // namespace

bool IdentifyWindowProcess(HWND window, WatchedProcess& identity) {
    // Cleared first so that no earlier identity survives a failure. The id may be filled in even
    // when the result is false.
    identity = WatchedProcess();
    if (!window || !IsWindow(window) || !GetWindowThreadProcessId(window, &identity.processId)) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, identity.processId);
    const bool known = process && CreationTimeOf(process, identity.created);
    if (process) CloseHandle(process);
    return known;
}

HANDLE OpenWatchedProcess(HWND window, const WatchedProcess& identity, DWORD access) {
    DWORD processId = 0;
    if (!identity.processId || !window || !IsWindow(window) || !GetWindowThreadProcessId(window, &processId) ||
        processId != identity.processId)
        return nullptr;
    // The handle pins the process: what it is now checked is what it acts on.
    HANDLE process = OpenProcess(access | PROCESS_QUERY_INFORMATION, FALSE, processId);
    FILETIME created = {};
    // An equal id with another creation time is a new process that was given the old id, so its
    // handle is closed and null returned.
    if (process && CreationTimeOf(process, created) && CompareFileTime(&created, &identity.created) == 0)
        return process;
    if (process) CloseHandle(process);
    return nullptr;
}

bool IsStillWatchedProcess(HWND window, const WatchedProcess& identity) {
    // The answer holds only for this moment, as the handle is closed again; EndWatch therefore
    // opens the process anew before ending it.
    HANDLE process = OpenWatchedProcess(window, identity, SYNCHRONIZE);
    if (process) CloseHandle(process);
    return process != nullptr;
}
