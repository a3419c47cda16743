// Reading a whole file into memory, with the reasons a read can fail.
//
// Readers share read, write and delete access, so they never stop another program
// from saving (a save renames a new file over the old one).
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

enum class WholeFileStatus {
    ok,
    notFound,    // no such file or folder
    cannotOpen,  // the file exists but could not be opened (locked, no access)
    empty,       // length 0
    tooLarge,    // longer than the caller allows
    readFailed,  // opened, but the read failed or came up short
};

// Reads the file at path into bytes (replacing their content). On any failure the
// bytes are left empty.
WholeFileStatus ReadWholeFile(LPCWSTR path, size_t maxBytes, std::vector<BYTE>& bytes);

// Whether a file (not a folder) exists at path.
bool FileExists(LPCWSTR path);
