// CAtomicFileWriter: replaces a file's whole content in one step.
//
// The new bytes go to a temporary file in the target's folder; Commit flushes it
// and renames it over the target. Until Commit succeeds the target keeps its old
// content, whatever happens to the program; a writer destroyed without a
// successful Commit removes its temporary file.
#pragma once

#include <windows.h>

#include "classlib/File.h"
#include "classlib/String.h"

class CAtomicFileWriter {
public:
    // Creates the temporary file beside targetPath; IsOpen tells whether that worked.
    explicit CAtomicFileWriter(LPCWSTR targetPath);
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    BOOL IsOpen() const { return m_file.IsOpen(); }
    // FALSE when the bytes could not all be written; Commit then fails too.
    BOOL Write(const void* data, UINT size);
    // Flushes, closes and renames the temporary file over the target. FALSE when any
    // step (or an earlier write) failed; the target is then unchanged.
    BOOL Commit();

    const CString& GetTargetPath() const { return m_target; }
    const CString& GetTempPath() const { return m_temp; }
    // The Win32 error of the first step that failed, 0 when none did.
    DWORD GetError() const { return m_error; }

private:
    void Fail(DWORD error);
    void Discard();

    CString m_target;
    CString m_temp;
    CFile m_file;
    DWORD m_error = 0;
    bool m_committed = false;
};

// Writes size bytes as the file's new content through a CAtomicFileWriter.
BOOL ReplaceFileContent(LPCWSTR path, const void* data, UINT size);

// The folder part of a path, without its final separator; "." when there is none.
CString FolderOfPath(LPCWSTR path);
