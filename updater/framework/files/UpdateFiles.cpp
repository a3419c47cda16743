/*
 * These functions wrap the shell's file operations and a few path, disk and connection queries for
 * 8-bit paths. Deleting and moving files share one route that checks length and kind before the
 * shell is called; deleting a folder skips the kind check but first leads the current directory
 * out. That directory belongs to the whole process, so deleting a folder can change it for every
 * thread.
 */
#include "framework/files/UpdateFiles.h"

#include <shellapi.h>
#include <wininet.h>

#include <cctype>
#include <cstring>
#include <string>

#include "classlib/String.h"

namespace {

constexpr FILEOP_FLAGS kQuietFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

// Strictly less than MAX_PATH leaves room for the closing NUL in buffers of that size.
bool FitsPath(const char* path) { return path && *path && strlen(path) < MAX_PATH; }

// SHFileOperation takes lists ended by two NULs.
std::string DoubleNul(const char* path) {
    std::string list(path);
    // This adds one NUL, and c_str() supplies the second.
    list.push_back('\0');
    return list;
}

BOOL RunShellOperation(UINT operation, const char* from, const char* to, FILEOP_FLAGS flags) {
    const std::string fromList = DoubleNul(from);
    // Both lists must live until the shell call returns, as the structure holds only pointers into
    // them.
    const std::string toList = to ? DoubleNul(to) : std::string();
    SHFILEOPSTRUCTA op = {};
    op.wFunc = operation;
    op.pFrom = fromList.c_str();
    op.pTo = to ? toList.c_str() : nullptr;
    op.fFlags = flags;
    // An operation the user cancels can still return 0, so the abort flag is tested too.
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
}

BOOL FileOperation(UINT operation, const char* from, const char* to, BOOL silent) {
    if (!FitsPath(from) || (to && !FitsPath(to))) return FALSE;
    if (GetPathKind(from) == kPathFolder) {
        // The error is set after the kind lookup, whose own system calls could overwrite it.
        SetLastError(kErrorPathIsFolder);
        return FALSE;
    }
    return RunShellOperation(operation, from, to, FOF_FILESONLY | (silent ? kQuietFlags : 0));
}

}  // namespace

int GetPathKind(const char* path) {
    if (!FitsPath(path)) return kPathNone;
    char name[MAX_PATH];
    lstrcpynA(name, path, MAX_PATH);
    const size_t length = strlen(name);
    // FindFirstFile does not accept a trailing backslash, so "C:\A\" is looked up as "C:\A".
    if (length > 0 && name[length - 1] == '\\') name[length - 1] = '\0';
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(name, &data);
    if (find == INVALID_HANDLE_VALUE) return kPathNone;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathFile;
}

BOOL DeletePath(const char* path, BOOL silent) { return FileOperation(FO_DELETE, path, nullptr, silent); }

BOOL MovePath(const char* source, const char* destination, BOOL silent) {
    return FileOperation(FO_RENAME, source, destination, silent);
}

void DeleteFileQuietly(const char* path) {
    if (GetPathKind(path) == kPathFile) DeletePath(path, TRUE);
}

BOOL DeleteFolder(const char* path, BOOL silent) {
    if (!FitsPath(path)) return FALSE;
    // A folder that is some process's current directory cannot be removed.
    for (;;) {
        char current[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, current);
        // For the folder "C:\A" and the current directory "C:\A\b" the loop moves to "C:\A", then
        // to "C:\", and stops there.
        if (!IsInsideFolder(path, current) && _stricmp(path, current) != 0) break;
        if (!MoveCurrentDirUp()) break;
    }
    return RunShellOperation(FO_DELETE, path, nullptr, silent ? kQuietFlags : 0);
}

BOOL IsInsideFolder(const char* folder, const char* path) {
    if (!folder || !path) return FALSE;
    const size_t length = strlen(folder);
    // At least one character must follow the separator; this test also keeps path[length] within
    // the text.
    if (strlen(path) <= length + 1) return FALSE;
    return _strnicmp(folder, path, length) == 0 && path[length] == '\\';
}

char GetDriveRootLetter(const char* path) {
    // The order matters for short texts: each character is read only once the one before it is
    // known not to be the end.
    if (!path || !isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return 0;
    if (path[2] == '\0' || (path[2] == '\\' && path[3] == '\0')) return path[0];
    return 0;
}

BOOL MoveCurrentDirUp() {
    char current[MAX_PATH] = {};
    if (!GetCurrentDirectoryA(MAX_PATH, current) || GetDriveRootLetter(current)) return FALSE;
    char* last = strrchr(current, '\\');
    if (!last) return FALSE;
    *last = '\0';
    // "C:" alone means the current directory on that drive, so the root needs its backslash back.
    if (GetDriveRootLetter(current)) strcat(current, "\\");
    return SetCurrentDirectoryA(current);
}

BOOL HasFreeSpace(const char* folder, ULONGLONG bytes) {
    ULARGE_INTEGER available = {};
    if (!folder || !GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return FALSE;
    return available.QuadPart > bytes;
}

bool IsConnectedState(DWORD flags) {
    return !(flags & INTERNET_CONNECTION_OFFLINE) &&
           (flags & (INTERNET_CONNECTION_MODEM | INTERNET_CONNECTION_LAN)) != 0;
}

BOOL IsInternetConnected() {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) && IsConnectedState(flags);
}
