// The user's special folders, folder creation along a path, and what a path names.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

// The shell's special folder csidl without trailing backslashes, created when missing
// if create is TRUE; empty when the system cannot give it.
CString GetSpecialFolderPath(int csidl, BOOL create);
// The user's documents folder with a trailing backslash, created when missing;
// empty when the system cannot give it.
CString GetMyDocumentsPath();
// The user's roaming application-data folder with a trailing backslash, created
// when missing; empty when the system cannot give it.
CString GetAppDataFolder();
// The application-data folder shared by all users, with a trailing backslash,
// created when missing; empty when the system cannot give it.
CString GetCommonAppDataPath();

// The folders CreateDirectories creates, in order: the text before each backslash
// from the first one on (none when the path starts with a backslash), then the
// whole path. "C:\a\b" gives "C:", "C:\a", "C:\a\b".
std::vector<CString> FoldersAlongPath(const CString& path);
// Creates every folder along the path. Failures (folders that exist, drives that
// cannot be created) are ignored: check the final folder when it matters.
void CreateDirectories(const CString& path);

enum PathKind { kPathNone = 0, kPathFolder = 1, kPathFile = 2 };
// What the path names. A pattern with wildcards gives kPathFile when at least one
// match is a file, kPathFolder when every match is a folder, kPathNone without a match.
int GetPathKind(LPCWSTR path);
