// CStringRSCHelper: the text table of the download and copy managers. It reads one
// updater language file ("AUM_<code>.dat") and answers texts by number, converted
// to the ANSI code page for the updaters' 8-bit dialogs.
//
// A language file is records back to back with no header, each a 32-bit
// little-endian text number, a 32-bit little-endian byte length and that many bytes
// of UTF-16LE text.
#pragma once

#include <windows.h>

#include <vector>

#include "classlib/String.h"

namespace wizet {

struct UpdaterStringRecord {
    int id;
    CStringA text;  // ANSI code page
};

// The records of a language file's bytes, in file order. Reading ends at the end of
// the bytes, at a record whose byte length is 0 (neither it nor any later record is
// taken) and at a length beyond kMaxTextBytes; a record cut short by the end keeps
// the text that is there. Each text ends at its first zero unit.
std::vector<UpdaterStringRecord> ParseUpdaterStringRecords(const BYTE* bytes, size_t size);

class CStringRSCHelper {
public:
    // No language text comes near this; a larger length is no language file.
    static constexpr DWORD kMaxTextBytes = 1024 * 1024;

    explicit CStringRSCHelper(LPCWSTR path) : m_strPath(path ? path : L"") {}
    explicit CStringRSCHelper(LPCSTR path) : m_strPath(path ? path : "") {}
    virtual ~CStringRSCHelper() = default;

    // Replaces the records by the file's. The file is opened shared for reading and
    // created empty when missing; FALSE only when it cannot be opened (an empty
    // name, an unwritable folder). The flag is kept for callers and not used.
    BOOL Load(BOOL flag = FALSE);
    // The text of the first record of the number, unless that text is empty or
    // "(null)" (any case): then the program's string resource of the number, or an
    // empty text.
    CStringA GetString(int id) const;

    const CString& GetPath() const { return m_strPath; }
    const std::vector<UpdaterStringRecord>& GetRecords() const { return m_records; }

private:
    CString m_strPath;
    std::vector<UpdaterStringRecord> m_records;
};

}  // namespace wizet
