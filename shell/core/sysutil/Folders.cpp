/*
 * Finds the shell's special folders, creates the folders along a path and tells files from
 * folders. Failures show as an empty string or kPathNone.
 */
#include "sysutil/Folders.h"

#include <shlobj.h>

namespace {

CString SpecialFolder(int csidl) {
    const CString path = GetSpecialFolderPath(csidl, TRUE);
    // An empty result stays empty; a lone backslash would name the root of the current drive.
    return path.IsEmpty() ? path : path + L'\\';
}

bool HasWildcard(LPCWSTR path) { return wcspbrk(path, L"*?") != nullptr; }

}  // namespace

CString GetSpecialFolderPath(int csidl, BOOL create) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(GetDesktopWindow(), path, csidl, create)) return CString();
    // A folder that is a drive's root loses its backslash too: "D:\" becomes "D:".
    return CString(path).TrimRight(L'\\');
}

CString GetMyDocumentsPath() { return SpecialFolder(CSIDL_PERSONAL); }

CString GetAppDataFolder() { return SpecialFolder(CSIDL_APPDATA); }

CString GetCommonAppDataPath() { return SpecialFolder(CSIDL_COMMON_APPDATA); }

std::vector<CString> FoldersAlongPath(const CString& path) {
    std::vector<CString> folders;
    // A leading backslash (a UNC or rootless path) stops the walk at once.
    for (int pos = path.Find(L'\\'); pos > 0; pos = path.Find(L'\\', pos + 1)) folders.push_back(path.Left(pos));
    folders.push_back(path);
    return folders;
}

void CreateDirectories(const CString& path) {
    // Parents come first because CreateDirectoryW makes only the last folder of a path.
    for (const CString& folder : FoldersAlongPath(path)) CreateDirectoryW(folder, nullptr);
}

int GetPathKind(LPCWSTR path) {
    if (!path || !*path) return kPathNone;
    // FindFirstFileW cannot look up a root or a name that ends in a backslash, so it serves
    // patterns only.
    if (!HasWildcard(path)) {
        // Exact names, roots and names with a trailing backslash included.
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) return kPathNone;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathFile;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return kPathNone;
    // One file settles the answer, so the search stops there. The entries "." and ".." match "*"
    // and count as folders, so an empty folder below a root gives kPathFolder for it.
    int kind = kPathFolder;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) kind = kPathFile;
    } while (kind != kPathFile && FindNextFileW(search, &found));
    FindClose(search);
    return kind;
}
