// The product line's translated texts: one language file per language ("JW_" + a
// language code + ".dat") in the records format of the shell's language files, with
// the library's string resources behind every missing text.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "language/StringRSCTable.h"

// The language file's name for a Windows language id, e.g. "JW_GER.dat" for 7; null
// for an id that selects none. French, Brazilian and European Portuguese and the two
// Chinese files are selected by their full language ids only.
LPCWSTR LanguageFileName(UINT langId);

class CLangStringTable {
public:
    explicit CLangStringTable(const CString& path) : m_path(path) {}
    CLangStringTable(const CLangStringTable&) = delete;
    CLangStringTable& operator=(const CLangStringTable&) = delete;

    // Replaces the texts with the file's; a missing file is created empty. FALSE,
    // with no texts, when the path cannot be opened (a folder, a bad path).
    BOOL Load();
    // The text of the first record with the id. When there is none, or that record's
    // text is empty or "(null)" in any case, the string resource id of the program
    // or of this library; empty when there is none either.
    CString Lookup(int id) const;

    INT_PTR GetCount() const { return m_records.GetCount(); }

private:
    CString m_path;
    CStringRSCTable m_records;
};
