// The names the update programs exchange with each other and with the manager:
// command-line option names, registered window messages and single-instance names.
// Defined once here; every value is the same in every program that uses it.
#pragma once

#include <windows.h>

namespace aunames {

// Command-line option names; the parser keeps its keys in lower case, and each
// option is a switch with its value after a colon ("/se:PRO").
inline constexpr char kOptionEdition[] = "se";
inline constexpr char kOptionLanguage[] = "lang";
inline constexpr char kOptionAutoMode[] = "automode";
inline constexpr char kOptionQuorra[] = "quorra";
inline constexpr char kOptionSource[] = "source";

// Registered window messages.
inline constexpr char kAutoUpdateIpcMessage[] = "Tapdeck AUTOUPDATE Apps IPC Msg";
inline constexpr char kDownloadManagerProbeMessage[] = "Tapdeck_QVUPDATER_ARE_YOU_ME";
inline constexpr char kCopyManagerProbeMessage[] = "Tapdeck_QVUPDATERCPY_ARE_YOU_ME";
inline constexpr char kTaskbarCreatedMessage[] = "TaskbarCreated";

// Single-instance mutexes.
inline constexpr char kDownloadManagerMutex[] = "QVUPDATER-96780683-C6FF-472c-A64A-32CE2C99D7E9";
inline constexpr char kCopyManagerMutex[] = "QVUPDATERCPY-153BEC7D-A7D0-4989-BC53-E8D4514C7B04";

// Resume stamps of partial downloads: the source's modification time in local time
// in this format, and the stamp that stands for a source without a time.
inline constexpr char kResumeTimeFormat[] = "%Y%m%d%H%M%S";
inline constexpr char kMissingResumeStamp[] = "19700101000000";

}  // namespace aunames

// Registered message identifiers, registered on first use (programs call
// RegisterUpdaterMessages at start-up, before their first window exists). The same
// name gives the same value in every process of the session; 0 when registration
// failed.
UINT AutoUpdateIpcMessage();
UINT DownloadManagerProbeMessage();
UINT CopyManagerProbeMessage();
UINT TaskbarCreatedMessage();
// Registers the update protocol's message and both probe messages.
void RegisterUpdaterMessages();
