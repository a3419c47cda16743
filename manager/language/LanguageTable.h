// CLanguageTable: the manager's texts, read from its language file and looked up by
// numeric id. The file has the records of every language file of the product (id,
// byte length, UTF-16 text; no header). A text the file lacks, or gives as empty or
// "(null)", comes from the program's string table instead.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "language/StringRSCTable.h"

class CLanguageTable {
public:
    explicit CLanguageTable(LPCWSTR fileName = nullptr) { SetFileName(fileName); }
    CLanguageTable(const CLanguageTable&) = delete;
    CLanguageTable& operator=(const CLanguageTable&) = delete;

    void SetFileName(LPCWSTR fileName) { m_records.SetFileName(fileName ? fileName : L""); }
    const CString& GetFileName() const { return m_records.GetFileName(); }

    // Replaces the records with the file's. FALSE when the file cannot be opened or
    // read (the table is then empty); an empty file loads no records and gives TRUE.
    BOOL Load();
    void RemoveAll();
    BOOL IsLoaded() const { return m_bLoaded; }
    INT_PTR GetCount() const { return m_records.GetCount(); }

    // The text of the first record with the id; when that is missing, empty or
    // "(null)" in any case, the program's string resource of that id (empty when
    // there is none either).
    CString GetString(UINT id) const;

private:
    CStringRSCTable m_records;
    BOOL m_bLoaded = FALSE;
};

// The process's language table for slot 0, created with the file name on first use
// and returned unchanged (file name included) thereafter; null for any other slot.
CLanguageTable* GetLanguageTable(int slot, LPCWSTR fileName);
// Deletes the process's table at shut-down; a later GetLanguageTable makes a new one.
// Call it before the program returns from its entry point: the table's holder is a
// static, destroyed at exit before statics made earlier (a program object), and a
// call from their destructors would delete the table a second time.
void ReleaseLanguageTable();
