// Where the download and copy managers find their language file: the user's choice
// "LANGAU" (HKEY_CURRENT_USER "Software\OSTREL\Tapdeck", default 100) names the
// file, which lies in the installation's updater language folder.
#pragma once

#include <windows.h>

#include "classlib/String.h"

namespace wizet {

constexpr DWORD kDefaultUpdaterLanguage = 100;

// "AUM_KOR.dat" for 100 ... "AUM_POL.dat" for 119; empty for any other value.
CString UpdaterLanguageFileName(DWORD langau);
// installation folder + "\" + language folder + "\" + the file name.
CString UpdaterLanguageFilePath(const CString& installFolder, const CString& languageFolder, DWORD langau);
// The path from the registry: the App Paths "Path" of "Tapdeck.exe", the string
// "AU_LangFolder" (HKEY_LOCAL_MACHINE "Software\OSTREL\Tapdeck") and "LANGAU".
CString UpdaterLanguageFilePathFromRegistry();

}  // namespace wizet
