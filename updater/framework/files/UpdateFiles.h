// The updaters' file utilities. Paths are 8-bit (ANSI) texts of at most MAX_PATH
// characters; a longer one is refused rather than cut. The shell operations run
// without any user interface when asked to be silent.
#pragma once

#include <windows.h>

// What GetPathKind answers.
enum PathKind : int { kPathNone = 0, kPathFolder = 1, kPathFile = 2 };

// The last error a refused folder source leaves.
constexpr DWORD kErrorPathIsFolder = 0x10000000;

// What the path names (one trailing "\" is ignored).
int GetPathKind(const char* path);
// Deletes a file through the shell; a folder is refused.
BOOL DeletePath(const char* path, BOOL silent);
// Renames (moves) a file through the shell; a folder source is refused.
BOOL MovePath(const char* source, const char* destination, BOOL silent);
// Deletes a folder with everything in it, first moving the current directory out of it.
BOOL DeleteFolder(const char* path, BOOL silent);
// TRUE when path lies below folder ("C:\A\b" is inside "C:\A", "C:\AB" is not).
BOOL IsInsideFolder(const char* folder, const char* path);
// The drive letter of "X:" or "X:\", else 0.
char GetDriveRootLetter(const char* path);
// Makes the current directory's parent current; FALSE at a drive root.
BOOL MoveCurrentDirUp();
// TRUE when the caller may use strictly more than bytes on the folder's disk.
BOOL HasFreeSpace(const char* folder, ULONGLONG bytes);
// Deletes path when it names a file, silently; folders and missing paths are left.
void DeleteFileQuietly(const char* path);

// The system's connection state: not offline, and connected by modem or LAN.
BOOL IsInternetConnected();
// The part of a connection-state mask that IsInternetConnected tests.
bool IsConnectedState(DWORD flags);
