/*
 * Maps a language number to a file name and joins it to the two folders taken from the registry.
 * UpdaterLanguageFilePathFromRegistry gathers the three values and leaves the composing to the
 * other two functions.
 */
#include "framework/strings/UpdaterLanguageFile.h"

#include "registry/RegistryHelpers.h"

namespace wizet {

namespace {

// The position is the meaning: entry i serves number 100 + i, so a new name belongs at the end.
const wchar_t* const kFileNames[] = {
    L"AUM_KOR.dat", L"AUM_ENG.dat", L"AUM_FRA.dat", L"AUM_JPN.dat", L"AUM_CHN.dat",
    L"AUM_GER.dat", L"AUM_RUS.dat", L"AUM_CZE.dat", L"AUM_CHNT.dat", L"AUM_DUT.dat",
    L"AUM_HUN.dat", L"AUM_ITA.dat", L"AUM_SPA.dat", L"AUM_GRE.dat", L"AUM_DEN.dat",
    L"AUM_FIN.dat", L"AUM_POR.dat", L"AUM_BRA.dat", L"AUM_THA.dat", L"AUM_POL.dat",
};

}  // namespace

CString UpdaterLanguageFileName(DWORD langau) {
    const DWORD first = 100;
    // Testing the lower bound first keeps the unsigned subtraction below from wrapping. With 20
    // names, 120 is the first number refused at the top.
    if (langau < first || langau >= first + sizeof(kFileNames) / sizeof(kFileNames[0])) return CString();
    return kFileNames[langau - first];
}

CString UpdaterLanguageFilePath(const CString& installFolder, const CString& languageFolder, DWORD langau) {
    return installFolder + L"\\" + languageFolder + L"\\" + UpdaterLanguageFileName(langau);
}

CString UpdaterLanguageFilePathFromRegistry() {
    const CString installFolder =
        ReadRegString(L"Path", L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tapdeck.exe");
    const CString languageFolder = ReadRegString(L"AU_LangFolder", kTapdeckRegKey);
    const DWORD langau = ReadRegDword(HKEY_CURRENT_USER, kTapdeckRegKey, L"LANGAU", kDefaultUpdaterLanguage);
    return UpdaterLanguageFilePath(installFolder, languageFolder, langau);
}

}  // namespace wizet
