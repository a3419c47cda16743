// The ten languages of the main program's interface. The index is what the program
// stores and passes around; the file code names the language file, the country
// code the flag shown beside the language.
#pragma once

#include <windows.h>

#include "classlib/Collections.h"
#include "classlib/String.h"

constexpr int kLanguageCount = 10;
constexpr int kLanguageEnglish = 2;
constexpr DWORD kInstallerLanguageDefault = 101;  // English

struct LanguageInfo {
    const wchar_t* fileCode;     // "ENG"
    LCID locale;                 // 0x0409
    const wchar_t* countryCode;  // "US"
};

// The language of index 0..9; null for any other index.
const LanguageInfo* GetLanguageInfo(int index);

// The language the installation chose, from its code (HKLM "LANG").
int LanguageIndexFromInstallerCode(DWORD code);

// The locale's native language name as Windows spells it; empty when it has none.
CString GetNativeLanguageName(LCID locale);
// Appends the native names of the ten languages, in index order.
void FillNativeLanguageNames(CStringArray& names);
// The native name of index 0..9; other indexes leave name unchanged.
void GetNativeLanguageNameByIndex(int index, CString& name);
