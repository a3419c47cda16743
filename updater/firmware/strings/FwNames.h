// The names every part of the firmware updater shares: its registered window
// messages, the command-line option names and the single-instance names.
#pragma once

#include <windows.h>

namespace fwnames {

// Command-line option names (the parser keeps its keys in lower case).
inline constexpr wchar_t kOptionEdition[] = L"se";
inline constexpr wchar_t kOptionLanguage[] = L"lang";
inline constexpr wchar_t kOptionAutoMode[] = L"automode";
inline constexpr wchar_t kOptionQuorra[] = L"quorra";
inline constexpr wchar_t kOptionSource[] = L"source";
// Every device is treated as out of date.
inline constexpr wchar_t kOptionAll[] = L"all";

// Registered window messages.
inline constexpr wchar_t kFwUpdateManagerMessage[] = L"Tapdeck FW Upadte Manager IPC Msg";
inline constexpr wchar_t kAutoUpdateMessage[] = L"Tapdeck AUTOUPDATE Apps IPC Msg";
inline constexpr wchar_t kShellMessage[] = L"Ostrel, Inc. PalmoUI IPC";
inline constexpr wchar_t kProbeMessage[] = L"KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME";
inline constexpr char kProbeMessageA[] = "KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME";

// Single-instance mutex (no namespace prefix: the user's local namespace).
// The updaters' program object takes it in the ANSI code page.
inline constexpr char kInstanceMutexA[] = "KELVO_PNFWUPDATER-97215C74-4C27-4dad-9A2F-94BBA0F9F282";

}  // namespace fwnames

// The registered messages' values, registered on first use; the program registers
// them all at start-up (RegisterFwMessages) before its first window exists. 0 when
// registration failed.
UINT FwUpdateManagerMessage();
UINT FwAutoUpdateMessage();
UINT FwShellMessage();
UINT FwProbeMessage();
void RegisterFwMessages();
