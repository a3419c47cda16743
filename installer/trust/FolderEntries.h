// What a folder holds, reached only through a handle to the folder itself: its entries
// are listed and opened relative to that handle, so an entry is the one in the folder
// that was checked, whatever a user did meanwhile to the path that led there (a
// folder on it moved away, or turned into a link). Built on ntdll's own calls, which
// every Windows since NT has: before Vista kernel32 lists a folder only by its path.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ScopedHandle.h"

namespace installtrust {

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;  // FILE_ATTRIBUTE_*, as the folder lists them
};

// Every entry of the folder, "." and ".." left out; false when it cannot be listed.
// The folder is opened for synchronous use with FILE_LIST_DIRECTORY and SYNCHRONIZE.
bool ListFolder(HANDLE folder, std::vector<FolderEntry>* entries);

// Opens the entry name of the folder as itself: a link is opened, never what it leads
// to. With backup intent: the backup and restore privileges, where they are on, reach
// an entry whose access list shuts administrators out.
ScopedHandle OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, DWORD sharing);

// Gives the opened entry (opened with DELETE) the full path "C:\...", on the same
// volume, which must not exist: what is renamed is the entry of the handle, whatever
// now lies at the path it was opened by. ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the
// path exists, or another error.
DWORD RenameEntry(HANDLE entry, const std::wstring& path);

// What an opened file or folder is, asked of its handle.
struct EntryFacts {
    DWORD attributes = 0;  // FILE_ATTRIBUTE_*
    DWORD links = 0;       // the names a file has on its volume (hard links count)
};
bool ReadEntryFacts(HANDLE entry, EntryFacts* facts);

// A folder or file as itself: no link and, for a file, no second name of a file that
// may lie elsewhere (a hard link). What is done to it happens to nothing outside.
bool IsPlain(const EntryFacts& facts, bool folder);
bool IsPlain(HANDLE entry, bool folder);

// Whether the system names the opened entry by the full path "C:\..." it was opened by:
// no link, junction or mounted folder lies on the way to it. True where the system
// cannot tell (Windows XP lacks GetFinalPathNameByHandle: there the attributes along the
// path are the only sign of a link).
bool NamedAsOpened(HANDLE entry, const std::wstring& path);

// Removes the opened entry (opened with DELETE) once its last handle is closed: the
// entry of the handle, whatever now lies at the path it was opened by.
bool DeleteEntry(HANDLE entry);

}  // namespace installtrust
