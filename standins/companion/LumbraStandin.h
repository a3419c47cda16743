// How tests find the companion program's stand-in: its one window, message-only, of
// this class. Tests send the companion's codes naming this window, as the real
// program names its own; WM_CLOSE ends it.
#pragma once

constexpr wchar_t kLumbraStandinClass[] = L"PalmoraLumbraStandin";
