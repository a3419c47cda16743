// The firmware updater's trace sink: texts go to a debug-viewer window by WM_COPYDATA
// when one is open, and nowhere otherwise.
#pragma once

#include <windows.h>

// The viewer window the texts go to, found by class and title.
inline constexpr wchar_t kDebugViewerClass[] = L"PalmoraDebugViewer";
inline constexpr wchar_t kDebugViewerTitle[] = L"Palmora Debug Viewer";
// dwData of the WM_COPYDATA: the text is UTF-16.
inline constexpr ULONG_PTR kDebugTextTag = 0xFEFF;
// Longest formatted trace, in characters with the terminator.
inline constexpr int kDebugTextMax = 2048;

void DebugOut(LPCWSTR text);
// printf-style; longer texts are cut at kDebugTextMax - 1 characters.
void DebugOutF(LPCWSTR format, ...);
