#include "dialog/SourceFolder.h"

#include "framework/files/PathConfinement.h"

namespace {

// Looked up by name: Windows XP lacks them.
using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetFileInformationFn = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

template <typename Fn>
Fn Kernel32Entry(const char* name) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel32, name))) : nullptr;
}

bool IsLinkOrFolder(HANDLE file, bool wantFolder) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info)) return true;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || folder != wantFolder;
}

// Null before Windows Vista: there no handle can mark what it holds for deletion.
SetFileInformationFn SetInformationByHandle() {
    return Kernel32Entry<SetFileInformationFn>("SetFileInformationByHandle");
}

// Marks what the handle holds for deletion once its last handle is closed; false where
// the system cannot, and for a folder that is not empty.
bool MarkForDeletion(HANDLE handle) {
    const auto setInformation = SetInformationByHandle();
    FILE_DISPOSITION_INFO dispose = {TRUE};
    return setInformation && setInformation(handle, FileDispositionInfo, &dispose, sizeof dispose);
}

// The folder held without delete sharing: it cannot be renamed, nor can a folder
// above it, while the run takes files from it. A link is opened as itself, not followed.
HANDLE OpenHeld(const CStringA& path, DWORD moreAccess) {
    return CreateFileA(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE | moreAccess,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

CStringA WithoutTrailingBackslash(CStringA path) {
    path.TrimRight('\\');
    return path;
}

}  // namespace

CSourceFolder::~CSourceFolder() { Close(); }

CStringA CSourceFolder::FinalPathOf(HANDLE handle) {
    const auto getFinalPath = Kernel32Entry<GetFinalPathFn>("GetFinalPathNameByHandleW");
    if (!getFinalPath) return CStringA();
    wchar_t path[MAX_PATH + 16] = {};
    const DWORD length = getFinalPath(handle, path, MAX_PATH + 16, 0 /* FILE_NAME_NORMALIZED, VOLUME_NAME_DOS */);
    if (length == 0 || length >= MAX_PATH + 16) return CStringA();
    CString text(path);
    if (text.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0) text = L"\\\\" + text.Mid(8);
    else if (text.Left(4) == L"\\\\?\\") text = text.Mid(4);
    return CStringA(text);
}

bool CSourceFolder::HasNoLinkAlongThePath(const CStringA& path) {
    for (int at = path.Find('\\', 3); ; at = path.Find('\\', at + 1)) {
        const CStringA part = at < 0 ? path : path.Left(at);
        const DWORD attributes = GetFileAttributesA(part);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
        if (at < 0) return true;
    }
}

bool CSourceFolder::IsReachedThroughBase(const CStringA& path, const CStringA& finalPath, const CStringA& linkedBase) {
    const CStringA base = WithoutTrailingBackslash(linkedBase);
    if (base.IsEmpty() || path.GetLength() <= base.GetLength() + 1 || path[base.GetLength()] != '\\' ||
        path.Left(base.GetLength()).CompareNoCase(base) != 0)
        return false;
    // What the base finally is, now: the source must be that and the rest of its path.
    const HANDLE folder = CreateFileA(base, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const CStringA finalBase = WithoutTrailingBackslash(FinalPathOf(folder));
    CloseHandle(folder);
    return !finalBase.IsEmpty() && finalPath.CompareNoCase(finalBase + path.Mid(base.GetLength())) == 0;
}

bool CSourceFolder::Open(const CStringA& given, const CStringA& expected, const CStringA& linkedBase) {
    Close();
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(given, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    const CStringA path = WithoutTrailingBackslash(full), own = WithoutTrailingBackslash(expected);
    if (own.IsEmpty() || path.CompareNoCase(own) != 0) return false;
    // Opened to be deleted too: at the end it is removed through this handle, never
    // by its path, which may lead elsewhere by then. Another program may hold the
    // folder without letting it be deleted (one whose current folder it is): then it
    // is taken without, and stays at the end; the download manager removes it later.
    HANDLE folder = OpenHeld(path, DELETE);
    if (folder == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) folder = OpenHeld(path, 0);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const CStringA finalPath = FinalPathOf(folder);
    const bool same = finalPath.IsEmpty() ? HasNoLinkAlongThePath(path)
                                          : finalPath.CompareNoCase(path) == 0 ||
                                                IsReachedThroughBase(path, finalPath, linkedBase);
    if (!same || IsLinkOrFolder(folder, true)) {
        CloseHandle(folder);
        return false;
    }
    m_folder = folder;
    m_path = path;
    m_finalPath = finalPath.IsEmpty() ? path : finalPath;
    return true;
}

HANDLE CSourceFolder::FindOpened(const char* name) const {
    for (const OpenedFile& file : m_files)
        if (file.name.CompareNoCase(name) == 0) return file.handle;
    return INVALID_HANDLE_VALUE;
}

bool CSourceFolder::OpenFile(const char* name) {
    if (!IsOpen()) return false;
    if (FindOpened(name) != INVALID_HANDLE_VALUE) return true;
    CStringA path, finallyThere;
    if (!JoinInsideFolder(m_path, name, path) || !JoinInsideFolder(m_finalPath, name, finallyThere)) return false;
    const HANDLE file = CreateFileA(path, GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const CStringA finalPath = FinalPathOf(file);
    if (IsLinkOrFolder(file, false) || (!finalPath.IsEmpty() && finalPath.CompareNoCase(finallyThere) != 0)) {
        CloseHandle(file);
        return false;
    }
    m_files.push_back({name, file});
    return true;
}

bool CSourceFolder::ReadFile(const char* name, std::vector<BYTE>& bytes, size_t maxBytes) {
    bytes.clear();
    const HANDLE file = FindOpened(name);
    LARGE_INTEGER size = {}, start = {};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        static_cast<ULONGLONG>(size.QuadPart) > maxBytes || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        bytes.clear();
        return false;
    }
    return true;
}

bool CSourceFolder::CopyFileTo(const char* name, const char* target, ULONGLONG maxBytes) {
    const HANDLE file = FindOpened(name);
    LARGE_INTEGER start = {}, size = {};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
        static_cast<ULONGLONG>(size.QuadPart) > maxBytes || !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    const HANDLE copy = CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    ULONGLONG copied = 0;
    BYTE buffer[64 * 1024];
    for (;;) {
        DWORD read = 0, written = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr)) ok = false;
        if (!ok || read == 0) break;
        // Never more than allowed, whatever the size said.
        copied += read;
        if (copied > maxBytes || !WriteFile(copy, buffer, read, &written, nullptr) || written != read) {
            ok = false;
            break;
        }
    }
    CloseHandle(copy);
    if (!ok) DeleteFileA(target);
    return ok;
}

void CSourceFolder::RemoveOpenedFiles() {
    for (const OpenedFile& file : m_files) {
        const bool marked = MarkForDeletion(file.handle);
        CloseHandle(file.handle);
        // Before Windows Vista no handle can mark its file; the folder is still held.
        CStringA path;
        if (!marked && !SetInformationByHandle() && JoinInsideFolder(m_path, file.name, path)) DeleteFileA(path);
    }
    m_files.clear();
}

void CSourceFolder::RemoveIfEmpty() {
    for (const OpenedFile& file : m_files) CloseHandle(file.handle);
    m_files.clear();
    if (IsOpen()) MarkForDeletion(m_folder);  // refused while anything is left in it
    Close();
}

void CSourceFolder::Close() {
    for (const OpenedFile& file : m_files) CloseHandle(file.handle);
    m_files.clear();
    if (m_folder != INVALID_HANDLE_VALUE) CloseHandle(m_folder);
    m_folder = INVALID_HANDLE_VALUE;
    m_path.Empty();
    m_finalPath.Empty();
}
