// The nine interface languages of the manager and the tables that translate between
// its language index, the installer's language code (HKLM "LANG", 100..122) and the
// values the updaters expect. The languages are the first nine of the main
// program's table, in the same order:
//
//   0 CHNS  1 CHNT  2 ENG  3 FRA  4 GER  5 ITA  6 JPN  7 KOR  8 SPA
#pragma once

#include <windows.h>

#include "classlib/Collections.h"
#include "classlib/String.h"

constexpr int kManagerLanguageCount = 9;
constexpr int kManagerLanguageEnglish = 2;
constexpr UINT kLanguageCommandBase = 36000;  // tray menu entry of language 0
constexpr DWORD kInstallerLanguageEnglish = 101;

// The file code ("ENG") of language 0..8; null for any other index.
LPCWSTR GetManagerLanguageCode(int index);
// The native name of language 0..8 as the system spells it; empty when it cannot,
// or for any other index.
CString GetManagerLanguageName(int index);
// Appends the nine languages' native names (as the system spells them; empty when it
// cannot) in index order. The options keep the chosen language by this name.
void GetLanguageList(CStringArray& names);

// The language shown for an installer code: the installer's own language where the
// manager has it, French for the other codes of 100..122, English outside them.
int ManagerLanguageFromInstallerCode(DWORD code);
// The code name of installer code 100..122 ("KOR" .. "LAST") that the download
// manager is given; null outside that range.
LPCWSTR GetInstallerLanguageName(DWORD code);
// The installer code of language 0..8 that the updaters are told to use (HKCU
// "LANGAU"); English (101) for no language or an index out of range.
DWORD GetUpdaterLanguageValue(int index);
