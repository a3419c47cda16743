// What the main program's stand-in (ProgramStandin.cpp) and the tests that start it
// share: its window's title and the messages that tell it to end or to hang.
#pragma once

#include <windows.h>

namespace programstandin {
// The main program's own title, by which a test finds its main window.
inline constexpr const wchar_t* kTitle = L"Tapdeck";
// Posted to its window: end with the exit code in wParam.
inline constexpr UINT kEnd = WM_APP + 1;
// Posted to its window: take no message again.
inline constexpr UINT kHang = WM_APP + 2;
// The name of the event it sets once it hangs: its ready event's name with this.
inline constexpr const wchar_t* kHangingSuffix = L"-hanging";
// It never outlives this.
inline constexpr DWORD kLongestLifeMs = 120000;
}  // namespace programstandin
