// Ending the product line's running programs before their files are replaced. A
// program is identified by the full path of its executable, never by its name
// alone, so a program of the same name elsewhere on the disk is left alone.
#pragma once

#include <windows.h>

#include "classlib/String.h"

enum TerminateResult {
    kProcessEnded = 0,
    kProcessNotFound = 1,
    kProcessNotEnded = 2,  // it could not be opened or ended, or ended by itself meanwhile
};

// The id of the first process, in a fresh process list, that has the executable
// path loaded (letter case ignored) as a module bearing the process's own file
// name; 0 when none has.
DWORD FindProcessByModulePath(const CString& path);
// Ends the process that FindProcessByModulePath finds, with exit code 0xFFFFFFFF.
// The thread's last error is then the end call's. Where the system can tell, a
// process whose image is no longer path (its id was reused) is not ended.
TerminateResult TerminateProcessByPath(const CString& path);

// A program registration (the executable name of its App Paths key) and the files
// in its registered folder that are ended, in order.
struct RegisteredPrograms {
    LPCWSTR appPathsName;
    LPCWSTR files[3];  // null after the last
};

// For each registration in order: reads its folder from the App Paths key's "Path"
// value; when there is one, ends each file of the registration found in it.
void EndRegisteredPrograms(const RegisteredPrograms* registrations, size_t count);
template <size_t N>
void EndRegisteredPrograms(const RegisteredPrograms (&registrations)[N]) {
    EndRegisteredPrograms(registrations, N);
}
