/*
 * Keeps one Win32 file handle and turns the open flags into the access, sharing and creation
 * values CreateFileW takes. Open stores the handle and the other calls test it first, so on a
 * closed file they report failure by return value, apart from an empty write.
 */
#include "classlib/File.h"

namespace {

DWORD DesiredAccess(UINT flags) {
    switch (flags & 3) {
    case CFile::modeWrite: return GENERIC_WRITE;
    case CFile::modeReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
    }
}

DWORD ShareMode(UINT flags) {
    switch (flags & 0x70) {
    case CFile::shareExclusive: return 0;
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    default: return 0;  // compatibility mode: exclusive, as on NT
    }
}

// modeNoTruncate counts only together with modeCreate: both keep an existing file's contents,
// modeCreate alone empties it.
DWORD Disposition(UINT flags) {
    if (flags & CFile::modeCreate) return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}

}  // namespace

BOOL CFile::Open(LPCWSTR path, UINT flags) {
    // Closing first means a failed Open leaves the object closed, not on its earlier file.
    Close();
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, (flags & modeNoInherit) ? FALSE : TRUE};
    m_hFile = CreateFileW(path, DesiredAccess(flags), ShareMode(flags), &security, Disposition(flags),
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
    m_path = path;
    return TRUE;
}

void CFile::Close() {
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}

// Returns 0 both for a failure and at the end of the file; with 10 bytes left, a request for 64
// returns 10.
UINT CFile::Read(void* buffer, UINT count) {
    DWORD done = 0;
    if (!IsOpen() || !buffer || !ReadFile(m_hFile, buffer, count, &done, nullptr)) return 0;
    return done;
}

// A partial write counts as failure.
BOOL CFile::Write(const void* buffer, UINT count) {
    if (count == 0) return TRUE;
    DWORD done = 0;
    return IsOpen() && buffer && WriteFile(m_hFile, buffer, count, &done, nullptr) && done == count;
}

BOOL CFile::Flush() { return IsOpen() && FlushFileBuffers(m_hFile); }

LONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!IsOpen() || !SetFilePointerEx(m_hFile, distance, &result, from)) return -1;
    return result.QuadPart;
}

LONGLONG CFile::GetPosition() const {
    LARGE_INTEGER zero = {}, result;
    if (!IsOpen() || !SetFilePointerEx(m_hFile, zero, &result, FILE_CURRENT)) return -1;
    return result.QuadPart;
}

LONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(m_hFile, &size)) return -1;
    return size.QuadPart;
}

BOOL CFile::SetLength(LONGLONG length) {
    const LONGLONG keep = GetPosition();
    // SetEndOfFile cuts or extends at the file pointer, so the pointer moves there first.
    // Afterwards position 20 is restored for a length of 50, while position 80 becomes 50.
    if (Seek(length, begin) < 0 || !SetEndOfFile(m_hFile)) return FALSE;
    Seek(keep < length ? keep : length, begin);
    return TRUE;
}
