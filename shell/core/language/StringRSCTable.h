// The language strings of the running program: the records of one language file,
// looked up by numeric id.
//
// A language file is records back to back, with no header, little-endian:
//   id (32 bits) | n = byte length of the text (32 bits) | n bytes of UTF-16 text
// The generator writes each text with its terminating NUL; readers stop at the first
// NUL anyway.
//
// Texts handed out by GetText stay valid as long as the table lives (for the
// process-wide table: until the program ends), also after the table is reloaded
// with another language, so pages may keep the pointers they were given.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_set>

#include "classlib/Collections.h"
#include "classlib/String.h"

class CStringRSC {
public:
    UINT m_nId = 0;
    LPCWSTR m_pszText = L"";  // owned by the table's text store
};

class CStringRSCTable {
public:
    // Language files hold a few hundred texts; anything this large is not one.
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    enum LoadStatus { loadOk, loadNoFile, loadEmptyFile, loadUnreadable, loadTooLarge };

    CStringRSCTable() = default;
    virtual ~CStringRSCTable() = default;
    CStringRSCTable(const CStringRSCTable&) = delete;
    CStringRSCTable& operator=(const CStringRSCTable&) = delete;

    // The process-wide table for n = 0 (created on first use, freed at exit); null
    // for any other n.
    static CStringRSCTable* Instance(int n = 0);

    void SetFileName(LPCWSTR fileName) { m_strFileName = fileName; }
    const CString& GetFileName() const { return m_strFileName; }

    // Replaces the records with the file's. FALSE when the file is missing, empty,
    // oversized or unreadable: the table is then empty.
    BOOL Load();
    // Replaces the records with those in the bytes of a language file. A record
    // whose length runs past the end keeps the whole characters that are there and
    // ends the list.
    void LoadFromBytes(const BYTE* bytes, size_t size);
    void RemoveAll() { m_records.RemoveAll(); }

    // The text of the first record with the id; empty when there is none, or when
    // the text is empty or "(null)" in any case.
    CString GetString(int id) const { return CString(GetText(id)); }
    // The same text as a pointer that stays valid (see above).
    LPCWSTR GetText(int id) const;

    INT_PTR GetCount() const { return m_records.GetCount(); }
    const CList<CStringRSC>& GetRecords() const { return m_records; }
    LoadStatus GetLoadStatus() const { return m_loadStatus; }

private:
    LPCWSTR StoreText(std::wstring text);

    CString m_strFileName;
    CList<CStringRSC> m_records;
    // Every text ever loaded, once; never shrinks, so handed-out pointers stay valid.
    std::unordered_set<std::wstring> m_texts;
    LoadStatus m_loadStatus = loadNoFile;
};
