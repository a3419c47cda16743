/*
 * Reads a zip archive entry by entry and writes the entries to disk, on the caller's thread or on
 * its own. Start opens the archive on the caller's thread and posts WM_AU_UNZIP_START;
 * PreTranslateMessage picks that up on the unpacking thread and runs UnzipAll, which calls
 * UnzipCurrent for the entries, closes the archive and notifies the owner. The archive handle and
 * the destination are shared without a lock, so the caller must leave them alone between Start and
 * WM_AU_ARCHIVE_DONE.
 */
#include "framework/unzip/Unzipper.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kChunkBytes = 2048;
// Masks the zip's external attributes, dropping the folder bit and the high bits, where archives
// made on Unix keep their file mode.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE;

bool HasExtension(const char* name, const char* extension) {
    const char* dot = strrchr(name, '.');
    return dot && _stricmp(dot + 1, extension) == 0;
}

// "C:\a\b" gives "C:\a"; "a" and "\a" give an empty string, which ends the recursion in
// CreateFolderPath.
CStringA ParentOf(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash && slash > path ? CStringA(path, static_cast<int>(slash - path)) : CStringA();
}

// The entry's DOS date and time, stored as local time.
void StampFile(HANDLE file, DWORD dosDate) {
    // The high word is the date, the low word the time. The null argument leaves the last access
    // time alone, and a failed conversion leaves all times as they are.
    FILETIME local, utc;
    if (DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, &utc, nullptr, &utc);
}

}  // namespace

// Climbs to the nearest existing folder and creates the missing ones on the way back. For "C:\a\b"
// it makes "C:\a" first and stops there, since "C:" is a drive. A file already using the name is a
// failure.
BOOL CreateFolderPath(const char* path) {
    if (!path || !*path) return FALSE;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
    const CStringA parent = ParentOf(path);
    const bool driveOnly = parent.GetLength() == 2 && parent[1] == ':';
    if (!parent.IsEmpty() && !driveOnly && !CreateFolderPath(parent)) return FALSE;
    // Someone else may create the folder after the test above, and a path ending in a backslash
    // was already created as its own parent; both count as success.
    return CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

CUnzipper::CUnzipper() {
    // EndThread waits on this object's thread handle and its owner frees it, so the thread must
    // not delete the object on ending.
    m_bAutoDelete = FALSE;
    m_bPrivateQueue = TRUE;  // only the unpack worker gives it work
    // Auto-reset events: a successful StopRequested uses up the signal. That is why there are two,
    // so the check inside an entry does not swallow the stop meant for the loop over entries.
    m_entryStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_archiveStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CUnzipper::~CUnzipper() {
    EndThread();
    Close();
    if (m_entryStop) CloseHandle(m_entryStop);
    if (m_archiveStop) CloseHandle(m_archiveStop);
}

// The stop events bring a running UnzipAll back to the message loop, where WM_QUIT ends the
// thread. The wait has no limit, so calling this from the unpacking thread itself would hang.
void CUnzipper::EndThread() {
    if (!m_hThread) return;
    StopAll();
    PostThreadMessage(WM_QUIT, 0, 0);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

// Splits at both kinds of slash and refuses a part that is exactly "..": "x/../y" fails, "a..b"
// passes.
bool CUnzipper::IsSafeEntryName(const char* name) {
    if (!name || !*name || name[0] == '\\' || name[0] == '/' || strchr(name, ':')) return false;
    const char* part = name;
    for (;;) {
        const size_t length = strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (part[length] == '\0') return true;
        part += length + 1;
    }
}

BOOL CUnzipper::Open(const char* path) {
    Close();
    if (!path || !*path) return FALSE;
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    m_archive = unzOpen(full);
    // Drive, folder and name without the extension.
    char* dot = strrchr(full, '.');
    // The dot must follow the last backslash: "C:\t\one.zip" becomes "C:\t\one", "C:\a.b\one"
    // stays whole.
    if (dot && dot > strrchr(full, '\\')) *dot = '\0';
    m_defaultFolder = full;
    return m_archive != nullptr;
}

void CUnzipper::Close() {
    if (m_archive) unzClose(m_archive);
    m_archive = nullptr;
}

int CUnzipper::GetEntryCount() const {
    unz_global_info global = {};
    if (!m_archive || unzGetGlobalInfo(m_archive, &global) != UNZ_OK) return 0;
    return static_cast<int>(global.number_entry);
}

BOOL CUnzipper::ReadEntryInfo(UnzipEntryInfo& entry) const {
    entry = UnzipEntryInfo();
    if (!m_archive) return FALSE;
    if (unzGetCurrentFileInfo(m_archive, &entry.info, entry.name, sizeof entry.name, nullptr, 0, entry.comment,
                              sizeof entry.comment) != UNZ_OK)
        return FALSE;
    // ParentOf and the ignorePaths branch look for backslashes alone.
    for (char* c = entry.name; *c; ++c)
        if (*c == '/') *c = '\\';
    entry.isFolder = (entry.info.external_fa & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
    return TRUE;
}

BOOL CUnzipper::GotoFirstEntry(const char* extension) {
    if (!m_archive || unzGoToFirstFile(m_archive) != UNZ_OK) return FALSE;
    if (!extension) return TRUE;
    UnzipEntryInfo entry;
    if (ReadEntryInfo(entry) && HasExtension(entry.name, extension)) return TRUE;
    return GotoNextEntry(extension);
}

BOOL CUnzipper::GotoNextEntry(const char* extension) {
    if (!m_archive) return FALSE;
    for (;;) {
        if (unzGoToNextFile(m_archive) != UNZ_OK) return FALSE;
        if (!extension) return TRUE;
        UnzipEntryInfo entry;
        if (ReadEntryInfo(entry) && HasExtension(entry.name, extension)) return TRUE;
    }
}

BOOL CUnzipper::UnzipCurrent(const char* destination, BOOL ignorePaths) {
    if (!m_archive || !CreateFolderPath(destination)) return FALSE;
    UnzipEntryInfo entry;
    if (!ReadEntryInfo(entry)) return FALSE;
    const char* name = entry.name;
    if (ignorePaths) {
        const char* slash = strrchr(name, '\\');
        if (slash) name = slash + 1;
    }
    // Checked after the folders are stripped: with ignorePaths, "..\x.dll" is written as "x.dll";
    // without it, the entry is refused.
    if (!IsSafeEntryName(name)) return FALSE;
    CStringA target;
    target.Format("%s\\%s", destination, name);
    if (entry.isFolder) return CreateFolderPath(target);
    // Leaves room for ".part" and the terminator: 254 characters pass (254 + 5 = 259), 255 do not.
    if (target.GetLength() + 5 >= MAX_PATH) return FALSE;
    if (!CreateFolderPath(ParentOf(target.GetString()))) return FALSE;

    const CStringA partial = target + ".part";
    HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    if (unzOpenCurrentFile(m_archive) != UNZ_OK) {
        CloseHandle(file);
        DeleteFileA(partial);
        return FALSE;
    }
    const ULONGLONG size = entry.info.uncompressed_size;
    std::vector<char> chunk(kChunkBytes);
    ULONGLONG written = 0;
    bool failed = false;
    for (;;) {
        const int read = unzReadCurrentFile(m_archive, chunk.data(), kChunkBytes);
        if (read < 0) failed = true;
        if (read <= 0) break;
        DWORD done = 0;
        if (!WriteFile(file, chunk.data(), static_cast<DWORD>(read), &done, nullptr) ||
            done != static_cast<DWORD>(read)) {
            failed = true;
            break;
        }
        written += done;
        PostToOwner(WM_AU_UNZIP_PROGRESS, static_cast<WPARAM>(written), static_cast<LPARAM>(size));
        // A stop leaves written below size, so the file is discarded below: of 5000 bytes,
        // stopping after two chunks leaves 4096. After the last chunk the entry is complete and
        // kept.
        if (StopRequested(m_entryStop)) break;
    }
    // Closing the entry after its last byte is what checks the CRC.
    const bool intact = unzCloseCurrentFile(m_archive) == UNZ_OK && !failed && written == size;
    // Stamped after the last write, which would change the time again, and while the handle is
    // still open.
    if (intact) StampFile(file, entry.info.dosDate);
    CloseHandle(file);
    if (!intact || !MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(partial);
        return FALSE;
    }
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in when no kept bit is set.
    const DWORD attributes = entry.info.external_fa & kKeptAttributes;
    SetFileAttributesA(target, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

BOOL CUnzipper::Start(const char* archivePath, const char* destination) {
    // Clears stops left from an earlier archive. A stop requested before this call is lost, so the
    // caller has to remember its own cancel.
    ResetEvent(m_entryStop);
    ResetEvent(m_archiveStop);
    if (!Open(archivePath)) return FALSE;
    m_destination = destination ? destination : "";
    return PostThreadMessage(WM_AU_UNZIP_START, 0, 0);
}

void CUnzipper::StopAll() {
    SetEvent(m_entryStop);
    SetEvent(m_archiveStop);
}

BOOL CUnzipper::PreTranslateMessage(MSG* msg) {
    // Messages posted to a thread carry no window; others go on to normal dispatch.
    if (msg->hwnd) return FALSE;
    if (msg->message == WM_AU_UNZIP_START) {
        UnzipAll();
        return TRUE;
    }
    return FALSE;
}

void CUnzipper::UnzipAll() {
    // An archive without entries counts as not written. A failed entry does not end the loop, but
    // the result stays 0.
    bool allWritten = GotoFirstEntry() != FALSE;
    if (allWritten) {
        do {
            if (!UnzipCurrent(m_destination)) allWritten = false;
        } while (!StopRequested(m_archiveStop) && GotoNextEntry());
    }
    // Closed before the notice, because the owner deletes the archive on receiving it.
    Close();
    PostToOwner(WM_AU_ARCHIVE_DONE, allWritten ? 1 : 0, 0);
}

void CUnzipper::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Without an owner, as when used as a plain object, progress and completion are dropped.
    if (m_ownerThreadId) AfxPostThreadMessage(m_ownerThreadId, message, wParam, lParam);
}
