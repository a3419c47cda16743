/*
 * Keeps the fixed table of languages, whose position is the language index, and serves the
 * installer mapping and the native names. Names come from Windows through the entry's locale and
 * are not stored here, so each request asks the system again. Reordering the table would change
 * the meaning of the indexes in kInstallerCodes, kLanguageFrench and kLanguageEnglish.
 */
#include "language/Languages.h"

#include <iterator>

namespace {

const LanguageInfo kLanguages[kLanguageCount] = {
    {L"CHNS", 0x0804, L"CN"}, {L"CHNT", 0x0404, L"TW"}, {L"ENG", 0x0409, L"US"}, {L"FRA", 0x040C, L"FR"},
    {L"GER", 0x0407, L"DE"},  {L"ITA", 0x0410, L"IT"},  {L"JPN", 0x0411, L"JP"}, {L"KOR", 0x0412, L"KR"},
    {L"SPA", 0x0C0A, L"ES"},  {L"POR", 0x0816, L"PT"},
};

// Installer codes 100..122 with a language of their own; every other code of that
// range is a European language the program does not have, shown in French.
const struct {
    DWORD code;
    int index;
} kInstallerCodes[] = {
    {100, 7}, {101, 2}, {103, 6}, {104, 0}, {105, 4}, {108, 1}, {111, 5}, {112, 8}, {116, 9},
};
constexpr int kLanguageFrench = 3;

}  // namespace

const LanguageInfo* GetLanguageInfo(int index) {
    return (index >= 0 && index < kLanguageCount) ? &kLanguages[index] : nullptr;
}

int LanguageIndexFromInstallerCode(DWORD code) {
    // Three outcomes: 99 is outside the range and gives English, 105 is listed and gives 4, 102 is
    // unlisted and gives French, 3.
    if (code < 100 || code > 122) return kLanguageEnglish;
    for (const auto& entry : kInstallerCodes)
        if (entry.code == code) return entry.index;
    return kLanguageFrench;
}

CString GetNativeLanguageName(LCID locale) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH + 64] = {};
    // The size counts characters, not bytes, hence std::size.
    if (!GetLocaleInfoW(locale, LOCALE_SNATIVELANGNAME, name, static_cast<int>(std::size(name)))) return CString();
    return CString(name);
}

void FillNativeLanguageNames(CStringArray& names) {
    for (const LanguageInfo& language : kLanguages) names.Add(GetNativeLanguageName(language.locale));
}

void GetNativeLanguageNameByIndex(int index, CString& name) {
    if (const LanguageInfo* language = GetLanguageInfo(index)) name = GetNativeLanguageName(language->locale);
}
