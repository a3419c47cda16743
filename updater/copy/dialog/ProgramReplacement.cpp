/*
 * Swaps in a waiting program file by renames; nothing is touched unless that file exists.
 */
#include "dialog/ProgramReplacement.h"

#include "framework/files/UpdateFiles.h"

BOOL ReplaceRunningProgram(const char* program, const char* waiting, const char* aside) {
    if (GetPathKind(waiting) != kPathFile) return FALSE;
    // DeleteFileA refuses a read-only file, so a leftover aside loses that attribute first.
    SetFileAttributesA(aside, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(aside);
    if (GetPathKind(program) == kPathFile && !MoveFileExA(program, aside, MOVEFILE_REPLACE_EXISTING)) return FALSE;
    // Without the replace flag this fails if the name is still taken.
    if (!MoveFileExA(waiting, program, 0)) {
        MoveFileExA(aside, program, 0);
        return FALSE;
    }
    // Still mapped by the running program: it goes when it can.
    if (!DeleteFileA(aside)) MoveFileExA(aside, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return TRUE;
}
