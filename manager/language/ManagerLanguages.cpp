/*
 * Translates between the manager's language index and the installer's and updaters' codes by table
 * lookup. Codes, names and values sit in arrays whose position is the key, so reordering one
 * silently changes its meaning. The functions that take an index check its range before using it.
 */
#include "language/ManagerLanguages.h"

#include <iterator>

#include "language/Languages.h"

namespace {

constexpr DWORD kFirstInstallerCode = 100;

// Indexed by installer code - 100.
const LPCWSTR kInstallerLanguageNames[] = {
    L"KOR", L"ENG", L"FRA", L"JPN", L"CHN", L"GER", L"RUS", L"CZE", L"CHNTC", L"DUT", L"HUN", L"ITA",
    L"SPA", L"GRE", L"DEN", L"FIN", L"POR", L"BRA", L"THA", L"POL", L"NOR", L"TUK", L"LAST",
};
// 23 names starting at code 100 make 122 the last code; adding a name means changing the range
// here too.
static_assert(std::size(kInstallerLanguageNames) == 23, "installer codes run from 100 to 122");

// Indexed by language index.
const DWORD kUpdaterLanguageValues[kManagerLanguageCount] = {104, 108, 101, 102, 105, 111, 103, 100, 112};

constexpr int kManagerLanguageFrench = 3;

}  // namespace

LPCWSTR GetManagerLanguageCode(int index) {
    if (index < 0 || index >= kManagerLanguageCount) return nullptr;
    return GetLanguageInfo(index)->fileCode;
}

CString GetManagerLanguageName(int index) {
    if (index < 0 || index >= kManagerLanguageCount) return CString();
    return GetNativeLanguageName(GetLanguageInfo(index)->locale);
}

void GetLanguageList(CStringArray& names) {
    for (int index = 0; index < kManagerLanguageCount; ++index) names.Add(GetManagerLanguageName(index));
}

int ManagerLanguageFromInstallerCode(DWORD code) {
    // The main program's mapping, except that the languages it has beyond the
    // manager's nine are shown in French like every other European code.
    const int index = LanguageIndexFromInstallerCode(code);
    // An index of 9 or more belongs to a language the manager lacks and becomes 3, French.
    return index < kManagerLanguageCount ? index : kManagerLanguageFrench;
}

LPCWSTR GetInstallerLanguageName(DWORD code) {
    // Code 122 gives position 22, the last name; 123 gives 23 and so null.
    if (code < kFirstInstallerCode || code - kFirstInstallerCode >= std::size(kInstallerLanguageNames)) return nullptr;
    return kInstallerLanguageNames[code - kFirstInstallerCode];
}

DWORD GetUpdaterLanguageValue(int index) {
    if (index < 0 || index >= kManagerLanguageCount) return kInstallerLanguageEnglish;
    return kUpdaterLanguageValues[index];
}
