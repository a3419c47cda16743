// The manager's file and folder helpers: quiet shell copy, delete and rename, and
// folder creation along a path. Each reports a failure only through its result and
// the thread's last error; none shows a message.
//
// What a path names (GetPathKind) and the user's folders (GetAppDataFolder,
// GetCommonAppDataPath) are the shared system utilities, included here so the
// manager finds all of its file helpers in one place.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"
#include "sysutil/Folders.h"

// The last error a shell operation leaves when its source is a folder: the manager
// copies, deletes and renames files only.
constexpr DWORD kErrorSourceIsFolder = 0x10000000;
// The longest path the shell operations take; a longer one is refused (last error
// ERROR_FILENAME_EXCED_RANGE), never cut to a shorter path that may name another file.
constexpr int kMaxShellPathChars = MAX_PATH;

// Copies the file (or the files a pattern matches) to the destination.
BOOL CopyPath(LPCWSTR source, LPCWSTR destination);
// Deletes the file (or the files a pattern matches), without the recycle bin.
BOOL DeletePath(LPCWSTR path);
// Renames (or moves) the file.
BOOL RenamePath(LPCWSTR source, LPCWSTR destination);

// The folders CreateDirectoryPath creates, in order: the text before each backslash
// after the first two characters, then the whole path. "C:\a\b" gives "C:", "C:\a",
// "C:\a\b"; "\\server\share\a" gives "\\server", "\\server\share", "\\server\share\a".
std::vector<CString> DirectoryPathLevels(const CString& path);
// Creates every level of the path; levels that exist are left as they are. TRUE
// when the whole path is a folder afterwards.
BOOL CreateDirectoryPath(LPCWSTR path);
