// CFile: an owned file handle with MFC's open flags. Errors are results, never exceptions.
#pragma once

#include <windows.h>

#include "classlib/String.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() = default;
    CFile(LPCWSTR path, UINT flags) { Open(path, flags); }
    virtual ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens (or creates) the file; on failure the handle stays invalid and
    // GetLastError tells why.
    virtual BOOL Open(LPCWSTR path, UINT flags);
    virtual void Close();
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    // Bytes read; 0 at the end of the file or on an error.
    virtual UINT Read(void* buffer, UINT count);
    // TRUE only when every byte was written.
    virtual BOOL Write(const void* buffer, UINT count);
    virtual BOOL Flush();
    // New position from the file's start, or -1 on failure.
    virtual LONGLONG Seek(LONGLONG offset, UINT from);
    LONGLONG SeekToBegin() { return Seek(0, begin); }
    LONGLONG SeekToEnd() { return Seek(0, end); }
    LONGLONG GetPosition() const;
    // Length in bytes, or -1 when the file is not open.
    LONGLONG GetLength() const;
    BOOL SetLength(LONGLONG length);
    const CString& GetFilePath() const { return m_path; }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

private:
    CString m_path;
};
