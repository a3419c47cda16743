// CManagerLanguage: the manager's current interface language (an index 0..8, or -1
// while none is chosen) and the language table its texts come from.
//
// The language files lie in the main program's folder: "<folder>\Lang\PalmoUI_<code>.dat".
// The options keep the choice as the language's native name (`Lang`), so a name
// written under another system language may match none of the nine: then no
// language is selected and every text is empty until the user picks one.
#pragma once

#include <windows.h>

#include "classlib/String.h"
#include "language/LanguageTable.h"
#include "options/ManagerOptions.h"

class CManagerLanguage {
public:
    // table: the process's language table (not owned). productKey: the key under
    // HKEY_LOCAL_MACHINE whose "LANG" holds the installer's language.
    explicit CManagerLanguage(CLanguageTable* table, LPCWSTR productKey = kTapdeckRegKey);

    // Selects the first language whose native name equals the name exactly. TRUE when
    // that changed the selection; an empty name selects nothing.
    BOOL SelectLanguageByName(LPCWSTR name);
    // Selects the language of the installer's code (HKLM "LANG", English when missing).
    void DetectLanguage();
    // Loads the selected language's file into the table. FALSE without a selection
    // (nothing is loaded then) or when the file cannot be read (the table is empty).
    BOOL LoadLanguageFile();

    // Start-up: the stored language by name, or when none is stored the installer's
    // language, whose name is then stored and saved; then its file is loaded.
    void ChooseStartLanguage(CManagerOptions& options);
    // A choice from the tray menu: selects language 0..8, loads its file, stores its
    // name and saves the options. FALSE, changing nothing, for an index out of range,
    // the current language, or without a table; the caller then has no texts to renew.
    BOOL ChangeLanguage(int index, CManagerOptions& options);

    int GetSelected() const { return m_nSelected; }
    CLanguageTable* GetTable() const { return m_pTable; }
    // The text of the id in the current language (see CLanguageTable::GetString).
    CString GetString(UINT id) const { return m_pTable ? m_pTable->GetString(id) : CString(); }

    // Where the language files are found: prefix + code + ".dat". Built from the main
    // program's folder at the first load and kept; may be set before that.
    void SetFilePrefix(LPCWSTR prefix) { m_strFilePrefix = prefix; }
    const CString& GetFilePrefix() const { return m_strFilePrefix; }

private:
    int m_nSelected = -1;
    CLanguageTable* m_pTable;
    CString m_strProductKey;
    CString m_strFilePrefix;
};

// "<folder>\Lang\PalmoUI_" for the main program's folder (with or without its
// trailing backslash).
CString LanguageFilePrefix(const CString& programFolder);
// The main program's folder from its App Paths entry ("Tapdeck.exe", value "Path");
// the folder of this program when the entry is missing, as both are installed together.
CString GetMainProgramFolder();
