// Every entry an earlier installation holds, at every depth, each reached through the
// handle of the folder that lists it and opened as itself (FolderEntries.h): a link
// is never followed, and what was visited is what the walk goes on into, whatever a
// user did meanwhile to the paths that led there.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "FolderEntries.h"
#include "InstallFolder.h"

namespace installtrust {

// The deepest a folder may lie below the program folder (the product's own lie at most
// two below it). Anything deeper is no installation's: the walk refuses it rather than
// hold a handle and a listing for every level a user nested.
constexpr size_t kDeepestFolder = 32;

struct WalkedEntry {
    HANDLE handle;  // opened as itself with the walk's access
    const EntryFacts& facts;
    const std::wstring& path;  // the full path it was listed by, for the walk's caller to show
};

// Called for each entry, a folder before what it holds; anything but Ready ends the walk
// with that verdict.
using EntryVisitor = std::function<FolderVerdict(const WalkedEntry& entry)>;

// Visits all that the folder (opened with FILE_LIST_DIRECTORY and SYNCHRONIZE) holds,
// each entry opened with access (folders also with FILE_LIST_DIRECTORY, and held without
// delete sharing while what they hold is visited: no one renames them meanwhile).
// Refused when a folder holds a link or a file with a second name, when a folder becomes
// a link while what it held was visited (each folder is listed again at its end: on
// Windows a user can turn an emptied folder into a junction in place), or when folders
// nest deeper than kDeepestFolder; Unprotected when a folder cannot be listed or an
// entry opened.
FolderVerdict WalkEntries(HANDLE folder, const std::wstring& path, ACCESS_MASK access, const EntryVisitor& visit);

}  // namespace installtrust
