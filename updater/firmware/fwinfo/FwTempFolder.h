// The firmware updater's temporary folder, where the version information, the
// downloaded archive and the unpacked image go, and the image that unpacking leaves.
#pragma once

#include <windows.h>

#include <functional>

#include "classlib/String.h"

// On Windows NT "<application data>\Ostrel\Tapdeck\Temp"; on older Windows
// "<install folder>\Temp". Empty when the base folder is unknown, so that nothing
// is ever made or deleted at the root of a drive.
CString FwTempFolderPath(bool ntFamily, const CString& appDataFolder, const CString& installFolder);

// Creates each missing level of the path. A level whose creation fails for another
// reason than already existing is tried again after retryMs, at most retries more
// times. True when the whole path is a folder at the end.
bool CreateFolderLevels(const CString& path, int retries, DWORD retryMs,
                        const std::function<void(DWORD)>& sleep = ::Sleep);

// Deletes the folder with its contents, silently; nothing when it is no folder.
void CleanTempFolder(const CString& folder);

// Error of the unpack step when the extracted image cannot be put in place.
inline constexpr int kFwImageRenameError = 11;

// After an archive is extracted: deletes the archive, and renames the extracted
// entry (in the archive's folder) to the archive's name with the extension ".bin",
// replacing an older file of that name. 0 with the image's path, or
// kFwImageRenameError when the entry is a folder, names a place outside the
// archive's folder, or cannot be renamed.
int PlaceExtractedImage(const CString& archivePath, const CString& entryName, CString* imagePath);
