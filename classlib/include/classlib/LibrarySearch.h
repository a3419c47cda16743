// Where a program looks for the libraries it loads at run time.
//
// Left as Windows starts a program, a library loaded by name (and whatever a library
// loaded by path imports) is also looked for in the current folder and along PATH,
// where any user may put a file of that name. Every program of this system therefore
// restricts the search at its start: to its own folder and the system folder.
#pragma once

#include <windows.h>

// Restricts the process's library search to the program's folder and the system
// folder (SetDefaultDllDirectories, Windows 7 with KB2533623 and later); where that is
// missing, at least the current folder is taken out of the search (SetDllDirectory).
// True when the search is restricted to those folders.
bool AfxRestrictLibrarySearch();

// Whether LoadLibraryEx takes the LOAD_LIBRARY_SEARCH_ flags on this system.
bool AfxHasLibrarySearchFlags();

// Loads the library at a full path. What it imports is looked for in its own folder
// and then in the program's folder and the system folder (withProgramFolder), or in
// the system folder only: never in the current folder or along PATH. Where the search
// flags are missing, the library's own folder takes the program's place in the usual
// order (LOAD_WITH_ALTERED_SEARCH_PATH).
HMODULE AfxLoadLibraryFromPath(LPCWSTR path, bool withProgramFolder);
