/*
 * Formats a trace into a fixed stack buffer and sends it synchronously to the viewer window, which
 * is looked up afresh for each text.
 */
#include "watcher/DebugOut.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

void DebugOut(LPCWSTR text) {
    if (!text) return;
    HWND viewer = FindWindowW(kDebugViewerClass, kDebugViewerTitle);
    if (!viewer) return;
    COPYDATASTRUCT copy = {};
    copy.dwData = kDebugTextTag;
    // Counted in bytes with the terminator: "ab" gives (2 + 1) * 2 = 6.
    copy.cbData = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    copy.lpData = const_cast<LPWSTR>(text);
    // A hung viewer must not stop the updater.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000,
                        &ignored);
}

void DebugOutF(LPCWSTR format, ...) {
    if (!format) return;
    wchar_t text[kDebugTextMax];
    va_list args;
    va_start(args, format);
    const int written = _vsnwprintf(text, kDebugTextMax - 1, format, args);
    va_end(args);
    // The count is negative when the text did not fit, and a text of exactly 2047 characters fills
    // the limit without a terminator, so both branches write one.
    if (written < 0) text[kDebugTextMax - 1] = L'\0';
    else text[written] = L'\0';
    DebugOut(text);
}
