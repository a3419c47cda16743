/*
 * Builds a file's new content in a temporary file and swaps it in with one rename. The constructor
 * creates and opens the temporary file, Write appends to it, and Commit flushes, closes and
 * renames it. They share m_error: once it is set, later writes are refused and Commit discards the
 * temporary file instead of renaming it.
 */
#include "profile/AtomicFileWriter.h"

namespace {

// Another program may hold the target open for a moment while it reads it; a
// rename over it then fails with a sharing or access error, so try a few times.
constexpr int kReplaceAttempts = 20;
constexpr DWORD kReplaceRetryMs = 25;

bool IsTransientReplaceError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

CString FolderOfPath(LPCWSTR path) {
    const CString text(path);
    const int slash = std::max(text.ReverseFind(L'\\'), text.ReverseFind(L'/'));
    if (slash < 0) return CString(L".");
    // The separator stays for a root: "C:\a.xml" gives "C:\", because "C:" alone would mean the
    // current folder of that drive.
    if (slash == 0 || (slash == 2 && text.GetAt(1) == L':')) return text.Left(slash + 1);  // a root folder
    return text.Left(slash);
}

CAtomicFileWriter::CAtomicFileWriter(LPCWSTR targetPath) : m_target(targetPath) {
    if (m_target.IsEmpty()) {
        Fail(ERROR_INVALID_PARAMETER);
        return;
    }
    wchar_t temp[MAX_PATH + 16] = {};
    if (!GetTempFileNameW(FolderOfPath(m_target), L"~pf", 0, temp)) {
        Fail(GetLastError());
        return;
    }
    m_temp = temp;  // GetTempFileName created the (empty) file: it is ours to remove
    if (!m_file.Open(m_temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::modeNoInherit))
        Fail(GetLastError());
}

CAtomicFileWriter::~CAtomicFileWriter() {
    if (!m_committed) Discard();
}

void CAtomicFileWriter::Fail(DWORD error) {
    // Keeps the first error only; a zero code becomes ERROR_GEN_FAILURE, since zero in m_error
    // means no failure.
    if (m_error == 0) m_error = error ? error : ERROR_GEN_FAILURE;
}

void CAtomicFileWriter::Discard() {
    // Closed first, because the exclusive handle would block the deletion.
    m_file.Close();
    if (!m_temp.IsEmpty()) DeleteFileW(m_temp);
}

BOOL CAtomicFileWriter::Write(const void* data, UINT size) {
    if (m_error) return FALSE;
    if (!m_file.Write(data, size)) {
        Fail(GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CAtomicFileWriter::Commit() {
    if (m_committed) return TRUE;
    if (!m_error && !m_file.Flush()) Fail(GetLastError());
    // The rename too needs the exclusive handle closed.
    m_file.Close();
    if (m_error) {
        Discard();
        return FALSE;
    }
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(m_temp, m_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            m_committed = true;
            return TRUE;
        }
        const DWORD error = GetLastError();
        // Twenty attempts with 19 sleeps of 25 ms wait about 475 ms at most; other errors end the
        // loop at once.
        if (!IsTransientReplaceError(error) || attempt + 1 >= kReplaceAttempts) {
            Fail(error);
            Discard();
            return FALSE;
        }
        Sleep(kReplaceRetryMs);
    }
}

BOOL ReplaceFileContent(LPCWSTR path, const void* data, UINT size) {
    CAtomicFileWriter writer(path);
    return writer.Write(data, size) && writer.Commit();
}
