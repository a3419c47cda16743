/*
 * Works out, creates and deletes the updater's temporary folder, and turns an unpacked archive
 * entry into the final image. The path from FwTempFolderPath may be empty, and both
 * CreateFolderLevels and CleanTempFolder do nothing with an empty path. Shell operations get their
 * paths through PathList and run without any user interface, so PlaceExtractedImage judges its
 * rename by the return value, the abort flag and the disk.
 */
#include "fwinfo/FwTempFolder.h"

#include <shellapi.h>

#include <vector>

#include "sysutil/Folders.h"

namespace {

// SHFileOperation takes lists of paths, each ended by a NUL, the list by another.
std::vector<wchar_t> PathList(const CString& path) {
    // GetLength leaves out the string's own NUL, so the first push ends the path and the second
    // ends the list. Without the second, the shell would read on past the buffer for more paths.
    std::vector<wchar_t> list(path.GetString(), path.GetString() + path.GetLength());
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

const FILEOP_FLAGS kQuiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

CString WithoutTrailingBackslashes(CString path) {
    path.TrimRight(L'\\');
    return path;
}

// Entry names come from a downloaded archive: they must name a file right in the
// archive's folder.
bool IsPlainEntryName(const CString& name) {
    if (name.IsEmpty() || name.Find(L':') >= 0 || name[0] == L'\\' || name[0] == L'/') return false;
    CString normalised(name);
    normalised.Replace(L'/', L'\\');
    // The added backslashes let one search find ".." as the first, middle or last part: "..\x"
    // becomes "\..\x\" and is refused, while "a..b" becomes "\a..b\" and passes.
    const CString padded = L"\\" + normalised + L"\\";
    return padded.Find(L"\\..\\") < 0;
}

}  // namespace

CString FwTempFolderPath(bool ntFamily, const CString& appDataFolder, const CString& installFolder) {
    const CString base = WithoutTrailingBackslashes(ntFamily ? appDataFolder : installFolder);
    // Tested after trimming, so a base made of backslashes alone also counts as unknown.
    if (base.IsEmpty()) return CString();
    CString path;
    if (ntFamily) path.Format(L"%s\\Ostrel\\%s\\Temp", base.GetString(), L"Tapdeck");
    else path.Format(L"%s\\Temp", base.GetString());
    return path;
}

bool CreateFolderLevels(const CString& path, int retries, DWORD retryMs, const std::function<void(DWORD)>& sleep) {
    if (path.IsEmpty()) return false;
    for (const CString& level : FoldersAlongPath(path)) {
        for (int attempt = 0; GetPathKind(level) != kPathFolder; ++attempt) {
            // A file of the same name also ends the attempts here, as waiting would not turn it
            // into a folder; the check after the loop then reports the failure.
            if (CreateDirectoryW(level, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) break;
            // With retries 2, a level gets three attempts and two sleeps.
            if (attempt >= retries) break;
            sleep(retryMs);
        }
    }
    return GetPathKind(path) == kPathFolder;
}

void CleanTempFolder(const CString& folder) {
    if (folder.IsEmpty() || GetPathKind(folder) != kPathFolder) return;
    std::vector<wchar_t> from = PathList(folder);
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.data();
    operation.fFlags = kQuiet;
    SHFileOperationW(&operation);
}

int PlaceExtractedImage(const CString& archivePath, const CString& entryName, CString* imagePath) {
    // Done before any check, so the archive is gone whatever the result.
    if (GetPathKind(archivePath) == kPathFile) DeleteFileW(archivePath);
    const int slash = archivePath.ReverseFind(L'\\');
    if (slash < 0 || !IsPlainEntryName(entryName)) return kFwImageRenameError;
    const CString extracted = archivePath.Left(slash + 1) + entryName;

    CString image = archivePath;
    const int dot = image.ReverseFind(L'.');
    // A dot counts only in the file name: "C:\a.b\fw" must become "C:\a.b\fw.bin", not "C:\a.bin".
    if (dot > slash) image = image.Left(dot);
    image += L".bin";
    if (GetPathKind(extracted) != kPathFile) return kFwImageRenameError;
    // The entry may already bear the target name. This must come before the deletion below, which
    // would otherwise remove the new image itself.
    if (image.CompareNoCase(extracted) == 0) {
        *imagePath = image;
        return 0;
    }
    if (GetPathKind(image) == kPathFile) DeleteFileW(image);

    std::vector<wchar_t> from = PathList(extracted);
    std::vector<wchar_t> to = PathList(image);
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_RENAME;
    operation.pFrom = from.data();
    operation.pTo = to.data();
    operation.fFlags = kQuiet | FOF_FILESONLY;
    if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted || GetPathKind(image) != kPathFile)
        return kFwImageRenameError;
    *imagePath = image;
    return 0;
}
