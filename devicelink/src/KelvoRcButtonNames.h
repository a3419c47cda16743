// CKelvoRC: names for the remote's 100-byte button patterns, from the button-name
// file "Kelvo_RC.dat" that the remote-control software keeps in the Windows system
// folder. The file is that software's; here it is only read.
//
// Layout: a 260-byte header, then records of 1148 bytes: the button name at offset
// 524 (UTF-16, zero-terminated, at most 259 characters) and the button's pattern at
// offset 1048. Records named after one of the sixteen stick directions take that
// direction's stick pattern instead of the file's.
#pragma once

#include <windows.h>

#include <vector>

#include "StickPattern.h"
#include "classlib/String.h"

// Two patterns match when they agree up to and including the first position where
// either holds 7, the end mark (or over all 100 bytes).
bool RcPatternsMatch(const BYTE* a, const BYTE* b);

class CKelvoRC {
public:
    static const int kNameChars = 260;
    static const int kHeaderSize = 260;
    static const int kRecordSize = 1148;
    static const int kNameOffset = 524;
    static const int kPatternOffset = 1048;
    static const wchar_t kFileName[];

    struct Entry {
        BYTE pattern[kRcRecordSize];
        WCHAR name[kNameChars];
    };

    // Reads folder + "\Kelvo_RC.dat"; a file that cannot be read gives an empty table.
    explicit CKelvoRC(const CString& folder);
    // The table of a file's bytes.
    explicit CKelvoRC(const std::vector<BYTE>& file);
    virtual ~CKelvoRC() = default;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[static_cast<size_t>(i)]; }
    // Copies the name of the first entry whose pattern matches, or "Unknown RC", into
    // a buffer of kNameChars characters.
    void GetName(const BYTE* pattern, WCHAR* name) const;

private:
    void Fill(const std::vector<BYTE>& file);
    void ApplyStickPatterns();

    std::vector<Entry> m_entries;
};
