// Replacing the file of a program that is running (the copy manager's own): a running
// program's file cannot be deleted or written, but it can be renamed, so the running
// file steps aside and the new one takes its name.
#pragma once

#include <windows.h>

// Puts waiting in place of program when waiting is a file: program is renamed to
// aside (an older aside goes first) and waiting to program; aside is removed at the
// next restart of Windows when it cannot be removed now. When waiting cannot take the
// name, program gets its file back. TRUE when waiting is in place.
BOOL ReplaceRunningProgram(const char* program, const char* waiting, const char* aside);
