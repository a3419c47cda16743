#include "files/FileOperations.h"

#include <shellapi.h>

#include <array>

namespace {

// Silent, no confirmations, files only, folders made without asking, no error boxes.
constexpr FILEOP_FLAGS kQuietFileOnlyFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
static_assert(kQuietFileOnlyFlags == 0x694, "the manager's shell operations use these flags");

// The shell takes a list of paths ended by an empty one: the path, then two NULs.
using ShellPathList = std::array<wchar_t, kMaxShellPathChars + 2>;

bool ToShellPathList(LPCWSTR path, ShellPathList& list) {
    list.fill(L'\0');
    const size_t length = wcsnlen(path, list.size());
    if (length > static_cast<size_t>(kMaxShellPathChars)) return false;
    wmemcpy(list.data(), path, length);
    return true;
}

BOOL RunShellOperation(UINT operation, LPCWSTR source, LPCWSTR destination, bool needsDestination) {
    // An empty source would be an empty list: the shell's behaviour then is nothing to rely on.
    if (!source || !*source || (needsDestination && (!destination || !*destination))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ShellPathList from;
    ShellPathList to;
    if (!ToShellPathList(source, from) || (needsDestination && !ToShellPathList(destination, to))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (GetPathKind(from.data()) == kPathFolder) {
        SetLastError(kErrorSourceIsFolder);
        return FALSE;
    }
    SHFILEOPSTRUCTW request = {};
    request.hwnd = nullptr;
    request.wFunc = operation;
    request.pFrom = from.data();
    request.pTo = needsDestination ? to.data() : nullptr;
    request.fFlags = kQuietFileOnlyFlags;
    return SHFileOperationW(&request) == 0 && !request.fAnyOperationsAborted;
}

}  // namespace

BOOL CopyPath(LPCWSTR source, LPCWSTR destination) { return RunShellOperation(FO_COPY, source, destination, true); }

BOOL DeletePath(LPCWSTR path) { return RunShellOperation(FO_DELETE, path, nullptr, false); }

BOOL RenamePath(LPCWSTR source, LPCWSTR destination) {
    return RunShellOperation(FO_RENAME, source, destination, true);
}

std::vector<CString> DirectoryPathLevels(const CString& path) {
    std::vector<CString> levels;
    if (path.IsEmpty()) return levels;
    // The first two characters are a drive ("C:") or the start of a network name ("\\").
    for (int pos = path.Find(L'\\', 2); pos > 0; pos = path.Find(L'\\', pos + 1)) levels.push_back(path.Left(pos));
    levels.push_back(path);
    return levels;
}

BOOL CreateDirectoryPath(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    for (const CString& level : DirectoryPathLevels(path)) CreateDirectoryW(level, nullptr);
    return GetPathKind(path) == kPathFolder;
}
