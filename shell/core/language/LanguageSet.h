// CLanguageSet: the main program's current language. It picks the language from the
// user's profile (which stores the language's native name) or, on the first start,
// from the installer's choice, and loads that language's file into the string table.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/String.h"
#include "language/LanguageEnvironment.h"
#include "language/Languages.h"
#include "language/StringRSCTable.h"

class CLanguageSet {
public:
    // Null arguments take the registry and the process-wide string table.
    explicit CLanguageSet(ILanguageEnvironment* environment = nullptr, CStringRSCTable* table = nullptr);
    // Empties the string table (the texts it handed out stay valid).
    virtual ~CLanguageSet();
    CLanguageSet(const CLanguageSet&) = delete;
    CLanguageSet& operator=(const CLanguageSet&) = delete;

    // Makes current the language whose native name is exactly name; TRUE only when
    // the current language changed. A name of no language changes nothing.
    BOOL SetByCode(LPCWSTR name);
    // Makes current index 0..9; TRUE only when it changed.
    BOOL SetIndex(int index);
    // Makes current the installer's language; always TRUE.
    BOOL LoadFromInstaller();
    // Makes current the stored language (a native name, as the profile keeps it);
    // empty or a name of no language falls back to the installer's language, then
    // to English. TRUE when the stored name was taken, FALSE after a fallback (the
    // caller stores the language chosen instead).
    BOOL SelectStored(LPCWSTR storedName);
    // Loads the current language's file into the string table: FALSE only when no
    // language is chosen (a missing file leaves the table empty).
    BOOL LoadLanguageFile();

    int GetIndex() const { return m_nIndex; }
    // The native name of the current language; empty when none is chosen.
    CString GetNativeName() const;
    CStringRSCTable* GetStringTable() const { return m_pStringTable; }
    // The language files' common start, "<installation folder>\Lang\TD_"; fixed
    // at the first load.
    const CString& GetFilePrefix() const { return m_strFilePrefix; }

    static const wchar_t kProductName[];
    static const wchar_t kProgramFileName[];

private:
    CString InstallationFolder();

    int m_nIndex = -1;
    CString m_strProductName;
    CString m_strProgramFileName;
    CStringRSCTable* m_pStringTable;
    std::unique_ptr<ILanguageEnvironment> m_ownEnvironment;
    ILanguageEnvironment* m_pEnvironment;
    CString m_strFilePrefix;
};
